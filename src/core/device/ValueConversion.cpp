/*
 * Converts between a device's register bytes and values. ConvertRegisters reorders a block in
 * place between wire order and little-endian memory order, the ConvertedAs functions read numbers
 * from memory order, FormatConverted and NumberAsText turn them into display text, and
 * ParseValueText turns a user's text back into wire bytes. A variable's display format passes
 * through splitFormat, which accepts exactly one printf conversion so that formatWith can supply
 * an argument of the matching type. Texts go through code page 437 or UTF-16, depending on the
 * coding's text mode. No state is kept between calls; the output depends on the C locale's decimal
 * point and the local time zone.
 */
#include "core/device/ValueConversion.h"

#include "core/base/TextCodec.h"
#include "core/base/TextParsing.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace qrn {

namespace {

// Identification tells the master how long texts are coded: 8-bit texts have their first 20
// bytes reordered, UTF-16 texts their first 40 (20 characters); the rest travels as it is.
constexpr std::size_t kCodePageReorderBytes = 20;
constexpr std::size_t kUtf16ReorderBytes = 40;
// The longest UTF-16 text decoded, in 16-bit units; utf8OfUtf16 stops there even when the block is
// longer.
constexpr std::size_t kMaxUtf16Characters = 20;

// Swaps the two bytes of each 16-bit register: [A B C D] becomes [B A D C], and an odd last byte
// stays where it is.
void swapWithinRegisters(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i + 1 < size; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

// Reverses each whole group of four bytes: [A B C D E F G H] becomes [D C B A H G F E], and a
// remainder of fewer than four bytes stays as it is.
void reverseGroupsOfFour(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i + 3 < size; i += 4)
        std::reverse(bytes + i, bytes + i + 4);
}

// memory[0] is the least significant byte, and size is at most 8; for example, bytes 34 12 read as
// 0x1234.
std::uint64_t getLittleEndian(const std::uint8_t* memory, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(memory[i]) << (8 * i);
    return value;
}

// Writes the low `size` bytes of `value` and drops the higher ones, so a negative value keeps its
// two's-complement pattern; for example, -1 with size 2 gives FF FF.
void putLittleEndian(std::uint8_t* memory, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        memory[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A display format split around its one conversion.
struct sFormatParts {
    std::string prefix;     // literal text before the conversion ("%%" kept as it is)
    std::string flags;      // flags, width and precision of the conversion
    char conversion = 0;    // d i o u x X e E f F g G a A
    std::string suffix;
};

// strchr finds the terminating zero too: a zero byte is never a conversion.
bool isIntegerConversion(char c) { return c != '\0' && std::strchr("diouxX", c) != nullptr; }
bool isFloatConversion(char c) { return c != '\0' && std::strchr("eEfFgGaA", c) != nullptr; }

// Example: "P=%8.3f bar" gives prefix "P=", flags "8.3", conversion 'f' and suffix " bar". Returns
// false when there is no conversion, more than one, or an unknown conversion letter, and the
// callers then fall back to a plain format.
bool splitFormat(const std::string& format, sFormatParts& parts)
{
    // The format goes to snprintf as a C string: a zero byte would cut it short.
    if (format.find('\0') != std::string::npos)
        return false;
    std::size_t i = 0;
    bool found = false;
    std::string* literal = &parts.prefix;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            *literal += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            *literal += "%%";
            i += 2;
            continue;
        }
        if (found)
            return false; // a second conversion would read an argument that is not there
        ++i;
        std::size_t start = i;
        // Width and precision are limited to two digits each, so a field is at most 99 characters
        // wide.
        while (i < format.size() && std::strchr("-+ #0'", format[i]) && format[i] != '\0')
            ++i;
        std::size_t digits = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            ++i, ++digits;
        if (digits > 2)
            return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            digits = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                ++i, ++digits;
            if (digits > 2)
                return false;
        }
        parts.flags = format.substr(start, i - start);
        // Length modifiers are skipped and not kept, because formatWith adds "ll" itself so that
        // its argument always matches.
        while (i < format.size() && std::strchr("hlLqjzt", format[i]) && format[i] != '\0')
            ++i;
        if (i >= format.size())
            return false;
        parts.conversion = format[i++];
        if (!isIntegerConversion(parts.conversion) && !isFloatConversion(parts.conversion))
            return false;
        found = true;
        // From here on, literal text goes to the suffix, which keeps "%%" as well.
        literal = &parts.suffix;
    }
    return found;
}

