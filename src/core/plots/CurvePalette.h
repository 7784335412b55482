#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qrn {

// The 102 curve colours (0xRRGGBB) that charts hand out in order: a dozen well-separated colours
// first, then steps around the colour wheel at three lightness levels.
class CurvePalette {
public:
    static constexpr std::size_t kSize = 102;
    static const std::array<std::uint32_t, kSize>& Colors();
    // The first palette colour not in `used` (the first colour when all are used).
    static std::uint32_t FirstUnused(const std::vector<std::uint32_t>& used);
};

} // namespace qrn
