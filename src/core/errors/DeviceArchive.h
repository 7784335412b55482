#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// The two archives a device keeps of its own, as its web server hands them out: little-endian
// binary blocks, times as 64-bit signed seconds since 1970 (UTC), texts as UTF-16 in fixed
// fields (zero-terminated when shorter than the field).
//
// Event archive, a ring: header (reserved 0, capacity, oldest, newest, entry size 92; 16 bits
// each), then `capacity` slots of time + 42 UTF-16 units of message.
// Parameter archive, a list: header (capacity, count, entry size 94), then `capacity` slots of
// time + 16-bit register + old and new value of 21 UTF-16 units each; the first `count` hold data.
inline constexpr std::size_t kEventHeaderSize = 10;
inline constexpr std::size_t kEventEntrySize = 92;
inline constexpr std::size_t kEventTextUnits = 42;
inline constexpr std::size_t kParameterHeaderSize = 6;
inline constexpr std::size_t kParameterEntrySize = 94;
inline constexpr std::size_t kParameterTextUnits = 21;

// One event: its time, the state mark split off the message (SplitEventMark) and the rest.
struct sEventEntry {
    std::int64_t time = 0;
    std::string mark;
    std::string text;
    bool operator==(const sEventEntry&) const = default;
};

struct sParameterEntry {
    std::int64_t time = 0;
    std::uint16_t registerNo = 0;
    std::string oldValue;
    std::string newValue;
    bool operator==(const sParameterEntry&) const = default;
};

// The events from oldest to newest; nullopt when the block is not a valid event archive (wrong
// sizes, reserved word not 0, indexes outside the ring, or oldest neither 0 nor newest + 1). A
// slot that was never written (all bytes zero) gives no entry, so an empty ring lists nothing.
std::optional<std::vector<sEventEntry>> ParseEventArchive(std::span<const std::uint8_t> bytes);

// The valid parameter changes in their order; nullopt when the block is not a valid parameter
// archive (wrong sizes or count above capacity).
std::optional<std::vector<sParameterEntry>> ParseParameterArchive(std::span<const std::uint8_t> bytes);

// A message may begin with a state mark: "+" (came) or "-" (went), an optional blank and the
// class letter A, H or W. Returns {mark, rest}: "+W text" gives {"+ W", " text"}, "- A text"
// gives {"- A", " text"}, a message without a mark {"", message}.
std::pair<std::string, std::string> SplitEventMark(const std::u16string& message);

// The time as the log shows it, in UTC: "%Y-%m-%d %H:%M:%S", or "%d.%m.%Y %H:%M:%S" when
// `isoDates` is false. A time outside 1990..2099 (an unset or broken device clock) gives "???".
std::string ArchiveTimeText(std::int64_t time, bool isoDates = true);
bool ArchiveTimePlausible(std::int64_t time);

// A fixed UTF-16LE text field: up to `units` code units, ending at the first zero unit.
std::u16string ReadUtf16Field(std::span<const std::uint8_t> field, std::size_t units);

} // namespace qrn