// Output longer than 255 characters is cut to the buffer, and an snprintf error gives an empty
// text.
std::string printOne(const std::string& conversion, auto argument)
{
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), argument);
    if (n < 0)
        return {};
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Float conversions get a double, with an integer converted to double. Integer conversions get a
// 64-bit value: a double is truncated toward zero and clamped to ±9.2e18, inside the int64 range.
// A non-finite double under an integer conversion prints as "%g" would, for example "nan".
std::string formatWith(const sFormatParts& parts, double number, std::int64_t integer, bool isInteger)
{
    if (isFloatConversion(parts.conversion)) {
        const std::string conversion = parts.prefix + "%" + parts.flags + parts.conversion + parts.suffix;
        return printOne(conversion, isInteger ? static_cast<double>(integer) : number);
    }
    std::int64_t value = integer;
    if (!isInteger) {
        if (!std::isfinite(number))
            return printOne("%g", number);
        value = static_cast<std::int64_t>(std::clamp(std::trunc(number), -9.2e18, 9.2e18));
    }
    const bool unsignedConversion = parts.conversion != 'd' && parts.conversion != 'i';
    const std::string conversion = parts.prefix + "%" + parts.flags + "ll" + parts.conversion + parts.suffix;
    // Example: -1 with %X prints FFFFFFFF, while a value below INT32_MIN keeps its 64-bit pattern.
    if (unsignedConversion) {
        // A negative number shows as its 32-bit pattern, as a C int handed to %X would.
        const unsigned long long bits = value < 0 && value >= INT32_MIN
            ? static_cast<unsigned long long>(static_cast<std::uint32_t>(value))
            : static_cast<unsigned long long>(value);
        return printOne(conversion, bits);
    }
    return printOne(conversion, static_cast<long long>(value));
}

// Replaces each occurrence of the first character of the C locale's decimal point with ',' or '.'.
// For example, under a locale that uses ',', decimalComma false turns "3,5" into "3.5".
void replaceDecimalPoint(std::string& text, bool decimalComma)
{
    const lconv* conv = std::localeconv();
    const char point = conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
    for (char& c : text)
        if (c == point)
            c = decimalComma ? ',' : '.';
}

std::string utf8OfCodePage437(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    return codePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length), "CP437")
        .value_or(std::string("????"));
}

// Counts 16-bit units up to the first all-zero unit, at most size/2 and at most 20; an odd last
// byte is ignored.
std::string utf8OfUtf16(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t units = 0;
    const std::size_t maxUnits = std::min(size / 2, kMaxUtf16Characters);
    while (units < maxUnits && (bytes[2 * units] != 0 || bytes[2 * units + 1] != 0))
        ++units;
    return convertText(std::string_view(reinterpret_cast<const char*>(bytes), units * 2), "UTF-16LE", "UTF-8")
        .value_or(std::string("????"));
}

// One number that takes the whole text: an optional sign, for hexadecimal an optional "0x".
bool parseWholeInteger(std::string_view text, bool hexadecimal, long long& value)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // "0x" is dropped only when digits follow it, so "0x" alone fails the whole-text check below.
    if (hexadecimal && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // A second sign, as in "--5" or "-+5", is refused here.
    if (text.empty() || text[0] == '+' || text[0] == '-')
        return false;
    unsigned long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, hexadecimal ? 16 : 10);
    // The whole text must be digits of the base. Magnitudes above 2^40 are refused, which keeps
    // the negation inside long long, and the caller checks the type's own range. For example,
    // "-0x1F" read as hexadecimal gives -31.
    if (error != std::errc() || end != text.data() + text.size() || magnitude > (1ULL << 40))
        return false;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

