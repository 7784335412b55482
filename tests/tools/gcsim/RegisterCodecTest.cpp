/*
 * Checks RegisterCodec, which turns a SimValue into the wire bytes of a variable's registers and
 * back, for each pair of word order and text mode. Every table case is encoded and then decoded
 * from the same bytes, so both directions are tied to one expected byte list. Two more tests cover
 * values that do not fit: numbers outside the type's range and text longer than its registers.
 */
#include "tools/gcsim/RegisterCodec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qrn::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The four pairs of word order and text mode used in the table.
constexpr SimCoding kHighCp437{ByteOrder::HighWordFirst, TextMode::CodePage437};
constexpr SimCoding kLowCp437{ByteOrder::LowWordFirst, TextMode::CodePage437};
constexpr SimCoding kHighUtf16{ByteOrder::HighWordFirst, TextMode::Utf16};
constexpr SimCoding kLowUtf16{ByteOrder::LowWordFirst, TextMode::Utf16};

struct WireCase {
    const char* what;
    SimVariable variable;
    SimCoding coding;
    SimValue value;
    Bytes wire;
};

// The macro is always "X"; type, register count and signedness are what the codec receives.
SimVariable var(SimType type, int count, bool isUnsigned = false)
{
    SimVariable v;
    v.macro = "X";
    v.type = type;
    v.count = count;
    v.isUnsigned = isUnsigned;
    return v;
}

// Wire bytes as a master receives them (two per register, high byte first). The float and text
// cases are the reorderings a master applies before reading its buffer as little-endian memory.
const WireCase kWireCases[] = {
    {"float 10.0, high word first", var(SimType::Float, 2), kHighCp437, {10.0, ""}, {0x41, 0x20, 0x00, 0x00}},
    {"float 10.0, low word first", var(SimType::Float, 2), kLowCp437, {10.0, ""}, {0x00, 0x00, 0x41, 0x20}},
    {"signed integer -1", var(SimType::Integer, 1), kHighCp437, {-1, ""}, {0xFF, 0xFF}},
    {"unsigned integer 0xFFFF", var(SimType::Integer, 1, true), kLowCp437, {65535, ""}, {0xFF, 0xFF}},
    {"integer 1002", var(SimType::Integer, 1), kLowCp437, {1002, ""}, {0x03, 0xEA}},
    {"menu index 2", var(SimType::Menue, 1), kHighCp437, {2, ""}, {0x00, 0x02}},
    {"long -2, high word first", var(SimType::Long, 2), kHighCp437, {-2, ""}, {0xFF, 0xFF, 0xFF, 0xFE}},
    {"long 0x12345678, low word first", var(SimType::Long, 2), kLowCp437, {305419896, ""}, {0x56, 0x78, 0x12, 0x34}},
    {"unixtime 0x5F5E1000, high", var(SimType::Unixtime, 2), kHighCp437, {1600000000, ""}, {0x5F, 0x5E, 0x10, 0x00}},
    // Double, high word first: the first two registers hold the low 32 bits.
    {"double 1.0, high word first", var(SimType::Double, 4), kHighCp437, {1.0, ""},
     {0x00, 0x00, 0x00, 0x00, 0x3F, 0xF0, 0x00, 0x00}},
    {"double 1.0, low word first", var(SimType::Double, 4), kLowCp437, {1.0, ""},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0xF0}},
    {"text ABCDE, code page 437, low word first", var(SimType::Text, 3), kLowCp437, {0, "ABCDE"},
     {'B', 'A', 'D', 'C', 0, 'E'}},
    {"text ABCDE, code page 437, high word first", var(SimType::Text, 3), kHighCp437, {0, "ABCDE"},
     {'D', 'C', 'B', 'A', 'E', 0}},
    {"text with umlaut in code page 437", var(SimType::Code, 1), kLowCp437, {0, "\xC3\xA4"}, {0x00, 0x84}},
    {"text AB, UTF-16, low word first", var(SimType::Text, 2), kLowUtf16, {0, "AB"}, {0x00, 'A', 0x00, 'B'}},
    {"text AB, UTF-16, high word first", var(SimType::Text, 2), kHighUtf16, {0, "AB"}, {0x00, 'B', 0x00, 'A'}},
    // Code page 437 texts are reordered only in their first 20 bytes.
    {"text of 24 characters, high word first", var(SimType::Text, 12), kHighCp437,
     {0, "ABCDEFGHIJKLMNOPQRSTUVWX"},
     {'D', 'C', 'B', 'A', 'H', 'G', 'F', 'E', 'L', 'K', 'J', 'I', 'P', 'O', 'N', 'M', 'T', 'S', 'R', 'Q',
      'U', 'V', 'W', 'X'}},
};

class WireEncoding : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireEncoding, EncodesToTheWireBytesAndBack)
{
    const WireCase& c = GetParam();
    const RegisterCodec codec(c.coding);
    EXPECT_EQ(codec.encode(c.variable, c.value), c.wire) << c.what;
    SimValue back;
    // ASSERT stops the case if decode fails, before back is compared.
    ASSERT_TRUE(codec.decode(c.variable, c.wire.data(), back)) << c.what;
    // Only cases that survive a round trip are in the table, so clamping and cutting are tested
    // separately below.
    EXPECT_EQ(back, c.value) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, WireEncoding, ::testing::ValuesIn(kWireCases));

TEST(RegisterCodec, ClampsNumbersThatDoNotFitTheType)
{
    const RegisterCodec codec(kHighCp437);
    // 70000 clamps to 32767 (0x7FFF), -5 as unsigned to 0, and NaN to 0.
    EXPECT_EQ(codec.encode(var(SimType::Integer, 1), {70000, ""}), (Bytes{0x7F, 0xFF}));
    EXPECT_EQ(codec.encode(var(SimType::Integer, 1, true), {-5, ""}), (Bytes{0x00, 0x00}));
    EXPECT_EQ(codec.encode(var(SimType::Integer, 1), {std::nan(""), ""}), (Bytes{0x00, 0x00}));
}

TEST(RegisterCodec, TextLongerThanItsRegistersIsCut)
{
    const RegisterCodec codec(kLowCp437);
    // One register holds two characters, "AB", which low word first sends with its bytes swapped.
    EXPECT_EQ(codec.encode(var(SimType::Text, 1), {0, "ABCDEF"}), (Bytes{'B', 'A'}));
}

} // namespace
} // namespace qrn::sim
