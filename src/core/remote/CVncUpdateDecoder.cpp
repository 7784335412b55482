/*
 * Turns the device's server messages into framebuffer drawing calls, reading from an
 * IVncByteSource. ReadMessage reads the type byte; for an update it reads each rectangle's header,
 * then its pixel or sub-rectangle data into one reused buffer, and hands that to the framebuffer's
 * PutRaw or PutRre. An unknown message type or encoding is logged and thrown, since its length is
 * unknown. The buffer only grows, so later rectangles of the same or smaller size are read without
 * reallocation.
 */
#include "core/remote/CVncUpdateDecoder.h"

#include "core/base/Texts.h"
#include "core/remote/CVNCException.h"
#include "core/remote/CVncFramebuffer.h"
#include "core/remote/CVncLog.h"
#include "core/remote/VncTexts.h"
#include "core/remote/VncWire.h"

#include <new>

namespace qrn {

CVncUpdateDecoder::CVncUpdateDecoder(IVncByteSource& source, CVncFramebuffer& image, CVncLog& log)
    : m_source(source)
    , m_image(image)
    , m_log(log)
{
}

CVncUpdateDecoder::EMessage CVncUpdateDecoder::ReadMessage()
{
    std::uint8_t type = 0;
    m_source.Read(&type, 1);
    if (type == vnc::kFramebufferUpdate) {
        // The type byte was already consumed, so 3 bytes of the 4-byte header remain: one byte
        // skipped here, then the big-endian rectangle count at offset 1.
        std::uint8_t header[vnc::kUpdateHeaderSize - 1];
        m_source.Read(header, sizeof header);
        const std::uint16_t rectangles = ReadBe16(header + 1);
        for (std::uint16_t i = 0; i < rectangles; ++i)
            readRectangle();
        return EMessage::Update;
    }
    if (type == vnc::kRepaint) {
        std::uint8_t extra = 0;
        m_source.Read(&extra, 1);
        return EMessage::Repaint;
    }
    // Anything else has no known length: the stream cannot be followed past it.
    const std::string text = FillText(VncText(EVncText::UnknownMessage), {std::to_string(type)});
    m_log.Add(text, sLogEntry::kError);
    throw WarningException(text);
}

void CVncUpdateDecoder::readRectangle()
{
    std::uint8_t header[vnc::kRectangleHeaderSize];
    m_source.Read(header, sizeof header);
    const int x = ReadBe16(header);
    const int y = ReadBe16(header + 2);
    const int w = ReadBe16(header + 4);
    const int h = ReadBe16(header + 6);
    const auto encoding = static_cast<std::int32_t>(ReadBe32(header + 8));
    if (encoding == vnc::kEncodingRaw) {
        // The product is taken in 64 bits, so 65535 x 65535 x 2 cannot wrap before the size check
        // in readData.
        const std::uint8_t* pixels = readData(std::uint64_t(w) * h * 2);
        m_image.PutRaw(x, y, w, h, pixels);
    } else if (encoding == vnc::kEncodingRre) {
        // RRE header: a big-endian sub-rectangle count, then the little-endian background pixel.
        std::uint8_t rre[6];
        m_source.Read(rre, sizeof rre);
        const std::uint32_t count = ReadBe32(rre);
        const std::uint16_t background = ReadLe16(rre + 4);
        const std::uint8_t* subrects = readData(std::uint64_t(count) * 10);
        m_image.PutRre(x, y, w, h, background, subrects, count);
    } else {
        const std::string text = FillText(VncText(EVncText::UnknownMessage), {std::to_string(encoding)});
        m_log.Add(text, sLogEntry::kError);
        throw WarningException(text);
    }
}

const std::uint8_t* CVncUpdateDecoder::readData(std::uint64_t n)
{
    // The limit is checked before any allocation, so a count such as 0xFFFFFFFF x 10 never reaches
    // resize.
    if (n > kMaxRectangleBytes) {
        const std::string text = FillText(VncText(EVncText::BufferSize), {std::to_string(n)});
        m_log.Add(text, sLogEntry::kError);
        throw WarningException(text);
    }
    if (m_buffer.size() < n) {
        try {
            // The kBufferSlack extra bytes let a slightly larger later rectangle fit without
            // another resize: a first 1000-byte read makes the buffer 1256 bytes.
            m_buffer.resize(static_cast<std::size_t>(n) + kBufferSlack);
        } catch (const std::bad_alloc&) {
            throw ErrorException("receive buffer");
        }
        m_log.Add("Buffer size expanded to " + std::to_string(m_buffer.size()), sLogEntry::kTrace);
    }
    if (n > 0)
        m_source.Read(m_buffer.data(), static_cast<std::size_t>(n));
    return m_buffer.data();
}

} // namespace qrn
