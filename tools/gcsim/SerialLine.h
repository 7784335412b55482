#pragma once

#include "tools/gcsim/SimDeviceConfig.h"
#include "core/base/UniqueFd.h"

#include <string>
#include <utility>

namespace qrn::sim {

// The device end of an RTU line: a real serial port set to the configured baud rate and format,
// or a pseudo-terminal whose other end a master opens like a serial port. The pseudo-terminal's
// own terminal end stays open here, so that the line survives a master closing and reopening
// it (and so that polling the device end does not report a hang-up while nobody is attached).
class SerialLine {
public:
    // Opens the line; returns an empty text on success, else the reason.
    std::string open(const SimSerialConfig& config);

    int fd() const { return m_fd.get(); }
    // The path a master opens: the pseudo-terminal's name or the serial port.
    const std::string& path() const { return m_path; }
    bool isPseudoTerminal() const { return m_keeper.valid(); }

    SerialLine() = default;
    SerialLine(SerialLine&& other) noexcept
        : m_fd(std::move(other.m_fd)), m_keeper(std::move(other.m_keeper)),
          m_path(std::move(other.m_path)), m_link(std::exchange(other.m_link, {}))
    {
    }
    SerialLine& operator=(SerialLine&&) = delete;
    ~SerialLine();

private:
    UniqueFd m_fd;
    UniqueFd m_keeper;
    std::string m_path;
    std::string m_link;
};

} // namespace qrn::sim
