#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qrn::ui {

struct sRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool intersects(const sRect& other) const;
    bool operator==(const sRect&) const = default;
};

// A main window's placement as stored in "Winpos": the 44-byte little-endian WINDOWPLACEMENT
// record (length, flags, show command, minimized and maximized positions, normal rectangle).
struct sWindowPlacement {
    static constexpr std::size_t kByteSize = 44;
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMaximized = 3;

    std::int32_t flags = 0;
    std::int32_t showCommand = kShowNormal;
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    sRect normal{0, 0, 1306, 1024};

    std::vector<std::uint8_t> toBytes() const;
    // Nothing when the length is not 44 bytes or the record's own length field disagrees.
    static std::optional<sWindowPlacement> fromBytes(const std::uint8_t* data, std::size_t size);
    bool operator==(const sWindowPlacement&) const = default;
};

// Fits a window rectangle to a monitor: the minimum size is lowered to the monitor size, the
// rectangle widened/heightened to the minimum, shrunk to the monitor, then either centred on
// the monitor or moved just far enough to lie inside it.
sRect fitRectToMonitor(sRect rect, const sRect& monitor, int minWidth, int minHeight, bool centre);

// The monitor (of those given) nearest to a rectangle: the one with the largest overlap, else
// the one whose centre is closest. The first monitor when the list is empty is not defined:
// callers pass at least one.
const sRect& nearestMonitor(const sRect& rect, const std::vector<sRect>& monitors);

} // namespace qrn::ui
