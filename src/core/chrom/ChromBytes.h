/*
 * Little-endian helpers for the chromatogram files. Reader hands out byte blocks and 32-bit values
 * from a span while tracking a position. The free functions assemble or write the same 4-byte
 * order into raw buffers or strings.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace qrn::chrombytes {

// Little-endian reading and writing for the chromatogram files, independent of the host's order.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool take(std::size_t count, std::span<const std::uint8_t>& out)
    {
        // m_pos never passes the span's size, so the subtraction cannot wrap; on failure the
        // position stays where it was.
        if (m_bytes.size() - m_pos < count)
            return false;
        out = m_bytes.subspan(m_pos, count);
        m_pos += count;
        return true;
    }
    bool u32(std::uint32_t& out)
    {
        std::span<const std::uint8_t> b;
        if (!take(4, b))
            return false;
        // Lowest byte first: the bytes 04 03 02 01 give 0x01020304.
        out = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
              | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return true;
    }
    bool i32(std::int32_t& out)
    {
        std::uint32_t raw = 0;
        if (!u32(raw))
            return false;
        // A two's-complement reinterpretation, so 0xFFFFFFFF reads as -1.
        out = static_cast<std::int32_t>(raw);
        return true;
    }
    bool f32(float& out)
    {
        std::uint32_t raw = 0;
        if (!u32(raw))
            return false;
        // The bits are taken unchanged as an IEEE float, not converted as a number.
        out = std::bit_cast<float>(raw);
        return true;
    }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

inline std::uint32_t readU32(const std::uint8_t* b)
{
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
           | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline void writeU32(std::uint8_t* b, std::uint32_t v)
{
    // Writes lowest byte first, the order that readU32 and Reader::u32 read back.
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
    b[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void appendU32(std::string& out, std::uint32_t v)
{
    std::uint8_t b[4];
    writeU32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

inline void appendF32(std::string& out, float v) { appendU32(out, std::bit_cast<std::uint32_t>(v)); }

} // namespace qrn::chrombytes
