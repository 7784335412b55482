/*
 * Builds the curve colour palette once, on first use, and picks the first colour a chart does not
 * yet use.
 */
#include "core/plots/CurvePalette.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Converts a hue in degrees and saturation and value in 0..1 to 0xRRGGBB; the first generated
// colour, hsv(0, 0.9, 0.75), gives c = 0.675 and m = 0.075, so red is 191 and green and blue 19,
// that is 0xBF1313.
std::uint32_t hsvToRgb(double h, double s, double v)
{
    const double c = v * s;
    const double hh = std::fmod(h / 60.0, 6.0);
    const double x = c * (1 - std::fabs(std::fmod(hh, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hh < 1) { r = c; g = x; }
    else if (hh < 2) { r = x; g = c; }
    else if (hh < 3) { g = c; b = x; }
    else if (hh < 4) { g = x; b = c; }
    else if (hh < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const double m = v - c;
    auto byte = [m](double u) { return static_cast<std::uint32_t>(std::lround((u + m) * 255.0)) & 0xFF; };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

std::array<std::uint32_t, CurvePalette::kSize> build()
{
    std::array<std::uint32_t, CurvePalette::kSize> colors{};
    // Readable on white and easy to tell apart.
    const std::uint32_t first[] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x008080, 0x800000,
                                   0x000080, 0x808000, 0x800080, 0xFF8000, 0x0080FF, 0x404040};
    std::size_t n = 0;
    for (std::uint32_t c : first)
        colors[n++] = c;
    const double levels[3][2] = {{0.9, 0.75}, {0.6, 0.55}, {0.45, 0.9}};
    // After the 12 fixed colours, 90 generated ones follow, and each step moves to the next of the
    // three saturation and value pairs.
    for (int level = 0; n < colors.size(); level = (level + 1) % 3) {
        const std::size_t step = n - std::size(first);
        const double hue = std::fmod(step * 137.508, 360.0); // golden angle: neighbours differ most
        colors[n++] = hsvToRgb(hue, levels[level][0], levels[level][1]);
    }
    return colors;
}

} // namespace

const std::array<std::uint32_t, CurvePalette::kSize>& CurvePalette::Colors()
{
    static const auto colors = build();
    return colors;
}

std::uint32_t CurvePalette::FirstUnused(const std::vector<std::uint32_t>& used)
{
    // Palette entries are checked in order, so the result is the lowest-indexed colour not in
    // `used`.
    for (std::uint32_t c : Colors())
        if (std::find(used.begin(), used.end(), c) == used.end())
            return c;
    return Colors()[0];
}

} // namespace qrn
