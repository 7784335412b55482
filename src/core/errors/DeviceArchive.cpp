/*
 * Decodes the two binary archive blocks a device's web server delivers, and formats their times.
 * Small readers take little-endian integers and zero-terminated UTF-16 fields out of a byte span.
 * ParseEventArchive checks the ring header and walks the slots from oldest to newest, splitting
 * the state mark off each message. ParseParameterArchive checks its header and reads the first
 * count slots. Both return nullopt rather than partial data when the header does not match the
 * block.
 */
#include "core/errors/DeviceArchive.h"

#include "core/base/TextCodec.h"

#include <algorithm>
#include <ctime>

namespace qrn {

namespace {

std::uint16_t u16At(std::span<const std::uint8_t> b, std::size_t at)
{
    // Little-endian: bytes 01 02 give 0x0201.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::int64_t i64At(std::span<const std::uint8_t> b, std::size_t at)
{
    std::uint64_t v = 0;
    // Shifts in bytes from the highest address down, so the byte at `at` ends up lowest.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return static_cast<std::int64_t>(v);
}


bool isMark(char16_t c) { return c == u'+' || c == u'-'; }
bool isClass(char16_t c) { return c == u'A' || c == u'H' || c == u'W'; }

// 1990-01-01 and 2100-01-01, UTC.
constexpr std::int64_t kFirstPlausible = 631152000;
constexpr std::int64_t kLastPlausible = 4102444800;

} // namespace

std::u16string ReadUtf16Field(std::span<const std::uint8_t> field, std::size_t units)
{
    std::u16string text;
    // Reads no more units than the field holds; an odd last byte is ignored.
    const std::size_t available = std::min(units, field.size() / 2);
    for (std::size_t i = 0; i < available; ++i) {
        const char16_t c = static_cast<char16_t>(u16At(field, 2 * i));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}


std::pair<std::string, std::string> SplitEventMark(const std::u16string& m)
{
    const std::u16string_view text(m);
    std::size_t markLength = 0;
    // At least one character must follow the mark, so a message of just "+W" is kept whole.
    if (text.size() >= 3 && isMark(text[0]) && isClass(text[1]))
        markLength = 2;
    else if (text.size() >= 4 && isMark(text[0]) && text[1] == u' ' && isClass(text[2]))
        markLength = 3;
    if (markLength == 0)
        return {"", Utf16ToUtf8Lenient(text)};
    // The mark is written the same way for both forms: sign, blank, class letter.
    std::string mark{static_cast<char>(text[0]), ' ', static_cast<char>(text[markLength - 1])};
    return {std::move(mark), Utf16ToUtf8Lenient(text.substr(markLength))};
}

bool ArchiveTimePlausible(std::int64_t time)
{
    return time >= kFirstPlausible && time < kLastPlausible;
}

std::string ArchiveTimeText(std::int64_t time, bool isoDates)
{
    if (!ArchiveTimePlausible(time))
        return "???";
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return "???";
    char text[32];
    std::strftime(text, sizeof text, isoDates ? "%Y-%m-%d %H:%M:%S" : "%d.%m.%Y %H:%M:%S", &parts);
    return text;
}

std::optional<std::vector<sEventEntry>> ParseEventArchive(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kEventHeaderSize)
        return std::nullopt;
    const std::size_t capacity = u16At(bytes, 2);
    const std::size_t oldest = u16At(bytes, 4);
    const std::size_t newest = u16At(bytes, 6);
    // Capacity 0 fails the index tests, so the ring walk never takes a modulo by zero. For
    // example, capacity 100 needs exactly 10 + 92 * 100 = 9210 bytes.
    if (u16At(bytes, 0) != 0 || u16At(bytes, 8) != kEventEntrySize
        || bytes.size() != kEventEntrySize * capacity + kEventHeaderSize || oldest >= capacity || newest >= capacity
        || (oldest != 0 && oldest != newest + 1))
        return std::nullopt;

    std::vector<sEventEntry> entries;
    // Oldest 0 means the ring has not wrapped and holds at most newest + 1 entries; otherwise
    // every slot was written.
    entries.reserve(oldest == 0 ? newest + 1 : capacity);
    // Walks from oldest around the ring and stops after newest, e.g. capacity 4, oldest 2, newest
    // 1 visits slots 2, 3, 0, 1.
    for (std::size_t slot = oldest, walked = 0; walked < capacity; slot = (slot + 1) % capacity, ++walked) {
        const auto entry = bytes.subspan(kEventHeaderSize + slot * kEventEntrySize, kEventEntrySize);
        if (std::any_of(entry.begin(), entry.end(), [](std::uint8_t b) { return b != 0; })) {
            // The message starts after the 8-byte time and spans 42 units.
            auto [mark, text] = SplitEventMark(ReadUtf16Field(entry.subspan(8), kEventTextUnits));
            entries.push_back({i64At(entry, 0), std::move(mark), std::move(text)});
        }
        if (slot == newest)
            break;
    }
    return entries;
}

std::optional<std::vector<sParameterEntry>> ParseParameterArchive(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kParameterHeaderSize)
        return std::nullopt;
    const std::size_t capacity = u16At(bytes, 0);
    const std::size_t count = u16At(bytes, 2);
    if (u16At(bytes, 4) != kParameterEntrySize || bytes.size() != kParameterEntrySize * capacity + kParameterHeaderSize
        || count > capacity)
        return std::nullopt;

    std::vector<sParameterEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = bytes.subspan(kParameterHeaderSize + i * kParameterEntrySize, kParameterEntrySize);
        // Slot layout: time at 0, register at 8, old value at 10 and new value at 52, each value
        // 42 bytes.
        entries.push_back({i64At(entry, 0), u16At(entry, 8),
                           Utf16ToUtf8Lenient(ReadUtf16Field(entry.subspan(10, 42), kParameterTextUnits)),
                           Utf16ToUtf8Lenient(ReadUtf16Field(entry.subspan(52, 42), kParameterTextUnits))});
    }
    return entries;
}

} // namespace qrn
