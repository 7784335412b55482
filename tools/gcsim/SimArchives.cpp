/*
 * Keeps the event ring and the parameter-change list in memory and serialises each into a
 * fixed-size little-endian image: a header of 16-bit fields followed by room for every entry,
 * unused entries left zero. addEvent overwrites the oldest slot once the ring is full, and
 * addParameterChange drops the oldest change at capacity. Times are written as 64-bit values and
 * texts as UTF-16LE fields cut to a fixed number of units.
 */
#include "tools/gcsim/SimArchives.h"

namespace qrn::sim {

namespace {

// Writes the low 16 bits of v, low byte first; at + 1 must lie inside b.
void putU16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void putI64(std::vector<std::uint8_t>& b, std::size_t at, std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < 8; ++i)
        b[at + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

// UTF-8 into a UTF-16LE field of `units` units; a longer text is cut (never inside a pair).
void putText(std::vector<std::uint8_t>& b, std::size_t at, const std::string& utf8, std::size_t units)
{
    // The sequence length comes from the lead byte alone; a lead byte whose sequence would run
    // past the end of the text is written as its own value.
    std::size_t unit = 0;
    for (std::size_t i = 0; i < utf8.size() && unit < units;) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t length = 1;
        if (c >= 0xF0 && i + 3 < utf8.size())
            cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) | (utf8[i + 3] & 0x3Fu), length = 4;
        else if (c >= 0xE0 && i + 2 < utf8.size())
            cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu), length = 3;
        else if (c >= 0xC0 && i + 1 < utf8.size())
            cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu), length = 2;
        i += length;
        // Code points from 0x10000 take a surrogate pair, e.g. U+1F600 gives 0xD83D then 0xDE00; a
        // pair that would not fit ends the field rather than leaving half of it.
        if (cp >= 0x10000) {
            if (unit + 2 > units)
                break;
            cp -= 0x10000;
            putU16(b, at + 2 * unit++, 0xD800 + (cp >> 10));
            putU16(b, at + 2 * unit++, 0xDC00 + (cp & 0x3FF));
        } else {
            putU16(b, at + 2 * unit++, cp);
        }
    }
}

// An event entry is 8 time bytes plus 42 text units (92 bytes); a parameter entry is 8 time bytes,
// a 2-byte register and two 21-unit fields at offsets 10 and 52 (94 bytes).
constexpr std::size_t kEventHeader = 10;
constexpr std::size_t kEventEntry = 92;
constexpr std::size_t kParameterHeader = 6;
constexpr std::size_t kParameterEntry = 94;

} // namespace

void SimArchives::addEvent(std::int64_t time, const std::string& text)
{
    // m_next wraps at the capacity, so the 101st event overwrites slot 0; m_eventsWritten keeps
    // counting so a full ring can be told from a fresh one.
    m_slots[m_next] = {time, text};
    m_next = (m_next + 1) % kEventCapacity;
    ++m_eventsWritten;
}

void SimArchives::addParameterChange(std::int64_t time, int reg, const std::string& oldValue,
                                     const std::string& newValue)
{
    if (m_parameters.size() == kParameterCapacity)
        m_parameters.pop_front();
    m_parameters.push_back({time, reg, oldValue, newValue});
}

std::vector<std::uint8_t> SimArchives::eventArchive() const
{
    std::vector<std::uint8_t> b(kEventHeader + kEventEntry * kEventCapacity, 0);
    // A ring that has not wrapped starts at slot 0; a full one at the slot written next.
    const std::size_t newest = m_eventsWritten == 0 ? 0 : (m_next + kEventCapacity - 1) % kEventCapacity;
    const std::size_t oldest = m_eventsWritten < kEventCapacity ? 0 : m_next;
    putU16(b, 2, kEventCapacity);
    putU16(b, 4, static_cast<unsigned>(oldest));
    putU16(b, 6, static_cast<unsigned>(newest));
    putU16(b, 8, kEventEntry);
    // Entries are laid out in slot order, not oldest first; the header's oldest and newest indices
    // tell a reader where the ring starts and ends.
    for (std::size_t i = 0; i < eventCount(); ++i) {
        const std::size_t at = kEventHeader + kEventEntry * i;
        putI64(b, at, m_slots[i].time);
        putText(b, at + 8, m_slots[i].text, 42);
    }
    return b;
}

std::vector<std::uint8_t> SimArchives::parameterArchive() const
{
    std::vector<std::uint8_t> b(kParameterHeader + kParameterEntry * kParameterCapacity, 0);
    // Entries follow oldest first, because the deque drops from its front and appends at its back.
    putU16(b, 0, kParameterCapacity);
    putU16(b, 2, static_cast<unsigned>(m_parameters.size()));
    putU16(b, 4, kParameterEntry);
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const Change& c = m_parameters[i];
        const std::size_t at = kParameterHeader + kParameterEntry * i;
        putI64(b, at, c.time);
        putU16(b, at + 8, static_cast<unsigned>(c.reg));
        putText(b, at + 10, c.oldValue, 21);
        putText(b, at + 52, c.newValue, 21);
    }
    return b;
}

} // namespace qrn::sim
