/*
 * Tests the fixed-size binary record of one path. WriteRawPathRecord lays the fields out at fixed
 * little-endian offsets. ParseRawPathRecord reads them back and rejects any byte count but kSize,
 * and RawPathReport prints records as tab-separated text with CRLF line ends. sampleRecord fills
 * fields of each kind, and floatAt and int16At read the bytes without using the code under test.
 */
#include "core/plots/RawPathRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace qrn {
namespace {

// Takes the four bytes from offset + 3 down to offset, so the byte at offset ends up lowest: a
// little-endian float, reinterpreted through bit_cast.
float floatAt(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return std::bit_cast<float>(v);
}

// Low byte first, high byte second, then cast to signed, so 0xFFFF reads as -1.
std::int16_t int16At(const std::string& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                     (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

sRawPathRecord sampleRecord()
{
    sRawPathRecord r;
    r.version = 3;
    r.pathNo = 2;
    r.adcOverflow = {-1, 7};
    r.agc = {12.5f, 13.25f};
    r.peakX[9] = {1.5f, 2.5f};
    r.peakY[0] = {3.0f, 4.0f};
    r.fit[9] = {0.75f, 0.5f}; // Trigger
    r.korrelWinLen = 64;
    r.deltaT = 0.125f;
    r.frequencies[5] = {200000.f, 210000.f}; // FAmp3
    r.settings[0] = 131226.f;                // DATUM TTMMJJ
    r.settings[4] = 0xA5C3;                  // Rohdaten Funktion(HEX)
    // NaN and 1e30 have no int value; the report test checks what gets printed for them.
    r.settings[8] = std::numeric_limits<float>::quiet_NaN(); // Slow Batch
    r.settings[9] = 1e30f;                   // Fast Batch, far beyond int
    r.settings[19] = -2.5f;                  // Reserve 19
    // Only the first Up sample and the last Down sample are non-zero.
    r.samples[0].assign(sRawPathRecord::kSamplesPerDirection, 0);
    r.samples[1].assign(sRawPathRecord::kSamplesPerDirection, 0);
    r.samples[0][0] = 1000;
    r.samples[1][1535] = -1000;
    return r;
}

TEST(RawPathRecord, FieldsSitAtTheirOffsetsAndReadBack)
{
    const std::string bytes = WriteRawPathRecord(sampleRecord());
    ASSERT_EQ(bytes.size(), sRawPathRecord::kSize);
    EXPECT_EQ(int16At(bytes, 0), 3);
    EXPECT_EQ(int16At(bytes, 2), 2);
    EXPECT_EQ(int16At(bytes, 30), -1);
    EXPECT_EQ(int16At(bytes, 32), 7);
    EXPECT_EQ(floatAt(bytes, 14), 12.5f);
    EXPECT_EQ(floatAt(bytes, 42 + 9 * 4), 1.5f) << "PeakX Up [9]";
    EXPECT_EQ(floatAt(bytes, 82 + 9 * 4), 2.5f) << "PeakX Down [9]";
    EXPECT_EQ(floatAt(bytes, 122), 3.0f);
    EXPECT_EQ(floatAt(bytes, 162), 4.0f);
    EXPECT_EQ(floatAt(bytes, 202 + 9 * 8), 0.75f) << "Trigger Up";
    EXPECT_EQ(int16At(bytes, 290), 64);
    EXPECT_EQ(floatAt(bytes, 296), 0.125f);
    EXPECT_EQ(floatAt(bytes, 312 + 5 * 8 + 4), 210000.f) << "FAmp3 Down";
    EXPECT_EQ(floatAt(bytes, 360), 131226.f);
    EXPECT_EQ(floatAt(bytes, 436), -2.5f) << "Reserve 19";
    EXPECT_EQ(int16At(bytes, 440), 1000) << "first Up sample";
    // Up takes 1536 two-byte samples from offset 440, so Down begins 3072 bytes later.
    EXPECT_EQ(int16At(bytes, 440 + 2 * 1536 + 2 * 1535), -1000) << "last Down sample";

    const auto back = ParseRawPathRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->peakX[9], (sRawPathRecord::Pair{1.5f, 2.5f}));
    EXPECT_EQ(back->samples[1][1535], -1000);
    // Writing the parsed record again gives identical bytes, so the round trip loses no field.
    EXPECT_EQ(WriteRawPathRecord(*back), bytes);

    // One byte short and one byte over are both rejected.
    EXPECT_FALSE(ParseRawPathRecord(bytes.substr(1)));
    EXPECT_FALSE(ParseRawPathRecord(bytes + "x"));
}

TEST(RawPathRecord, ReportHasTheScreensLayoutAndClampsWhatIsPrintedAsInteger)
{
    const sRawPathRecord record = sampleRecord();
    const std::string report = RawPathReport("Header-Daten", "Pfad", "USZ-1", {{3, &record}});
    // Values printed as integers are clamped: NaN prints as 0 and 1e30 as the int maximum
    // 2147483647.
    const struct {
        const char* line;
    } expected[] = {
        {"Header-Daten USZ-1\r\n"},
        {"Pfad 3\t\t        Up\t      Down\r\n"},
        {"Version\t\t         3\r\n"},
        {"Agc\t\t   12.5000\t   13.2500\r\n"},
        {"AdcOverflow\t\t        -1\t         7\r\n"},
        {"PeakX\t[9]\t    1.5000\t    2.5000\r\n"},
        {"Trigger\t\t    0.7500\t    0.5000\r\n"},
        {"FAmp3\t\t200000.0000\t210000.0000\r\n"},
        {"DATUM TTMMJJ\t\t\t    131226\r\n"},
        {"Rohdaten Funktion(HEX)\t\t\t     A5C3\r\n"},
        {"Slow Batch\t\t\t0\r\n"},
        {"Fast Batch\t\t\t2147483647\r\n"},
        {"Reserve\t[19]\t\t   -2.5000\r\n\r\n"},
    };
    // Each line must be found at or after the previous match, so the order is checked while other
    // lines may lie in between.
    std::size_t at = 0;
    for (const auto& e : expected) {
        const std::size_t found = report.find(e.line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << e.line << "\n" << report;
        at = found;
    }
    // With no records the report is only the header line with the device name.
    EXPECT_EQ(RawPathReport("Header-Daten", "Pfad", "USZ-1", {}), "Header-Daten USZ-1\r\n");
}

} // namespace
} // namespace qrn
