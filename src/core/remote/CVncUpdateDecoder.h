#pragma once

#include "core/remote/IVncByteSource.h"

#include <cstdint>
#include <vector>

namespace qrn {

class CVncFramebuffer;
class CVncLog;

// Reads the device's server messages one at a time and draws them into the off-screen image:
// FramebufferUpdate with raw and RRE rectangles (other encodings are skipped undrawn, as far as
// their size is known: not at all, so they end the connection), and server message 1. The
// receive buffer grows on demand up to a limit; a rectangle that needs more ends the connection.
class CVncUpdateDecoder {
public:
    // The largest rectangle data the device ever sends: 4999 raw pixels, 999 RRE sub-rectangles.
    static constexpr std::size_t kMaxRectangleBytes = 9999;
    static constexpr std::size_t kBufferSlack = 256;

    enum class EMessage { Update, Repaint };

    CVncUpdateDecoder(IVncByteSource& source, CVncFramebuffer& image, CVncLog& log);

    // One server message; throws a CVNCException when the stream ends or is unacceptable.
    EMessage ReadMessage();
    std::size_t BufferSize() const { return m_buffer.size(); }

private:
    void readRectangle();
    // Reads n bytes of rectangle data into the receive buffer, enlarging it first if needed.
    const std::uint8_t* readData(std::uint64_t n);

    IVncByteSource& m_source;
    CVncFramebuffer& m_image;
    CVncLog& m_log;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace qrn
