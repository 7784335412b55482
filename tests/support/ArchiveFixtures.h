#pragma once

// Builds device archive blocks byte by byte, independently of the parsers and of the simulator's
// writer, for tests, benchmarks and fuzz seeds.
#include <cstdint>
#include <string>
#include <vector>

namespace qrn::test {

using ArchiveBytes = std::vector<std::uint8_t>;

inline void putU16(ArchiveBytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

inline void putI64(ArchiveBytes& b, std::size_t at, std::int64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
}

// UTF-16LE of `text` (Basic Multilingual Plane, given as UTF-16) into a field of `units` units;
// a text of exactly `units` units has no terminator.
inline void putText(ArchiveBytes& b, std::size_t at, const std::u16string& text, std::size_t units)
{
    for (std::size_t i = 0; i < text.size() && i < units; ++i)
        putU16(b, at + 2 * i, text[i]);
}

struct EventRing {
    unsigned capacity = 4;
    unsigned oldest = 0;
    unsigned newest = 0;
    unsigned reserved = 0;
    unsigned entrySize = 92;
    ArchiveBytes bytes;

    explicit EventRing(unsigned cap, unsigned old = 0, unsigned nw = 0)
        : capacity(cap), oldest(old), newest(nw), bytes(10 + 92 * static_cast<std::size_t>(cap), 0)
    {
        header();
    }
    void header()
    {
        putU16(bytes, 0, reserved);
        putU16(bytes, 2, capacity);
        putU16(bytes, 4, oldest);
        putU16(bytes, 6, newest);
        putU16(bytes, 8, entrySize);
    }
    EventRing& slot(unsigned index, std::int64_t time, const std::u16string& text)
    {
        const std::size_t at = 10 + 92 * static_cast<std::size_t>(index);
        putI64(bytes, at, time);
        putText(bytes, at + 8, text, 42);
        return *this;
    }
};

struct ParameterList {
    ArchiveBytes bytes;
    explicit ParameterList(unsigned capacity, unsigned count, unsigned entrySize = 94)
        : bytes(6 + 94 * static_cast<std::size_t>(capacity), 0)
    {
        putU16(bytes, 0, capacity);
        putU16(bytes, 2, count);
        putU16(bytes, 4, entrySize);
    }
    ParameterList& entry(unsigned index, std::int64_t time, unsigned reg, const std::u16string& oldValue,
                         const std::u16string& newValue)
    {
        const std::size_t at = 6 + 94 * static_cast<std::size_t>(index);
        putI64(bytes, at, time);
        putU16(bytes, at + 8, reg);
        putText(bytes, at + 10, oldValue, 21);
        putText(bytes, at + 52, newValue, 21);
        return *this;
    }
};

} // namespace qrn::test
