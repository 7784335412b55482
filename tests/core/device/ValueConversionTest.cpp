/*
 * Tests the conversion between register bytes and text for device variables. ConvertRegisters
 * reorders the bytes between wire order and memory order by the word order and text mode in
 * sValueCoding, and applying it twice restores the input. FormatConverted renders bytes already in
 * memory order through the descriptor's type, options and printf-like format. NumberAsText renders
 * a numeric sample for export, and ParseValueText turns user text back into wire bytes or returns
 * an error text. Tests that show or parse times depend on the process time zone, and one fixture
 * pins it with a POSIX TZ rule.
 */
#include "core/device/ValueConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace qrn {
namespace {

// Rows are aggregate-initialized by position: type, register count, format, unsigned, hexadecimal.
// A row that gives only the type is a two-register "%g" signed value.
struct VariableRow {
    EValueType type = EValueType::Float;
    int registers = 2;
    std::string format = "%g";
    bool isUnsigned = false;
    bool isHexadecimal = false;
};

// A descriptor as the matrix would give it (the tests own it; the ring points to itself).
std::unique_ptr<CDeviceValue> makeVariable(const VariableRow& row)
{
    auto v = std::make_unique<CDeviceValue>();
    v->macro = "Test";
    v->type = row.type;
    v->registerNo = 100;
    v->registerCount = row.registers;
    v->format = row.format;
    v->isUnsigned = row.isUnsigned;
    v->isHexadecimal = row.isHexadecimal;
    return v;
}

// The wire bytes are taken by value because ConvertRegisters reorders them in place into memory
// order before they are formatted with default text options.
std::string textOfWire(const CDeviceValue& v, std::vector<std::uint8_t> wire, sValueCoding coding)
{
    ConvertRegisters(v.type, wire.data(), wire.size(), coding);
    return FormatConverted(v, wire.data(), wire.size(), coding, {});
}

// The two codings differ only in word order, and both decode text as code page 437.
constexpr sValueCoding kLow{kLowWordFirst, kTextCodePage437};
constexpr sValueCoding kHigh{kHighWordFirst, kTextCodePage437};

TEST(ValueConversion, FloatBytesDependOnTheWordOrder)
{
    auto v = makeVariable({EValueType::Float, 2, "%.1f"});
    // The bytes 41 20 00 00 are the single-precision encoding of 10.0 when read most significant
    // first. With the low word first the two words swap, so the same bytes give another number.
    EXPECT_EQ(textOfWire(*v, {0x41, 0x20, 0x00, 0x00}, kHigh), "10.0");
    EXPECT_NE(textOfWire(*v, {0x41, 0x20, 0x00, 0x00}, kLow), "10.0");
    EXPECT_EQ(textOfWire(*v, {0x00, 0x00, 0x41, 0x20}, kLow), "10.0");
}

struct ReorderCase {
    EValueType type;
    int byteOrder;
    int textMode;
    std::vector<std::uint8_t> wire;
    std::vector<std::uint8_t> memory;
};

class Reordering : public ::testing::TestWithParam<ReorderCase> {};

// Converting once must give the table's memory order, and converting that result again must
// restore the wire bytes.
TEST_P(Reordering, GivesTheTableOrderAndIsItsOwnInverse)
{
    const auto& c = GetParam();
    std::vector<std::uint8_t> bytes = c.wire;
    const sValueCoding coding{c.byteOrder, c.textMode};
    ConvertRegisters(c.type, bytes.data(), bytes.size(), coding);
    EXPECT_EQ(bytes, c.memory);
    ConvertRegisters(c.type, bytes.data(), bytes.size(), coding);
    EXPECT_EQ(bytes, c.wire);
}

std::vector<std::uint8_t> iota(int n)
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return v;
}

// Swaps the bytes of each 16-bit word within the first min(n, limit) bytes only. For example,
// swapped(40, 20) leaves bytes 20 to 39 in place, and swapped(10, 40) swaps all ten.
std::vector<std::uint8_t> swapped(int n, int limit)
{
    auto v = iota(n);
    for (int i = 0; i + 1 < std::min(n, limit); i += 2)
        std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i + 1)]);
    return v;
}

// Reverses each complete four-byte group that lies within the first min(n, limit) bytes.
std::vector<std::uint8_t> reversedFours(int n, int limit)
{
    auto v = iota(n);
    for (int i = 0; i + 3 < std::min(n, limit); i += 4)
        std::reverse(v.begin() + i, v.begin() + i + 4);
    return v;
}

