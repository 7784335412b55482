/*
 * Converts between the device's 16-bit pixels and 8-bit colour, and builds the byte layouts of key
 * and pointer events.
 */
#include "core/remote/VncWire.h"

#include <algorithm>

namespace qrn {

namespace {
std::uint32_t scaled(unsigned c)
{
    // Maps 0..31 onto 0..255 with integer division: 31 gives 255, and 16 gives 4080 / 31 = 131.
    return c * 255u / 31u;
}
} // namespace

std::uint32_t VncPixelToRgb(std::uint16_t pixel)
{
    return 0xFF000000u | (scaled((pixel >> 11) & 31u) << 16) | (scaled((pixel >> 6) & 31u) << 8) | scaled(pixel & 31u);
}

std::uint16_t VncPixelFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Rounds to the nearest 5-bit value: 128 gives (3968 + 127) / 255 = 16.
    auto five = [](std::uint8_t c) { return static_cast<unsigned>((c * 31 + 127) / 255); };
    return static_cast<std::uint16_t>((five(r) << 11) | (five(g) << 6) | five(b));
}

std::array<std::uint8_t, 4> EncodeVncKeyEvent(std::uint16_t code, bool pressed)
{
    // The key code goes low byte first, unlike the big-endian pointer coordinates.
    return {vnc::kKeyEvent, static_cast<std::uint8_t>(pressed ? 0 : 1), static_cast<std::uint8_t>(code & 0xFF),
            static_cast<std::uint8_t>(code >> 8)};
}

std::array<std::uint8_t, 6> EncodeVncPointerEvent(std::uint8_t buttons, int x, int y)
{
    // Clamping keeps each coordinate inside 16 bits: -5 becomes 0, and 70000 becomes 65535.
    const auto cx = static_cast<std::uint16_t>(std::clamp(x, 0, 0xFFFF));
    const auto cy = static_cast<std::uint16_t>(std::clamp(y, 0, 0xFFFF));
    return {vnc::kPointerEvent, buttons, static_cast<std::uint8_t>(cx >> 8), static_cast<std::uint8_t>(cx & 0xFF),
            static_cast<std::uint8_t>(cy >> 8), static_cast<std::uint8_t>(cy & 0xFF)};
}

} // namespace qrn
