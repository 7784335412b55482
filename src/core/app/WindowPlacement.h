#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qrn {

struct sScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const sScreenRect&) const = default;
};

// A window placement as stored in "Winpos": the 44-byte little-endian WINDOWPLACEMENT record.
struct sWindowPlacement {
    static constexpr std::size_t kByteSize = 44;
    std::int32_t length = kByteSize;
    std::int32_t flags = 0;
    std::int32_t showCmd = 0;
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    sScreenRect normal;
    bool operator==(const sWindowPlacement&) const = default;

    std::vector<std::uint8_t> ToBytes() const;
    // Nothing unless exactly 44 bytes are given.
    static std::optional<sWindowPlacement> FromBytes(const std::vector<std::uint8_t>& bytes);
};

inline constexpr int kMinWindowWidth = 440;
inline constexpr int kMinWindowHeight = 280;

// True when the rectangle overlaps one of the monitors.
bool LiesOnAMonitor(const sScreenRect& rect, const std::vector<sScreenRect>& monitors);

// The monitor with the largest overlap, else the nearest one (first on a tie). Monitors must
// not be empty.
const sScreenRect& NearestMonitor(const sScreenRect& rect, const std::vector<sScreenRect>& monitors);

// Fits a rectangle to its nearest monitor: the minimum size is lowered to the monitor size, the
// rectangle widened/heightened to it and shrunk to the monitor, then centred on the monitor or
// moved just far enough to lie inside it. Without monitors the rectangle is returned unchanged.
sScreenRect FitWindowRect(sScreenRect rect, const std::vector<sScreenRect>& monitors, int minWidth,
                          int minHeight, bool centre);

// "Winpos" as loaded: a stored value of 44 bytes whose rectangle lies on a monitor is fitted in
// place; anything else gives a normal 1306 x 1024 window centred on the primary (first) monitor.
sWindowPlacement MainWindowPlacement(const std::optional<std::vector<std::uint8_t>>& stored,
                                     const std::vector<sScreenRect>& monitors);

// "KennKorrWinpos" as loaded: like "Winpos" without a minimum size and with an all-zero default.
sWindowPlacement AuxiliaryWindowPlacement(const std::optional<std::vector<std::uint8_t>>& stored,
                                          const std::vector<sScreenRect>& monitors);

} // namespace qrn
