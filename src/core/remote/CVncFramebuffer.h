#pragma once

#include "core/remote/VncWire.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace qrn {

// The off-screen image of the device display: 640 x 240 pixels as 0xFFRRGGBB, written by the
// receive thread one rectangle at a time and read by the user-interface thread, each under the
// image's lock. Rectangles are clipped to the image: a device never gets to write outside it.
class CVncFramebuffer {
public:
    static constexpr int kWidth = vnc::kDisplayWidth;
    static constexpr int kHeight = vnc::kDisplayHeight;
    static constexpr std::uint32_t kBlank = 0xFFDDDDDD;

    CVncFramebuffer();

    void Fill(std::uint32_t rgb);
    void FillRect(int x, int y, int w, int h, std::uint32_t rgb);
    // Raw rectangle data: w x h little-endian device pixels, row by row.
    void PutRaw(int x, int y, int w, int h, const std::uint8_t* pixels);
    // An RRE rectangle: background, then `count` sub-rectangles of 10 bytes each (pixel
    // little-endian, then x, y, w, h big-endian relative to the rectangle), all in one lock.
    void PutRre(int x, int y, int w, int h, std::uint16_t background, const std::uint8_t* subrects, std::uint32_t count);

    std::uint32_t Pixel(int x, int y) const;
    // A copy of the whole image, row by row.
    std::vector<std::uint32_t> Snapshot() const;
    // Counts the rectangles drawn so far (the user-interface thread repaints when it changed).
    std::uint64_t Generation() const;

private:
    void fillLocked(int x, int y, int w, int h, std::uint32_t rgb);

    mutable std::mutex m_lock;
    std::vector<std::uint32_t> m_pixels;
    std::uint64_t m_generation = 0;
};

} // namespace qrn
