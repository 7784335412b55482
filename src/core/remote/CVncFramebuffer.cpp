/*
 * Keeps the device display as a 640 x 240 array of 0xFFRRGGBB values behind one mutex. Each public
 * writer takes the lock, changes pixels and then raises the generation counter once, so a reader
 * comparing Generation() values sees one step per call. PutRre draws its background and all
 * sub-rectangles under a single lock, so no reader sees it half drawn. fillLocked is the shared
 * clipping fill and expects its caller to hold the lock. Readers take the same lock and return one
 * pixel, a full copy or the counter.
 */
#include "core/remote/CVncFramebuffer.h"

#include <algorithm>

namespace qrn {

CVncFramebuffer::CVncFramebuffer() : m_pixels(static_cast<std::size_t>(kWidth) * kHeight, kBlank) {}

void CVncFramebuffer::Fill(std::uint32_t rgb)
{
    std::lock_guard lock(m_lock);
    std::fill(m_pixels.begin(), m_pixels.end(), rgb);
    ++m_generation;
}

void CVncFramebuffer::fillLocked(int x, int y, int w, int h, std::uint32_t rgb)
{
    // Clipping both corners to the image turns an off-image part into an empty range: x = 600 and
    // w = 100 give x0 = 600 and x1 = 640, so 40 pixels per row.
    const int x0 = std::clamp(x, 0, kWidth);
    const int y0 = std::clamp(y, 0, kHeight);
    const int x1 = std::clamp(x + w, 0, kWidth);
    const int y1 = std::clamp(y + h, 0, kHeight);
    for (int row = y0; row < y1; ++row)
        std::fill_n(m_pixels.begin() + row * kWidth + x0, std::max(0, x1 - x0), rgb);
}

void CVncFramebuffer::FillRect(int x, int y, int w, int h, std::uint32_t rgb)
{
    std::lock_guard lock(m_lock);
    fillLocked(x, y, w, h, rgb);
    ++m_generation;
}

void CVncFramebuffer::PutRaw(int x, int y, int w, int h, const std::uint8_t* pixels)
{
    std::lock_guard lock(m_lock);
    for (int row = 0; row < h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= kHeight)
            continue;
        for (int col = 0; col < w; ++col) {
            const int tx = x + col;
            // The source index still uses the full width w, so clipped columns are skipped without
            // shifting the later pixels of the row; each device pixel takes 2 bytes.
            if (tx >= 0 && tx < kWidth)
                m_pixels[ty * kWidth + tx] = VncPixelToRgb(ReadLe16(pixels + 2 * (row * w + col)));
        }
    }
    ++m_generation;
}

void CVncFramebuffer::PutRre(int x, int y, int w, int h, std::uint16_t background, const std::uint8_t* subrects,
                             std::uint32_t count)
{
    std::lock_guard lock(m_lock);
    fillLocked(x, y, w, h, VncPixelToRgb(background));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* s = subrects + 10 * i;
        // A sub-rectangle stays inside its rectangle.
        const int sx = ReadBe16(s + 2), sy = ReadBe16(s + 4);
        // A sub-rectangle starting past the rectangle's edge gets width 0: with w = 10 and sx =
        // 12, max(0, -2) is 0 and nothing is drawn.
        const int sw = std::min<int>(ReadBe16(s + 6), std::max(0, w - sx));
        const int sh = std::min<int>(ReadBe16(s + 8), std::max(0, h - sy));
        fillLocked(x + sx, y + sy, sw, sh, VncPixelToRgb(ReadLe16(s)));
    }
    ++m_generation;
}

std::uint32_t CVncFramebuffer::Pixel(int x, int y) const
{
    std::lock_guard lock(m_lock);
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return 0;
    return m_pixels[y * kWidth + x];
}

std::vector<std::uint32_t> CVncFramebuffer::Snapshot() const
{
    std::lock_guard lock(m_lock);
    return m_pixels;
}

std::uint64_t CVncFramebuffer::Generation() const
{
    std::lock_guard lock(m_lock);
    return m_generation;
}

} // namespace qrn
