/*
 * Converts between typed simulator values and the register bytes of a variable. encode writes the
 * value as little-endian memory of 2 x count bytes, clamping numbers and converting text to code
 * page 437 or UTF-16LE, then calls reorder. decode copies the wire bytes, applies the same reorder
 * and reads the memory back. reorder depends only on the type and the stored SimCoding, so a
 * coding change alters both directions together. Decoded text stops at the first zero byte or zero
 * UTF-16 unit.
 */
#include "tools/gcsim/RegisterCodec.h"

#include "core/base/TextCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace qrn::sim {

namespace {

// A master reorders only the first 20 bytes of a text in code page 437 and the first 40 bytes
// (20 UTF-16 characters) of a UTF-16 text; the rest travels as it is.
constexpr std::size_t kCodePageReorderBytes = 20;
constexpr std::size_t kUtf16ReorderBytes = 40;

// Swaps the two bytes of each register, turning little-endian memory words into high-byte-first
// wire words; an odd trailing byte stays. Example: memory {0x34, 0x12} becomes {0x12, 0x34}, the
// register 0x1234.
void swapWithinRegisters(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i + 1 < size; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

// Reversing four bytes swaps both the two registers and the bytes inside each: memory 78 56 34 12
// (0x12345678) becomes 12 34 56 78, high word first. A tail shorter than four bytes is not
// touched.
void reverseGroupsOfFour(std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i + 3 < size; i += 4)
        std::reverse(bytes + i, bytes + i + 4);
}

bool isAscii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Splits UTF-8 into code points so that one character that code page 437 lacks becomes "?"
// instead of failing the whole text. Plain ASCII, the usual device text, needs no conversion.
std::string toCodePage437(const std::string& utf8)
{
    // Plain ASCII returns unchanged; a whole-text conversion is tried before falling back to one
    // character at a time.
    if (isAscii(utf8))
        return utf8;
    if (auto whole = utf8ToCodePage(utf8, "CP437"))
        return *whole;
    std::string out;
    // Each step takes the bytes DecodeUtf8 moves i across as one character and keeps its
    // conversion only when that yields exactly one byte; anything else becomes "?".
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        DecodeUtf8(utf8, i);
        auto converted = utf8ToCodePage(std::string_view(utf8).substr(start, i - start), "CP437");
        out += converted && converted->size() == 1 ? *converted : std::string("?");
    }
    return out;
}

// The !(value > 0) test sends NaN, zero and negatives to 0; values at or above max give max; the
// rest round half away from zero, e.g. 12.5 gives 13 and 65535.4 with max 0xFFFF gives 65535.
std::uint64_t clampToUnsigned(double value, std::uint64_t max)
{
    if (!(value > 0))
        return 0;
    if (value >= static_cast<double>(max))
        return max;
    return static_cast<std::uint64_t>(std::llround(value));
}

// NaN gives 0, and the bounds are checked before llround so no out-of-range double reaches it.
// Example: -40000 with -32768..32767 gives -32768.
std::int64_t clampToSigned(double value, std::int64_t min, std::int64_t max)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(min))
        return min;
    if (value >= static_cast<double>(max))
        return max;
    return std::llround(value);
}