// Under order 0 only the bytes within each word swap. Under order 1 a 32-bit group is fully
// reversed, and a Double reverses each four-byte half on its own. Text converts 20 bytes in mode
// 0, converts 40 bytes in mode 1 (Code follows the same rule), and stays untouched in mode 7.
INSTANTIATE_TEST_SUITE_P(
    Table, Reordering,
    ::testing::Values(ReorderCase{EValueType::Integer, 0, 0, {1, 2}, {2, 1}},
                      ReorderCase{EValueType::Menue, 1, 0, {1, 2}, {2, 1}},
                      ReorderCase{EValueType::Float, 0, 0, iota(4), {1, 0, 3, 2}},
                      ReorderCase{EValueType::Long, 1, 0, iota(4), {3, 2, 1, 0}},
                      ReorderCase{EValueType::Unixtime, 1, 0, iota(4), {3, 2, 1, 0}},
                      ReorderCase{EValueType::Double, 0, 0, iota(8), {1, 0, 3, 2, 5, 4, 7, 6}},
                      ReorderCase{EValueType::Double, 1, 0, iota(8), {3, 2, 1, 0, 7, 6, 5, 4}},
                      ReorderCase{EValueType::Text, 0, 0, iota(40), swapped(40, 20)},
                      ReorderCase{EValueType::Text, 1, 2, iota(40), reversedFours(40, 20)},
                      ReorderCase{EValueType::Code, 0, 1, iota(40), swapped(40, 40)},
                      ReorderCase{EValueType::Text, 1, 1, iota(40), reversedFours(40, 40)},
                      ReorderCase{EValueType::Text, 0, 1, iota(10), swapped(10, 40)},
                      ReorderCase{EValueType::Text, 0, 7, iota(8), iota(8)}));

struct TextCase {
    VariableRow row;
    // The wire is high word first because every case is converted with the high-word-first coding.
    std::vector<std::uint8_t> wire; // high word first
    std::string text;
};

class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueText, FormatsTheValue)
{
    auto v = makeVariable(GetParam().row);
    EXPECT_EQ(textOfWire(*v, GetParam().wire, kHigh), GetParam().text);
}

// The Double row puts its low 32 bits first on the wire, because under high word first each
// four-byte half is reversed separately. The Unixtime bytes are 1704067200, which the Central
// European fixture below shows as 01:00. So this row expects a process time zone at UTC offset
// zero.
INSTANTIATE_TEST_SUITE_P(
    Types, ValueText,
    ::testing::Values(TextCase{{EValueType::Integer, 1, "%04X", true, true}, {0xFF, 0xFF}, "FFFF"},
                      TextCase{{EValueType::Integer, 1, "%d"}, {0xFF, 0xFF}, "-1"},
                      TextCase{{EValueType::Integer, 1, "%u", true}, {0xFF, 0xFF}, "65535"},
                      TextCase{{EValueType::Long, 2, "%d"}, {0xFF, 0xFF, 0xFF, 0xFE}, "-2"},
                      TextCase{{EValueType::Double, 4, "%.3f"}, {0, 0, 0, 0, 0x3F, 0xF8, 0, 0}, "1.500"},
                      TextCase{{EValueType::Unixtime, 2, ""}, {0x65, 0x92, 0x00, 0x80}, "2024-01-01 00:00:00"},
                      // A format that names a text argument is not handed a number.
                      TextCase{{EValueType::Float, 2, "%s"}, {0x41, 0x20, 0, 0}, "10"},
                      TextCase{{EValueType::Float, 2, "%.1f %d"}, {0x41, 0x20, 0, 0}, "10"},
                      TextCase{{EValueType::Float, 2, "%.2f bar"}, {0x41, 0x20, 0, 0}, "10.00 bar"},
                      TextCase{{EValueType::Head, 0, ""}, {}, ""}));

TEST(ValueConversion, MenueWithoutOptionTextShowsTheNumber)
{
    // options[0] is the first language's option list, and the value indexes into it.
    auto v = makeVariable({EValueType::Menue, 1, ""});
    v->options[0] = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(textOfWire(*v, {0, 7}, kHigh), "??7");
    EXPECT_EQ(textOfWire(*v, {0, 2}, kHigh), "c");
}