// "D.M.Y h:m:s" or "Y-M-D h:m:s", exactly six numbers and nothing after them.
bool parseDate(std::string_view text, std::tm& tm)
{
    // sscanf needs a zero-terminated string, which a string_view does not promise.
    const std::string copy(text);
    int a = 0, b = 0, c = 0, hour = 0, minute = 0, second = 0, used = -1;
    tm = {};
    // %n records how many characters were consumed, and that count must equal the length, so
    // trailing text fails. %d and the space in the pattern accept extra blanks. `used` is reset
    // before the second pattern, because the first attempt may have set it.
    if (std::sscanf(copy.c_str(), "%d.%d.%d %d:%d:%d%n", &a, &b, &c, &hour, &minute, &second, &used) == 6
        && used == static_cast<int>(copy.size())) {
        tm.tm_mday = a, tm.tm_mon = b - 1, tm.tm_year = c - 1900;
    } else if (used = -1; std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d%n", &a, &b, &c, &hour, &minute, &second, &used) == 6
               && used == static_cast<int>(copy.size())) {
        tm.tm_year = a - 1900, tm.tm_mon = b - 1, tm.tm_mday = c;
    } else {
        return false;
    }
    // The day is checked only against 31 here; ParseValueText refuses days such as 31.2. after
    // mktime. The last two terms of the check keep the year non-negative in either order.
    tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second;
    // Fields out of their ranges are refused rather than rolled over into another date.
    return tm.tm_mon >= 0 && tm.tm_mon <= 11 && tm.tm_mday >= 1 && tm.tm_mday <= 31 && hour >= 0 && hour <= 23
        && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && c >= 0 && a >= 0;
}

std::string localTimeText(std::time_t time, const char* format)
{
    std::tm tm{};
    if (!localtime_r(&time, &tm))
        return "???";
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

} // namespace

// Reorders in place between wire order and memory order. Swapping and reversing are each their own
// inverse, so the same call turns wire bytes into memory order when reading and memory bytes into
// wire order for writes.
void ConvertRegisters(EValueType type, std::uint8_t* bytes, std::size_t size, const sValueCoding& coding)
{
    const bool high = coding.byteOrder == kHighWordFirst;
    switch (type) {
    case EValueType::Integer:
    case EValueType::Menue:
    case EValueType::Head:
        // For 16-bit types only the first register is swapped, even in a longer block.
        swapWithinRegisters(bytes, std::min<std::size_t>(size, 2));
        break;
    case EValueType::Float:
    case EValueType::Unixtime:
    case EValueType::Long:
        // Example: wire bytes 12 34 56 78. High word first reverses them to 78 56 34 12, which
        // reads as 0x12345678; low word first swaps them to 34 12 78 56, which reads as
        // 0x56781234. A block shorter than the type is left alone.
        if (size >= 4)
            high ? reverseGroupsOfFour(bytes, 4) : swapWithinRegisters(bytes, 4);
        break;
    case EValueType::Double:
        if (size >= 8)
            high ? reverseGroupsOfFour(bytes, 8) : swapWithinRegisters(bytes, 8);
        break;
    case EValueType::Text:
    // Only the leading bytes of a text are reordered. An unknown text mode is treated like code
    // page 437, and any other mode reorders nothing.
    case EValueType::Code: {
        std::size_t limit = 0;
        if (coding.textMode == kTextCodePage437 || coding.textMode == kTextModeUnknown)
            limit = kCodePageReorderBytes;
        else if (coding.textMode == kTextUtf16)
            limit = kUtf16ReorderBytes;
        const std::size_t n = std::min(size, limit);
        high ? reverseGroupsOfFour(bytes, n) : swapWithinRegisters(bytes, n);
        break;
    }
    }
}

// Example: "%.2f" with 3.14159 gives "3.14", and "%d" with 2.7 gives "2"; a format that
// splitFormat refuses falls back to "%g".
std::string FormatNumber(const std::string& format, double value)
{
    sFormatParts parts;
    if (!splitFormat(format, parts))
        return printOne("%g", value);
    return formatWith(parts, value, 0, false);
}

// Example: "%.1f" with 5 gives "5.0", and "%04X" with 255 gives "00FF".
std::string FormatInteger(const std::string& format, std::int64_t value)
{
    sFormatParts parts;
    if (!splitFormat(format, parts))
        return printOne("%lld", static_cast<long long>(value));
    return formatWith(parts, 0, value, true);
}

