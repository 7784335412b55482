/*
 * Drives CVncUpdateDecoder with hand-built server messages read from memory, then checks the
 * resulting framebuffer, log entries and return value. The helpers below write header fields
 * big-endian and pixels little-endian, which matches the byte orders the decoder expects.
 * expectImage decodes into a fresh framebuffer and compares every pixel with a per-pixel
 * expectation. Parameterised suites cover the 16-bit pixel to RGB conversion and the limit on
 * rectangle data, and the last test checks how key and pointer events are encoded for sending.
 */
#include "core/base/Texts.h"
#include "core/remote/CVNCException.h"
#include "core/remote/CVncFramebuffer.h"
#include "core/remote/CVncLog.h"
#include "core/remote/CVncUpdateDecoder.h"
#include "core/remote/VncWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qrn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Hands the decoder bytes from a vector in order; a read that asks for more than is left throws
// QuietException, so a test that under-supplies a message fails instead of reading past the end.
class MemorySource : public IVncByteSource {
public:
    explicit MemorySource(Bytes bytes) : m_bytes(std::move(bytes)) {}
    void Read(std::uint8_t* into, std::size_t size) override
    {
        // Written as remaining-bytes < size rather than m_pos + size > m_bytes.size(), so a huge
        // size cannot wrap the sum.
        if (m_bytes.size() - m_pos < size)
            throw QuietException();
        std::memcpy(into, m_bytes.data() + m_pos, size);
        m_pos += size;
    }
    // Bytes not yet consumed; tests expect 0 after a message to prove the decoder read exactly the
    // bytes that were built, including the ones it clips away.
    std::size_t Left() const { return m_bytes.size() - m_pos; }

private:
    Bytes m_bytes;
    std::size_t m_pos = 0;
};