TEST(ValueConversion, CodePageTextStopsAtTheFirstZeroAndHoldsTwentyCharacters)
{
    auto v = makeVariable({EValueType::Text, 10, "%s"});
    // What a device with the low word first sends for "Kammer \x81" (code page 437 u-umlaut).
    std::vector<std::uint8_t> memory(20, 0);
    const char text[] = "Kammer \x81";
    std::memcpy(memory.data(), text, sizeof text - 1);
    std::vector<std::uint8_t> wire = memory;
    ConvertRegisters(EValueType::Text, wire.data(), wire.size(), kLow);
    // The code page 437 byte comes out as the two UTF-8 bytes of the same letter.
    EXPECT_EQ(textOfWire(*v, wire, kLow), "Kammer \xC3\xBC");

    std::vector<std::uint8_t> full(20, 'A');
    // Twenty text bytes with no zero among them give all twenty characters and nothing past the
    // field.
    EXPECT_EQ(textOfWire(*v, full, kLow), std::string(20, 'A'));
    EXPECT_EQ(textOfWire(*v, full, sValueCoding{kLowWordFirst, kTextModeUnknown}), "????");
}

TEST(ValueConversion, FileFormUsesTheChosenDecimalSeparator)
{
    auto v = makeVariable({EValueType::Float, 2, "%.1f"});
    // These bytes are already in memory order and are handed to FormatConverted directly, so the
    // word order of the coding plays no part.
    std::vector<std::uint8_t> memory = {0x00, 0x00, 0x48, 0x41}; // 12.5f little endian
    sValueTextOptions file;
    file.forFile = true;
    file.decimalComma = true;
    EXPECT_EQ(FormatConverted(*v, memory.data(), memory.size(), kHigh, file), "12,5");
    file.decimalComma = false;
    EXPECT_EQ(FormatConverted(*v, memory.data(), memory.size(), kHigh, file), "12.5");
}

TEST(ValueConversion, NumberAsTextRoundsWholeNumbersAndQuotesHexForMinitab)
{
    auto hex = makeVariable({EValueType::Integer, 1, "%04X", true, true});
    sNumberTextOptions options;
    // Integer types round the sample to the nearest whole number before formatting, so 2.9999999
    // becomes 3.
    EXPECT_EQ(NumberAsText(*hex, 2.9999999, options), "0003");
    options.quote = true;
    // Quoting alone adds no quotes. Only quote together with minitab puts hex and menu texts in
    // double quotes, and the decimal long below stays unquoted.
    EXPECT_EQ(NumberAsText(*hex, 255, options), "00FF");
    options.minitab = true;
    EXPECT_EQ(NumberAsText(*hex, 255, options), "\"00FF\"");
    auto dec = makeVariable({EValueType::Long, 2, "%d"});
    EXPECT_EQ(NumberAsText(*dec, -4.9999, options), "-5");
    auto menu = makeVariable({EValueType::Menue, 1, ""});
    menu->options[0] = {"aus", "ein"};
    EXPECT_EQ(NumberAsText(*menu, 1, options), "\"ein\"");
    options.minitab = false;
    // A near-whole menu sample is also rounded to pick its option, so 0.9999 selects option 1.
    EXPECT_EQ(NumberAsText(*menu, 0.9999, options), "ein");
    auto text = makeVariable({EValueType::Text, 10, "%s"});
    EXPECT_EQ(NumberAsText(*text, 1, options), "???");
}

// ---- writing from text

struct ParseCase {
    VariableRow row;
    std::string input;
    bool accepted;
    std::vector<std::uint8_t> wire; // high word first; checked when accepted and not empty
};

class WriteFromText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(WriteFromText, AcceptsOrRefuses)
{
    const auto& c = GetParam();
    auto v = makeVariable(c.row);
    std::vector<std::uint8_t> wire;
    // An empty error text means success. The last argument is the current time used by "@", here
    // 1700000000.
    const std::string error = ParseValueText(*v, c.input, kHigh, wire, 1700000000);
    EXPECT_EQ(error.empty(), c.accepted) << c.input << ": " << error;
    if (c.accepted && !c.wire.empty())
        EXPECT_EQ(wire, c.wire) << c.input;
}