std::string OptionText(const CDeviceValue& variant, int index, int language)
{
    const int lang = (language >= 0 && language <= 2) ? language : 0;
    const auto& options = variant.options[static_cast<std::size_t>(lang)];
    if (index >= 0 && static_cast<std::size_t>(index) < options.size())
        return options[static_cast<std::size_t>(index)];
    return "??" + std::to_string(index);
}

// Reads memory-order bytes as ConvertRegisters leaves them. Integer words are signed unless
// isUnsigned (0xFFFF gives -1 or 65535), menu indexes are always unsigned, and Long and Unixtime
// are signed 32-bit. Head, Text and Code have no number.
bool ConvertedAsNumber(const CDeviceValue& variant, const std::uint8_t* memory, std::size_t size, double& value)
{
    switch (variant.type) {
    case EValueType::Float:
        if (size < 4)
            return false;
        value = std::bit_cast<float>(static_cast<std::uint32_t>(getLittleEndian(memory, 4)));
        return true;
    case EValueType::Double:
        if (size < 8)
            return false;
        value = std::bit_cast<double>(getLittleEndian(memory, 8));
        return true;
    case EValueType::Integer:
    case EValueType::Menue: {
        if (size < 2)
            return false;
        const auto word = static_cast<std::uint16_t>(getLittleEndian(memory, 2));
        value = variant.type == EValueType::Integer && !variant.isUnsigned ? static_cast<std::int16_t>(word) : word;
        return true;
    }
    case EValueType::Unixtime:
    case EValueType::Long:
        if (size < 4)
            return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLittleEndian(memory, 4)));
        return true;
    default:
        return false;
    }
}

// Unlike ConvertedAsNumber, this always zero-extends 16-bit words, Head included, so 0xFFFF gives
// 65535 even for a signed Integer. Floats are clamped to the int32 range and truncated toward
// zero: 3.9 gives 3 and 1e12 gives 2147483647, while NaN and infinities fail.
bool ConvertedAsInteger(const CDeviceValue& variant, const std::uint8_t* memory, std::size_t size, std::int32_t& value)
{
    switch (variant.type) {
    case EValueType::Float:
    case EValueType::Double: {
        double number = 0;
        if (!ConvertedAsNumber(variant, memory, size, number) || !std::isfinite(number))
            return false;
        value = static_cast<std::int32_t>(std::clamp(number, -2147483648.0, 2147483647.0));
        return true;
    }
    case EValueType::Integer:
    case EValueType::Menue:
    case EValueType::Head:
        if (size < 2)
            return false;
        value = static_cast<std::uint16_t>(getLittleEndian(memory, 2));
        return true;
    case EValueType::Unixtime:
    case EValueType::Long:
        if (size < 4)
            return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLittleEndian(memory, 4)));
        return true;
    default:
        return false;
    }
}

std::string FormatConverted(const CDeviceValue& variant, const std::uint8_t* memory, std::size_t size,
                            const sValueCoding& coding, const sValueTextOptions& options)
{
    double number = 0;
    switch (variant.type) {
    case EValueType::Float:
    case EValueType::Double: {
        if (!ConvertedAsNumber(variant, memory, size, number))
            return "???";
        std::string text = FormatNumber(variant.format, number);
        // Only file output has its decimal point replaced; screen text keeps the locale's.
        if (options.forFile)
            replaceDecimalPoint(text, options.decimalComma);
        return text;
    }
    case EValueType::Integer:
    case EValueType::Long:
        if (!ConvertedAsNumber(variant, memory, size, number))
            return "???";
        // The value passes through a double, which is exact for every 16- and 32-bit value.
        return FormatInteger(variant.format, static_cast<std::int64_t>(number));
    case EValueType::Menue:
        if (size < 2)
            return "???";
        // The raw word is the option index, read unsigned.
        return OptionText(variant, static_cast<int>(getLittleEndian(memory, 2)), options.language);
    case EValueType::Unixtime: {
        if (!ConvertedAsNumber(variant, memory, size, number))
            return "???";
        // Local time, as typed dates are read and as the recordings stamp their lines, so a
        // value read and written back keeps its instant.
        return localTimeText(static_cast<std::time_t>(number), "%Y-%m-%d %H:%M:%S");
    }
    case EValueType::Text:
    case EValueType::Code:
        // Without a known text mode the text cannot be decoded.
        if (coding.textMode == kTextCodePage437)
            return utf8OfCodePage437(memory, size);
        if (coding.textMode == kTextUtf16)
            return utf8OfUtf16(memory, size);
        return "????";
    case EValueType::Head:
        return {};
    }
    return {};
}

