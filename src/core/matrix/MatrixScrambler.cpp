#include "core/matrix/MatrixScrambler.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace qrn {

namespace {

// The program's scrambling key. Installed matrix files must be scrambled with the same key
// (qrn-matrixtool uses this routine).
constexpr std::array<std::uint8_t, 5> kMatrixKey = {'Q', 'r', 'N', 'g', 'C'};

// The key stream does not depend on the data, so it is generated once and kept: every file
// is then a plain XOR with its prefix. It grows to the largest file seen.
class KeyStream {
public:
    std::string apply(std::string_view bytes)
    {
        std::lock_guard lock(m_mutex);
        extendTo(bytes.size());
        std::string out(bytes.size(), '\0');
        for (std::size_t n = 0; n < bytes.size(); ++n)
            out[n] = static_cast<char>(bytes[n] ^ m_stream[n]);
        return out;
    }

private:
    void extendTo(std::size_t length)
    {
        m_stream.reserve(length);
        while (m_stream.size() < length) {
            std::uint8_t d = 0;
            for (std::size_t i = 0; i < m_k.size(); ++i) {
                for (std::size_t j = 0; j < m_k.size(); ++j) {
                    m_b = static_cast<std::uint8_t>(m_c ^ static_cast<std::uint8_t>(m_b + (m_b ^ m_k[j])));
                    ++m_c;
                }
                m_k[i] = static_cast<std::uint8_t>(m_k[i] + m_b);
                d ^= m_k[i];
            }
            m_stream.push_back(static_cast<char>(d));
        }
    }

    std::mutex m_mutex;
    std::array<std::uint8_t, kMatrixKey.size()> m_k = kMatrixKey;
    std::uint8_t m_b = 1;
    std::uint8_t m_c = 0;
    std::string m_stream;
};

std::string transform(std::string_view bytes)
{
    static KeyStream keyStream;
    return keyStream.apply(bytes);
}

} // namespace

std::size_t firstZeroUnit(std::string_view bytes)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return i;
    return std::string_view::npos;
}

std::string unscrambleMatrixBytes(std::string_view fileBytes)
{
    std::size_t length = fileBytes.size() & ~std::size_t(1);
    std::size_t zero = firstZeroUnit(fileBytes.substr(0, length));
    if (zero != std::string_view::npos)
        length = zero;
    return transform(fileBytes.substr(0, length));
}

std::string scrambleMatrixBytes(std::string_view plainBytes)
{
    return transform(plainBytes);
}

} // namespace qrn
