#pragma once

#include <array>
#include <cstdint>

namespace qrn {

// The device's reduced remote-framebuffer dialect. Multi-byte numbers are big-endian except the
// pixels and the key code, which the device sends and expects little-endian.
namespace vnc {
inline constexpr std::uint8_t kFramebufferUpdate = 0;
inline constexpr std::uint8_t kRepaint = 1; // server message 1: one further byte, then repaint
inline constexpr std::uint8_t kKeyEvent = 4;
inline constexpr std::uint8_t kPointerEvent = 5;
inline constexpr std::int32_t kEncodingRaw = 0;
inline constexpr std::int32_t kEncodingRre = 2;
inline constexpr std::uint8_t kButtonLeft = 1;
inline constexpr std::uint8_t kButtonMiddle = 2;
inline constexpr std::uint8_t kButtonRight = 4;
inline constexpr std::uint16_t kFrontKey = 227; // the round key on the device's front
inline constexpr int kDisplayWidth = 640;
inline constexpr int kDisplayHeight = 240;
inline constexpr std::size_t kRectangleHeaderSize = 12;
inline constexpr std::size_t kUpdateHeaderSize = 4;
} // namespace vnc

// A 16-bit device pixel (red bits 11..15, green 6..10, blue 0..4; bit 5 unused) as 0xFFRRGGBB,
// each 5-bit component c scaled to c x 255 / 31.
std::uint32_t VncPixelToRgb(std::uint16_t pixel);
// The nearest device pixel of an 8-bit colour (for the simulator's drawing).
std::uint16_t VncPixelFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// KeyEvent: type 4, 0 pressed / 1 released, the Windows virtual-key code little-endian.
std::array<std::uint8_t, 4> EncodeVncKeyEvent(std::uint16_t code, bool pressed);
// PointerEvent: type 5, button mask, x and y big-endian; negative coordinates become 0.
std::array<std::uint8_t, 6> EncodeVncPointerEvent(std::uint8_t buttons, int x, int y);

inline std::uint16_t ReadBe16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t ReadBe32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline std::uint16_t ReadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

} // namespace qrn
