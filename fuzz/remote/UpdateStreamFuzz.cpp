// Arbitrary bytes as the device's stream after the login: server messages one after the other
// into the off-screen image, until the stream ends or is refused. Nothing may be written outside
// the image, and the receive buffer never grows past its limit.

#include "core/remote/CVNCException.h"
#include "core/remote/CVncFramebuffer.h"
#include "core/remote/CVncLog.h"
#include "core/remote/CVncUpdateDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace qrn;

namespace {

class FuzzSource : public IVncByteSource {
public:
    FuzzSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    void Read(std::uint8_t* into, std::size_t size) override
    {
        if (m_size - m_pos < size)
            throw QuietException();
        std::memcpy(into, m_data + m_pos, size);
        m_pos += size;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CVncFramebuffer image;
    CVncLog log;
    FuzzSource source(data, size);
    CVncUpdateDecoder decoder(source, image, log);
    try {
        for (;;)
            decoder.ReadMessage();
    } catch (const CVNCException&) {
    }
    if (decoder.BufferSize() > CVncUpdateDecoder::kMaxRectangleBytes + CVncUpdateDecoder::kBufferSlack)
        std::abort();
    return 0;
}
