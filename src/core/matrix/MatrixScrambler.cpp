#include "core/matrix/MatrixScrambler.h"

#include <array>
#include <cstdint>

namespace qrn {

namespace {

// The program's scrambling key. Installed matrix files must be scrambled with the same key
// (qrn-matrixtool uses this routine).
constexpr std::array<std::uint8_t, 5> kMatrixKey = {'Q', 'r', 'N', 'g', 'C'};

std::string transform(std::string_view bytes)
{
    std::array<std::uint8_t, kMatrixKey.size()> k = kMatrixKey;
    std::uint8_t b = 1;
    std::uint8_t c = 0;
    std::string out(bytes.size(), '\0');
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto d = static_cast<std::uint8_t>(bytes[n]);
        for (std::size_t i = 0; i < k.size(); ++i) {
            for (std::size_t j = 0; j < k.size(); ++j) {
                b = static_cast<std::uint8_t>(c ^ static_cast<std::uint8_t>(b + (b ^ k[j])));
                ++c;
            }
            k[i] = static_cast<std::uint8_t>(k[i] + b);
            d ^= k[i];
        }
        out[n] = static_cast<char>(d);
    }
    return out;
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