std::string NumberAsText(const CDeviceValue& variant, double number, const sNumberTextOptions& options)
{
    auto quoted = [](std::string text) { return "\"" + text + "\""; };
    const bool quoteOthers = options.quote && options.minitab;
    // Stored samples of whole numbers may carry a rounding error; the nudge keeps 2.9999999 at 3.
    auto whole = [](double x) { return std::trunc(x > 0 ? x + 0.001 : x < 0 ? x - 0.001 : x); };
    switch (variant.type) {
    case EValueType::Float:
    case EValueType::Double:
        return FormatNumber(variant.format, number);
    case EValueType::Integer:
    case EValueType::Long: {
        if (!std::isfinite(number))
            return "???";
        const double w = std::clamp(whole(number), -9.2e18, 9.2e18);
        std::string text = FormatInteger(variant.format, static_cast<std::int64_t>(w));
        return quoteOthers && variant.isHexadecimal ? quoted(text) : text;
    }
    case EValueType::Menue: {
        const double w = std::isfinite(number) ? std::clamp(whole(number), -1e9, 1e9) : -1;
        std::string text = OptionText(variant, static_cast<int>(w), options.language);
        return quoteOthers ? quoted(text) : text;
    }
    case EValueType::Unixtime: {
        std::string text = std::isfinite(number) && std::fabs(number) < 1e15
            ? localTimeText(static_cast<std::time_t>(number), options.isoDate ? "%Y-%m-%d %H:%M:%S" : "%x %X")
            : std::string("???");
        return quoteOthers ? quoted(text) : text;
    }
    default:
        return quoteOthers ? quoted("???") : "???";
    }
}

// Tries the whole text first. If that fails, it converts one UTF-8 character at a time, and any
// character that does not become exactly one byte turns into "?". The loop relies on DecodeUtf8
// moving i past the character.
std::string ToCodePage437(std::string_view utf8)
{
    if (auto whole = utf8ToCodePage(utf8, "CP437"))
        return *whole;
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        DecodeUtf8(utf8, i);
        auto converted = utf8ToCodePage(utf8.substr(start, i - start), "CP437");
        out += converted && converted->size() == 1 ? *converted : std::string("?");
    }
    return out;
}