// Comma and point both separate decimals, and surrounding blanks are trimmed. Trailing text, empty
// input, nan and values outside the float range are refused, integer inputs must lie within the
// signed or unsigned range of their registers, hex allows an optional 0x, and "@" writes the
// passed time 0x6553F100. Text is encoded, cut to the field and written in wire order, and
// characters missing from the code page become '?'.
INSTANTIATE_TEST_SUITE_P(
    Rules, WriteFromText,
    ::testing::Values(
        ParseCase{{EValueType::Float, 2}, "12,5", true, {0x41, 0x48, 0, 0}},
        ParseCase{{EValueType::Float, 2}, " 12.5 ", true, {0x41, 0x48, 0, 0}},
        ParseCase{{EValueType::Float, 2}, "12.5x", false, {}},
        ParseCase{{EValueType::Float, 2}, "", false, {}},
        ParseCase{{EValueType::Float, 2}, "nan", false, {}},
        ParseCase{{EValueType::Float, 2}, "1e39", false, {}},
        ParseCase{{EValueType::Double, 4}, "-1,5", true, {0, 0, 0, 0, 0xBF, 0xF8, 0, 0}},
        ParseCase{{EValueType::Integer, 1, "%d"}, "70000", false, {}},
        ParseCase{{EValueType::Integer, 1, "%d"}, "-32768", true, {0x80, 0x00}},
        ParseCase{{EValueType::Integer, 1, "%d"}, "32768", false, {}},
        ParseCase{{EValueType::Integer, 1, "%u", true}, "-5", false, {}},
        ParseCase{{EValueType::Integer, 1, "%u", true}, "65535", true, {0xFF, 0xFF}},
        ParseCase{{EValueType::Integer, 1, "%04X", true, true}, "ffff", true, {0xFF, 0xFF}},
        ParseCase{{EValueType::Integer, 1, "%04X", true, true}, "0x1A", true, {0x00, 0x1A}},
        ParseCase{{EValueType::Integer, 1, "%04X", true, true}, "10000", false, {}},
        ParseCase{{EValueType::Integer, 1, "%d"}, "12 3", false, {}},
        ParseCase{{EValueType::Long, 2, "%d"}, "-2147483648", true, {0x80, 0x00, 0x00, 0x00}},
        ParseCase{{EValueType::Long, 2, "%d"}, "2147483648", false, {}},
        ParseCase{{EValueType::Long, 2, "%u", true}, "4294967295", true, {0xFF, 0xFF, 0xFF, 0xFF}},
        ParseCase{{EValueType::Unixtime, 2}, "@", true, {0x65, 0x53, 0xF1, 0x00}},
        ParseCase{{EValueType::Unixtime, 2}, "1.2.2024 3:04:05", true, {}},
        ParseCase{{EValueType::Unixtime, 2}, "2024-02-01 03:04:05", true, {}},
        ParseCase{{EValueType::Unixtime, 2}, "2024-02-01 03:04", false, {}},
        ParseCase{{EValueType::Unixtime, 2}, "2024-02-01 03:04:05 x", false, {}},
        ParseCase{{EValueType::Unixtime, 2}, "31.2.2024 00:00:00", false, {}},
        ParseCase{{EValueType::Unixtime, 2}, "1.13.2024 00:00:00", false, {}},
        ParseCase{{EValueType::Text, 2}, "AB\xC3\xBCxyz", true, {'x', 0x81, 0x42, 0x41}},
        ParseCase{{EValueType::Code, 2}, "\xE2\x82\xAC", true, {0, 0, 0, '?'}},
        ParseCase{{EValueType::Head, 0}, "1", false, {}}));

TEST(ValueConversion, BothDateFormsGiveTheSameTime)
{
    auto v = makeVariable({EValueType::Unixtime, 2});
    std::vector<std::uint8_t> a, b;
    ASSERT_EQ(ParseValueText(*v, "1.2.2024 3:04:05", kHigh, a, 0), "");
    ASSERT_EQ(ParseValueText(*v, "2024-2-1 03:04:05", kHigh, b, 0), "");
    EXPECT_EQ(a, b);
    std::tm tm{};
    tm.tm_year = 124, tm.tm_mon = 1, tm.tm_mday = 1, tm.tm_hour = 3, tm.tm_min = 4, tm.tm_sec = 5, tm.tm_isdst = -1;
    // The expected value comes from mktime in the process time zone, so both date forms are parsed
    // as local time.
    const auto expected = static_cast<std::uint32_t>(std::mktime(&tm));
    EXPECT_EQ(a, (std::vector<std::uint8_t>{std::uint8_t(expected >> 24), std::uint8_t(expected >> 16),
                                            std::uint8_t(expected >> 8), std::uint8_t(expected)}));
}

