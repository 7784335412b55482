#pragma once

#include "core/remote/IVncByteSource.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qrn {

class CVncLog;

// Blocking reads and writes on the client's socket, with the client's texts for what fails.
// `closing` is set by the owner before it shuts the socket down, so that the end of the stream
// it caused is not taken for the device closing the connection.
class CVncSocketSource : public IVncByteSource {
public:
    CVncSocketSource(int fd, CVncLog& log, const std::atomic<bool>& closing);

    void Read(std::uint8_t* into, std::size_t size) override;
    void Write(const std::uint8_t* data, std::size_t size);

private:
    int m_fd;
    CVncLog& m_log;
    const std::atomic<bool>& m_closing;
};

} // namespace qrn