std::string ParseValueText(const CDeviceValue& variant, std::string_view input, const sValueCoding& coding,
                           std::vector<std::uint8_t>& wire, std::time_t now)
{
    // Leading and trailing white space is ignored. The buffer is zero-filled at two bytes per
    // register, so any bytes a value does not fill are sent as zero. On any error the returned
    // text says why, and `wire` is left unchanged.
    const std::string_view text = TrimWhiteSpace(input);
    const std::size_t size = static_cast<std::size_t>(std::max(variant.registerCount, 0)) * 2;
    std::vector<std::uint8_t> memory(size, 0);
    auto needs = [&](std::size_t bytes) { return size >= bytes; };
    const std::string tooShort = "the variable has too few registers for its type";

    switch (variant.type) {
    case EValueType::Float:
    case EValueType::Double: {
        const std::optional<double> parsed = ParseWholeDecimal(text);
        if (!parsed)
            return "\"" + std::string(text) + "\" is not a number";
        const double value = *parsed;
        if (!std::isfinite(value))
            return "the value must be a finite number";
        if (variant.type == EValueType::Float) {
            // Checked before narrowing, because a larger double would become infinity as a float;
            // smaller values are rounded to float precision.
            if (std::fabs(value) > FLT_MAX)
                return "the value is too large for a 32-bit floating point number";
            if (!needs(4))
                return tooShort;
            putLittleEndian(memory.data(), std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4);
        } else {
            if (!needs(8))
                return tooShort;
            putLittleEndian(memory.data(), std::bit_cast<std::uint64_t>(value), 8);
        }
        break;
    }
    case EValueType::Integer:
    case EValueType::Long: {
        long long value = 0;
        if (!parseWholeInteger(text, variant.isHexadecimal, value))
            return "\"" + std::string(text) + "\" is not " + (variant.isHexadecimal ? "a hexadecimal" : "a whole") + " number";
        long long low = 0, high = 0;
        // Example: "70000" for a signed Integer fails with "between -32768 and 32767", while "-1"
        // is allowed and stored as FF FF.
        if (variant.type == EValueType::Integer)
            variant.isUnsigned ? (low = 0, high = 65535) : (low = -32768, high = 32767);
        else
            variant.isUnsigned ? (low = 0, high = UINT32_MAX) : (low = INT32_MIN, high = INT32_MAX);
        if (value < low || value > high)
            return "the value must lie between " + std::to_string(low) + " and " + std::to_string(high);
        const std::size_t bytes = variant.type == EValueType::Integer ? 2 : 4;
        if (!needs(bytes))
            return tooShort;
        putLittleEndian(memory.data(), static_cast<std::uint64_t>(value), bytes);
        break;
    }
    case EValueType::Menue: {
        int index = -1;
        // Each language's list is searched in turn and the first exact match wins; its position in
        // that list is the index written.
        for (const auto& options : variant.options) {
            auto it = std::find(options.begin(), options.end(), text);
            if (it != options.end()) {
                index = static_cast<int>(it - options.begin());
                break;
            }
        }
        if (index < 0)
            return "\"" + std::string(text) + "\" is none of the options";
        if (!needs(2))
            return tooShort;
        putLittleEndian(memory.data(), static_cast<std::uint64_t>(index), 2);
        break;
    }
    case EValueType::Unixtime: {
        long long seconds = 0;
        if (text == "@") {
            seconds = static_cast<long long>(now);
        } else {
            std::tm tm{};
            if (!parseDate(text, tm))
                return "a date is written as D.M.Y h:m:s or Y-M-D h:m:s (or @ for now)";
            const std::tm wanted = tm;
            // A tm_isdst of -1 lets mktime decide daylight saving for the date itself.
            tm.tm_isdst = -1;
            const std::time_t t = std::mktime(&tm);
            // mktime moves 31.2. into March; such a date does not exist and is refused.
            if (t == static_cast<std::time_t>(-1) || tm.tm_mday != wanted.tm_mday || tm.tm_mon != wanted.tm_mon)
                return "the date cannot be converted";
            seconds = static_cast<long long>(t);
        }
        // The result must fit the register as a non-negative signed 32-bit value.
        if (seconds < 0 || seconds > INT32_MAX)
            return "the date lies outside 1970 to 2038";
        if (!needs(4))
            return tooShort;
        putLittleEndian(memory.data(), static_cast<std::uint64_t>(seconds), 4);
        break;
    }
    case EValueType::Text:
    case EValueType::Code: {
        std::string bytes;
        if (coding.textMode == kTextUtf16) {
            // A device that codes its texts in UTF-16 would show 8-bit bytes as garbage.
            auto units = convertText(text, "UTF-8", "UTF-16LE");
            if (!units)
                return "the text cannot be coded for the device";
            bytes = std::move(*units);
            // Cut to the block and to an even byte count, so no half unit is sent; for example, 7
            // units (14 bytes) into a 10-byte block keep 5 units. Code-page text is cut only by
            // the copy below.
            bytes.resize(std::min(bytes.size(), size) & ~std::size_t{1});
        } else {
            bytes = ToCodePage437(text);
        }
        if (!bytes.empty() && size > 0)
            std::memcpy(memory.data(), bytes.data(), std::min(bytes.size(), size));
        break;
    }
    case EValueType::Head:
        return "a heading has no value to write";
    }
    // Memory-order bytes are turned into wire order last, so `wire` goes to the master as it is.
    ConvertRegisters(variant.type, memory.data(), memory.size(), coding);
    wire = std::move(memory);
    return {};
}

} // namespace qrn