// Writes the low size bytes of value, least significant first; every caller passes 2, 4 or 8.
void putLittleEndian(std::uint8_t* memory, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        memory[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t getLittleEndian(const std::uint8_t* memory, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(memory[i]) << (8 * i);
    return value;
}

} // namespace

// Word types reorder one register; 32-bit and 64-bit types reorder their first 4 or 8 bytes, or
// nothing when the buffer is shorter; text reorders up to the per-mode limit. HighWordFirst
// reverses groups of four, LowWordFirst only swaps bytes inside each register.
void RegisterCodec::reorder(SimType type, std::uint8_t* bytes, std::size_t size) const
{
    const bool high = m_coding.byteOrder == ByteOrder::HighWordFirst;
    switch (type) {
    case SimType::Integer:
    case SimType::Menue:
    case SimType::Head:
        swapWithinRegisters(bytes, std::min<std::size_t>(size, 2));
        break;
    case SimType::Float:
    case SimType::Unixtime:
    case SimType::Long:
        if (size >= 4) {
            if (high)
                reverseGroupsOfFour(bytes, 4);
            else
                swapWithinRegisters(bytes, 4);
        }
        break;
    case SimType::Double:
        if (size >= 8) {
            if (high)
                reverseGroupsOfFour(bytes, 8);
            else
                swapWithinRegisters(bytes, 8);
        }
        break;
    case SimType::Text:
    case SimType::Code: {
        // Example: a 30-register Text variable in code page 437 mode has 60 bytes, of which only
        // the first 20 are reordered.
        const std::size_t limit =
            m_coding.textMode == TextMode::Utf16 ? kUtf16ReorderBytes : kCodePageReorderBytes;
        const std::size_t n = std::min(size, limit);
        if (high)
            reverseGroupsOfFour(bytes, n);
        else
            swapWithinRegisters(bytes, n);
        break;
    }
    }
}

std::vector<std::uint8_t> RegisterCodec::encode(const SimVariable& variable, const SimValue& value) const
{
    // The buffer starts zero-filled, so unused bytes and short texts end in zeros; a count of 0
    // returns an empty buffer without reordering.
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(variable.count) * 2, 0);
    if (memory.empty())
        return memory;
    const double x = value.number;
    switch (variable.type) {
    case SimType::Integer:
    case SimType::Menue:
    case SimType::Head: {
        // Menue and Head are always unsigned; Integer is signed unless isUnsigned. A signed -1
        // becomes the word 0xFFFF through the uint16 cast.
        const bool isUnsignedWord = variable.type != SimType::Integer || variable.isUnsigned;
        const std::uint64_t word = isUnsignedWord
            ? clampToUnsigned(x, 0xFFFF)
            : static_cast<std::uint16_t>(clampToSigned(x, -32768, 32767));
        putLittleEndian(memory.data(), word, std::min<std::size_t>(memory.size(), 2));
        break;
    }
    case SimType::Float:
        // Stores the IEEE single-precision bits of x narrowed to float; a variable shorter than
        // two registers stays zero.
        if (memory.size() >= 4)
            putLittleEndian(memory.data(), std::bit_cast<std::uint32_t>(static_cast<float>(x)), 4);
        break;
    case SimType::Double:
        if (memory.size() >= 8)
            putLittleEndian(memory.data(), std::bit_cast<std::uint64_t>(x), 8);
        break;
    case SimType::Long:
        // Clamps to the int32 range and stores its two's complement bits, e.g. -2 becomes
        // 0xFFFFFFFE.
        if (memory.size() >= 4) {
            const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(clampToSigned(
                x, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
            putLittleEndian(memory.data(), v, 4);
        }
        break;
    case SimType::Unixtime:
        // Unixtime is unsigned 32-bit seconds, so a negative time encodes as 0.
        if (memory.size() >= 4)
            putLittleEndian(memory.data(), clampToUnsigned(x, 0xFFFFFFFFu), 4);
        break;
    case SimType::Text:
    case SimType::Code:
        if (m_coding.textMode == TextMode::Utf16) {
            std::string units;
            // ASCII is widened by appending a zero high byte to each character, which already is
            // UTF-16LE; a failed conversion leaves the text empty.
            if (isAscii(value.text)) {
                for (char c : value.text)
                    units += {c, '\0'};
            } else {
                units = utf8ToCodePage(value.text, "UTF-16LE").value_or(std::string());
            }
            // Only whole UTF-16 units are copied (the size is rounded down to even), and a text
            // longer than the variable is cut at its byte capacity.
            std::memcpy(memory.data(), units.data(), std::min(units.size() & ~std::size_t{1}, memory.size()));
        } else {
            auto bytes = toCodePage437(value.text);
            std::memcpy(memory.data(), bytes.data(), std::min(bytes.size(), memory.size()));
        }
        break;
    }
    // Reordering comes last, so a master that reorders the received bytes gets back exactly the
    // memory image built above.
    reorder(variable.type, memory.data(), memory.size());
    return memory;
}

bool RegisterCodec::decode(const SimVariable& variable, const std::uint8_t* wire, SimValue& value) const
{
    // Copies 2 x count bytes, so wire must hold at least that many; only the copy is reordered and
    // value is reset before the type fills it.
    std::vector<std::uint8_t> memory(wire, wire + static_cast<std::size_t>(variable.count) * 2);
    reorder(variable.type, memory.data(), memory.size());
    value = SimValue{};
    const std::size_t size = memory.size();
    switch (variable.type) {
    case SimType::Integer:
    case SimType::Menue:
    case SimType::Head: {
        // A variable too short for its type leaves value at zero and still reports success.
        if (size < 2)
            return true;
        const auto word = static_cast<std::uint16_t>(getLittleEndian(memory.data(), 2));
        // Example: the word 0xFFFE reads as -2 for a signed Integer and as 65534 otherwise.
        value.number = variable.type == SimType::Integer && !variable.isUnsigned
            ? static_cast<double>(static_cast<std::int16_t>(word))
            : static_cast<double>(word);
        return true;
    }
    case SimType::Float:
        if (size >= 4)
            value.number = std::bit_cast<float>(static_cast<std::uint32_t>(getLittleEndian(memory.data(), 4)));
        return true;
    case SimType::Double:
        if (size >= 8)
            value.number = std::bit_cast<double>(getLittleEndian(memory.data(), 8));
        return true;
    case SimType::Long:
        if (size >= 4)
            value.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLittleEndian(memory.data(), 4)));
        return true;
    case SimType::Unixtime:
        if (size >= 4)
            value.number = static_cast<double>(getLittleEndian(memory.data(), 4));
        return true;
    case SimType::Text:
    case SimType::Code: {
        std::optional<std::string> text;
        if (m_coding.textMode == TextMode::Utf16) {
            std::size_t units = 0;
            // Counts UTF-16 units up to the first zero unit or the end of the buffer, so the text
            // ends at its terminator.
            while (2 * units + 1 < size && (memory[2 * units] || memory[2 * units + 1]))
                ++units;
            text = convertText(std::string_view(reinterpret_cast<const char*>(memory.data()), 2 * units),
                               "UTF-16LE", "UTF-8");
        } else {
            std::size_t length = 0;
            while (length < size && memory[length])
                ++length;
            const std::string_view bytes(reinterpret_cast<const char*>(memory.data()), length);
            // ASCII bytes pass through as they are; other bytes go through the code page
            // conversion, whose failure makes decode return false.
            text = isAscii(bytes) ? std::optional<std::string>(bytes) : codePageToUtf8(bytes, "CP437");
        }
        if (!text)
            return false;
        value.text = *text;
        return true;
    }
    }
    // Reached only for a type no case handles; value then stays reset.
    return true;
}

} // namespace qrn::sim