TEST(ValueConversion, MenueTakesAnOptionTextOfAnyLanguage)
{
    auto v = makeVariable({EValueType::Menue, 1});
    // Each inner list is one language's option texts in the same index order.
    v->options = {std::vector<std::string>{"Automatik", "Manuell"}, std::vector<std::string>{"Automatic", "Manual"},
                  std::vector<std::string>{"Автомат", "Ручной"}};
    for (const auto& [input, index] : std::vector<std::pair<std::string, int>>{
             {"Manuell", 1}, {"Automatic", 0}, {"Ручной", 1}}) {
        std::vector<std::uint8_t> wire;
        ASSERT_EQ(ParseValueText(*v, input, kHigh, wire, 0), "") << input;
        EXPECT_EQ(wire, (std::vector<std::uint8_t>{0, static_cast<std::uint8_t>(index)}));
    }
    std::vector<std::uint8_t> wire;
    // Matching is exact, so a different letter case is refused.
    EXPECT_NE(ParseValueText(*v, "manuell", kHigh, wire, 0), "");
}

TEST(ValueConversion, TextInUtf16ModeIsWrittenAsUtf16)
{
    // Three UTF-16 units fit in four registers, and the text must come back unchanged through
    // write and read.
    auto v = makeVariable({EValueType::Text, 4});
    std::vector<std::uint8_t> wire;
    const sValueCoding utf16{kLowWordFirst, kTextUtf16};
    ASSERT_EQ(ParseValueText(*v, "Ab\xD0\x96", utf16, wire, 0), "");
    EXPECT_EQ(textOfWire(*v, wire, utf16), "Ab\xD0\x96");
}

} // namespace
} // namespace qrn

// A display format with a zero byte once made a zero count as a conversion (strchr finds the
// terminator), so snprintf got a cut format; such a format falls back to the plain number.
TEST(ValueConversion, ZeroByteInAFormatIsNoConversion)
{
    EXPECT_EQ(qrn::FormatNumber(std::string("%.2\0", 4), 1.5), "1.5");
    // A complete conversion before the zero byte does not help; any zero byte in the format leads
    // to the plain number.
    EXPECT_EQ(qrn::FormatNumber(std::string("%.2f\0x", 6), 1.5), "1.5");
    EXPECT_EQ(qrn::FormatInteger(std::string("%\0", 2), 7), "7");
    // Without a zero byte, the same kind of format is applied as written.
    EXPECT_EQ(qrn::FormatNumber("%.2f", 1.5), "1.50");
}

namespace qrn {
namespace {

// Central European time with its daylight-saving rule, written out so that the test needs no
// time zone database.
class CentralEuropeanTime : public ::testing::Test {
protected:
    // The POSIX rule reads as one hour east of UTC, with summer time from the last Sunday of March
    // to the last Sunday of October at 03:00. tzset makes the local-time functions use it.
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            m_saved = tz;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    void TearDown() override
    {
        // If TZ was unset before the test, it is removed again instead of being set to an empty
        // value.
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_saved;
};

// Big-endian bytes, which is the high-word-first wire form of a two-register time.
std::vector<std::uint8_t> wireOfSeconds(std::uint32_t s)
{
    return {std::uint8_t(s >> 24), std::uint8_t(s >> 16), std::uint8_t(s >> 8), std::uint8_t(s)};
}

TEST_F(CentralEuropeanTime, AUnixtimeIsShownInLocalTimeAndKeepsItsInstantWhenWrittenBack)
{
    auto v = makeVariable({EValueType::Unixtime, 2});
    struct Case {
        std::uint32_t seconds;
        const char* shown;
    };
    for (const Case& c : {Case{1704067200, "2024-01-01 01:00:00"},   // winter: UTC+1
                          Case{1719792000, "2024-07-01 02:00:00"},   // summer: UTC+2
                          Case{1711846800, "2024-03-31 03:00:00"}}) { // the first summer-time second
        const std::string text = textOfWire(*v, wireOfSeconds(c.seconds), kHigh);
        EXPECT_EQ(text, c.shown);
        std::vector<std::uint8_t> back;
        ASSERT_EQ(ParseValueText(*v, text, kHigh, back, 0), "") << text;
        EXPECT_EQ(back, wireOfSeconds(c.seconds)) << text;
    }
}

} // namespace
} // namespace qrn