// Only the low 16 bits of v are kept, high byte first, so a negative encoding passed through
// rectHeader keeps its two's-complement bytes.
void be16(Bytes& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void be32(Bytes& b, std::uint32_t v)
{
    be16(b, static_cast<int>(v >> 16));
    be16(b, static_cast<int>(v & 0xFFFF));
}
// Pixels go low byte first, unlike every header field.
void le16(Bytes& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// First byte 0 selects an update (ServerMessageOneAsksForARepaint shows 1 selects a repaint), then
// a zero byte, then the rectangle count as a 16-bit big-endian number.
void updateHeader(Bytes& b, int rectangles)
{
    b.push_back(0);
    b.push_back(0);
    be16(b, rectangles);
}
// Position and size as four 16-bit fields, then the encoding as 32 bits, all big-endian.
void rectHeader(Bytes& b, int x, int y, int w, int h, std::int32_t encoding)
{
    be16(b, x);
    be16(b, y);
    be16(b, w);
    be16(b, h);
    be32(b, static_cast<std::uint32_t>(encoding));
}

constexpr std::uint16_t kRed = 31 << 11;
constexpr std::uint16_t kGreen = 31 << 6;
constexpr std::uint16_t kBlue = 31;

// Pixels: red in bits 11..15, green 6..10, blue 0..4; bit 5 is not part of any colour.
struct PixelCase {
    std::uint16_t pixel;
    std::uint32_t rgb;
};
class VncPixelTest : public ::testing::TestWithParam<PixelCase> {};
TEST_P(VncPixelTest, ComponentsScaleToEightBits)
{
    EXPECT_EQ(VncPixelToRgb(GetParam().pixel), GetParam().rgb);
}
// The expected channels equal the 5-bit value times 255 / 31, rounded down, with alpha always
// 0xFF: red 16 gives 131.6, so 0x83; green 15 gives 0x7B; blue 30 gives 0xF6; all ones gives 0x08.
// 0x0020 and 0xFFDF show bit 5 is ignored.
INSTANTIATE_TEST_SUITE_P(Pixels, VncPixelTest, ::testing::Values(
    PixelCase{0x0000, 0xFF000000}, PixelCase{0x0020, 0xFF000000}, PixelCase{0xFFFF, 0xFFFFFFFF},
    PixelCase{0xFFDF, 0xFFFFFFFF}, PixelCase{kRed, 0xFFFF0000}, PixelCase{kGreen, 0xFF00FF00},
    PixelCase{kBlue, 0xFF0000FF}, PixelCase{1u << 11 | 1u << 6 | 1u, 0xFF080808},
    PixelCase{16u << 11 | 15u << 6 | 30u, 0xFF837BF6}));

struct Decoded {
    CVncFramebuffer image;
    CVncLog log;
};

// Decodes one message into a blank image; every pixel is then compared with `expected`, which
// gives the colour a pixel must have (0: untouched).
void expectImage(const Bytes& message, const std::function<std::uint32_t(int, int)>& expected)
{
    Decoded d;
    MemorySource source(message);
    CVncUpdateDecoder decoder(source, d.image, d.log);
    // The message must decode as an update and consume every byte; a clipped pixel still has to be
    // read.
    EXPECT_EQ(decoder.ReadMessage(), CVncUpdateDecoder::EMessage::Update);
    EXPECT_EQ(source.Left(), 0u);
    const auto pixels = d.image.Snapshot();
    int wrong = 0;
    for (int y = 0; y < CVncFramebuffer::kHeight; ++y)
        for (int x = 0; x < CVncFramebuffer::kWidth; ++x) {
            // expected returns 0 for pixels the message does not touch, which must keep the
            // framebuffer's blank colour.
            const std::uint32_t want = expected(x, y) ? expected(x, y) : CVncFramebuffer::kBlank;
            // ++wrong < 5 reports only the first four mismatches but still counts all of them for
            // the final check.
            if (pixels[y * CVncFramebuffer::kWidth + x] != want && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixels[y * CVncFramebuffer::kWidth + x]
                              << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(VncDecoderTest, RawRectanglesPutEachPixelInPlace)
{
    Bytes m;
    updateHeader(m, 2);
    // Six pixels fill the 3 x 2 block row by row: red, green, blue on row 20, then blue, green,
    // red on row 21.
    rectHeader(m, 10, 20, 3, 2, vnc::kEncodingRaw);
    for (std::uint16_t p : {kRed, kGreen, kBlue, kBlue, kGreen, kRed})
        le16(m, p);
    // A rectangle at the right edge that reaches past it is clipped, not wrapped.
    rectHeader(m, 639, 239, 2, 1, vnc::kEncodingRaw);
    // The second pixel would fall at x 640; it is dropped, and nothing wraps to column 0 of the
    // next row.
    le16(m, 0xFFFF);
    le16(m, 0xFFFF);
    const std::uint32_t r = VncPixelToRgb(kRed), g = VncPixelToRgb(kGreen), b = VncPixelToRgb(kBlue);
    expectImage(m, [&](int x, int y) -> std::uint32_t {
        const std::uint32_t block[2][3] = {{r, g, b}, {b, g, r}};
        if (x >= 10 && x < 13 && y >= 20 && y < 22)
            return block[y - 20][x - 10];
        if (x == 639 && y == 239)
            return 0xFFFFFFFF;
        return 0;
    });
}

TEST(VncDecoderTest, RreFillsTheBackgroundThenEachSubRectangle)
{
    Bytes m;
    updateHeader(m, 1);
    rectHeader(m, 100, 50, 6, 4, vnc::kEncodingRre);
    // Sub-rectangle count, 32-bit big-endian, followed by the background pixel.
    be32(m, 2);
    le16(m, kBlue); // background
    le16(m, kRed);
    // Each sub-rectangle is its pixel, then x, y, width and height relative to the rectangle's
    // corner.
    be16(m, 1), be16(m, 1), be16(m, 2), be16(m, 2); // 2 x 2 at (101, 51)
    le16(m, kGreen);
    // The rectangle spans x 100..105 and y 50..53; a 5 x 5 square at (104, 53) keeps only x
    // 104..105 on row 53.
    be16(m, 4), be16(m, 3), be16(m, 5), be16(m, 5); // reaches past the rectangle: clipped to 2 x 1
    expectImage(m, [](int x, int y) -> std::uint32_t {
        if (x < 100 || x >= 106 || y < 50 || y >= 54)
            return 0;
        if (x >= 101 && x < 103 && y >= 51 && y < 53)
            return VncPixelToRgb(kRed);
        if (x >= 104 && y == 53)
            return VncPixelToRgb(kGreen);
        return VncPixelToRgb(kBlue);
    });
}

TEST(VncDecoderTest, ServerMessageOneAsksForARepaint)
{
    Decoded d;
    // Message type 1 with one more byte, which must be consumed too.
    MemorySource source({1, 0x42});
    CVncUpdateDecoder decoder(source, d.image, d.log);
    EXPECT_EQ(decoder.ReadMessage(), CVncUpdateDecoder::EMessage::Repaint);
    EXPECT_EQ(source.Left(), 0u);
}

// The receive buffer takes at most 9999 bytes of rectangle data: 4999 raw pixels, 999 RRE
// sub-rectangles; one more ends the connection with the buffer-size message.
struct LimitCase {
    const char* name;
    int width, height;
    std::uint32_t subrects; // RRE when not 0
    bool accepted;
    const char* message;
};
class VncBufferLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VncBufferLimitTest, RectangleDataAboveTheLimitIsRefused)
{
    const LimitCase& c = GetParam();
    Bytes m;
    updateHeader(m, 1);
    std::size_t dataBytes = 0;
    if (c.subrects) {
        rectHeader(m, 0, 0, c.width, c.height, vnc::kEncodingRre);
        be32(m, c.subrects);
        le16(m, 0);
        // Each sub-rectangle is 10 bytes: a 2-byte pixel and four 2-byte coordinates; the
        // background pixel is not counted.
        dataBytes = std::size_t(c.subrects) * 10;
    } else {
        rectHeader(m, 0, 0, c.width, c.height, vnc::kEncodingRaw);
        // Two bytes per raw pixel: 4999 x 1 gives 9998 and fits, 5000 x 1 gives 10000 and is
        // refused.
        dataBytes = std::size_t(c.width) * c.height * 2;
    }
    // Zero-filled data of exactly the announced size, so an accepted message decodes to the end.
    m.resize(m.size() + dataBytes, 0);
    Decoded d;
    MemorySource source(m);
    CVncUpdateDecoder decoder(source, d.image, d.log);
    if (c.accepted) {
        EXPECT_NO_THROW(decoder.ReadMessage());
        EXPECT_GE(decoder.BufferSize(), dataBytes + CVncUpdateDecoder::kBufferSlack);
        // The buffer grows to the data size plus 256, e.g. 9998 + 256 = 10254 for raw4999.
        EXPECT_EQ(d.log.Entries().back().text, "Buffer size expanded to " + std::to_string(dataBytes + 256));
    } else {
        EXPECT_THROW(decoder.ReadMessage(), WarningException);
        ASSERT_FALSE(d.log.Entries().empty());
        // The refusal is logged as an error naming the byte count, e.g. 80 x 80 x 2 = 12800.
        EXPECT_EQ(d.log.Entries().back(), (sLogEntry{c.message, sLogEntry::kError}));
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, VncBufferLimitTest, ::testing::Values(
    LimitCase{"raw4999", 4999, 1, 0, true, ""},
    LimitCase{"raw5000", 5000, 1, 0, false, "unerwartete Buffergröße (10000 Bytes)"},
    LimitCase{"raw80x80", 80, 80, 0, false, "unerwartete Buffergröße (12800 Bytes)"},
    LimitCase{"rre999", 10, 10, 999, true, ""},
    LimitCase{"rre1000", 10, 10, 1000, false, "unerwartete Buffergröße (10000 Bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VncDecoderTest, AnUnknownEncodingOrMessageEndsTheStream)
{
    // The first message has the update layout built by updateHeader and rectHeader but names an
    // encoding the decoder does not handle; the second is a single unknown message type.
    for (const Bytes& m : {Bytes{0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 5}, Bytes{7}}) {
        Decoded d;
        MemorySource source(m);
        CVncUpdateDecoder decoder(source, d.image, d.log);
        EXPECT_THROW(decoder.ReadMessage(), WarningException);
        EXPECT_EQ(d.log.Entries().back().level, sLogEntry::kError);
        // The error is raised before any pixel is written, so the framebuffer generation stays 0.
        EXPECT_EQ(d.image.Generation(), 0u) << "nothing may be drawn";
    }
}

TEST(VncWireTest, EventsAreEncodedAsTheDeviceReadsThem)
{
    // The key code is little-endian; coordinates are big-endian and never negative.
    EXPECT_EQ(EncodeVncKeyEvent(0x0127, true), (std::array<std::uint8_t, 4>{4, 0, 0x27, 0x01}));
    // Second byte is 0 when the flag is true and 1 when it is false.
    EXPECT_EQ(EncodeVncKeyEvent(227, false), (std::array<std::uint8_t, 4>{4, 1, 227, 0}));
    EXPECT_EQ(EncodeVncPointerEvent(1, 0x0234, 17), (std::array<std::uint8_t, 6>{5, 1, 0x02, 0x34, 0, 17}));
    // Type 5, the button byte, then x and y big-endian; negative coordinates are clamped to 0.
    EXPECT_EQ(EncodeVncPointerEvent(4, -5, -1), (std::array<std::uint8_t, 6>{5, 4, 0, 0, 0, 0}));
}

} // namespace
} // namespace qrn
