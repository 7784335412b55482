#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qrn::sim {

// The simulated front-panel display: 640 x 240 device pixels (16 bits, red 11..15, green
// 6..10, blue 0..4) with the few drawing operations the training panel needs: filled
// rectangles, frames and text in a 5 x 7 dot font, scaled by whole numbers.
class SimPanelCanvas {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 240;
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    static constexpr int kAdvance = 6; // per scale step

    SimPanelCanvas() : m_pixels(static_cast<std::size_t>(kWidth) * kHeight, 0) {}

    void fill(int x, int y, int w, int h, std::uint16_t colour);
    void frame(int x, int y, int w, int h, std::uint16_t colour);
    // Letters are drawn as capitals; characters the font lacks as blanks. Returns the x after
    // the text.
    int text(int x, int y, std::string_view text, int scale, std::uint16_t colour);
    static int textWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * kAdvance * scale; }

    std::uint16_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * kWidth + x]; }
    const std::vector<std::uint16_t>& pixels() const { return m_pixels; }
    bool operator==(const SimPanelCanvas&) const = default;

private:
    std::vector<std::uint16_t> m_pixels;
};

} // namespace qrn::sim
