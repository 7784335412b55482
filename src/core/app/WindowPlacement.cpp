/*
 * Stores window placements as a fixed block of 32-bit little-endian fields and decides where
 * windows open. A stored placement is used when its normal rectangle overlaps a monitor, and it is
 * then fitted to the nearest monitor. NearestMonitor picks a monitor by overlap area first and
 * then by edge distance. Otherwise the main window gets a default size centred on the first
 * monitor in the list, while auxiliary windows get an all-zero placement.
 */
#include "core/app/WindowPlacement.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qrn {

namespace {

// Writes the low byte first: 0x01020304 becomes 04 03 02 01.
void putInt(std::vector<std::uint8_t>& out, std::int32_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Reads field number index, so bytes index*4 to index*4+3 must exist; FromBytes checks the size
// beforehand.
std::int32_t getInt(const std::vector<std::uint8_t>& in, size_t index)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(in[index * 4 + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Computed in long long to avoid overflow. Rectangles that only touch at an edge give w or h of 0
// and so no overlap.
long long overlapArea(const sScreenRect& a, const sScreenRect& b)
{
    long long w = static_cast<long long>(std::min(a.right, b.right)) - std::max(a.left, b.left);
    long long h = static_cast<long long>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

// The gap between two ranges on one axis, zero when they overlap or touch; [0,100] and [150,300]
// give 50.
long long gap(int aLow, int aHigh, int bLow, int bHigh)
{
    if (aHigh < bLow)
        return static_cast<long long>(bLow) - aHigh;
    if (bHigh < aLow)
        return static_cast<long long>(aLow) - bHigh;
    return 0;
}

// The squared distance between the nearest edges; gaps of 30 and 40 give 2500.
long long distanceSquared(const sScreenRect& a, const sScreenRect& b)
{
    long long dx = gap(a.left, a.right, b.left, b.right);
    long long dy = gap(a.top, a.bottom, b.top, b.bottom);
    return dx * dx + dy * dy;
}

// A stored placement is kept when it decodes and either no monitors are known or its normal
// rectangle overlaps one. It is then fitted without centring, so its position stays where it fits.
// Otherwise the fallback is used, and with no monitors it is returned unchanged.
sWindowPlacement loadPlacement(const std::optional<std::vector<std::uint8_t>>& stored,
                               const std::vector<sScreenRect>& monitors, sWindowPlacement fallback,
                               int minWidth, int minHeight)
{
    std::optional<sWindowPlacement> p;
    if (stored)
        p = sWindowPlacement::FromBytes(*stored);
    // Only the normal rectangle is checked and fitted; the other fields stay as stored.
    if (p && (monitors.empty() || LiesOnAMonitor(p->normal, monitors))) {
        p->normal = FitWindowRect(p->normal, monitors, minWidth, minHeight, false);
        return *p;
    }
    if (!monitors.empty()) {
        // Centred on the primary monitor, whatever the desktop's origin.
        const sScreenRect& primary = monitors.front();
        sScreenRect& r = fallback.normal;
        // The fallback rectangle is taken relative to the primary monitor's top-left corner. A
        // primary at (-1920,0) turns {0,0,1306,1024} into {-1920,0,-614,1024} before centring.
        r = {primary.left + r.left, primary.top + r.top, primary.left + r.right, primary.top + r.bottom};
        r = FitWindowRect(r, {primary}, minWidth, minHeight, true);
    }
    return fallback;
}

} // namespace

std::vector<std::uint8_t> sWindowPlacement::ToBytes() const
{
    std::vector<std::uint8_t> out;
    out.reserve(kByteSize);
    // The field order here must match the indices read in FromBytes.
    for (std::int32_t v : {length, flags, showCmd, minX, minY, maxX, maxY, normal.left, normal.top,
                           normal.right, normal.bottom})
        putInt(out, v);
    return out;
}

std::optional<sWindowPlacement> sWindowPlacement::FromBytes(const std::vector<std::uint8_t>& bytes)
{
    // Any block of exactly kByteSize bytes decodes, and none of its values are checked.
    if (bytes.size() != kByteSize)
        return std::nullopt;
    sWindowPlacement p;
    p.length = getInt(bytes, 0);
    p.flags = getInt(bytes, 1);
    p.showCmd = getInt(bytes, 2);
    p.minX = getInt(bytes, 3);
    p.minY = getInt(bytes, 4);
    p.maxX = getInt(bytes, 5);
    p.maxY = getInt(bytes, 6);
    p.normal = {getInt(bytes, 7), getInt(bytes, 8), getInt(bytes, 9), getInt(bytes, 10)};
    return p;
}

bool LiesOnAMonitor(const sScreenRect& rect, const std::vector<sScreenRect>& monitors)
{
    return std::any_of(monitors.begin(), monitors.end(),
                       [&](const sScreenRect& m) { return overlapArea(rect, m) > 0; });
}

// monitors must not be empty. The monitor with the largest overlap wins, and ties go to the
// earlier one. With no overlap at all, the smallest squared edge distance wins, again with ties
// going to the earlier monitor.
const sScreenRect& NearestMonitor(const sScreenRect& rect, const std::vector<sScreenRect>& monitors)
{
    const sScreenRect* best = &monitors.front();
    long long bestArea = -1;
    for (const auto& m : monitors) {
        long long area = overlapArea(rect, m);
        if (area > bestArea) {
            bestArea = area;
            best = &m;
        }
    }
    if (bestArea > 0)
        return *best;
    best = &monitors.front();
    long long bestDistance = LLONG_MAX;
    for (const auto& m : monitors) {
        long long d = distanceSquared(rect, m);
        if (d < bestDistance) {
            bestDistance = d;
            best = &m;
        }
    }
    return *best;
}

sScreenRect FitWindowRect(sScreenRect r, const std::vector<sScreenRect>& monitors, int minWidth,
                          int minHeight, bool centre)
{
    // The minimum size is capped at the monitor's size. The rectangle first grows to the minimum,
    // then shrinks to the monitor. After that it is either centred or shifted inside the monitor,
    // with the left and top edges checked last. On a monitor {0,0,1920,1080}, {1800,100,2300,600}
    // with no minimum keeps its width of 500, moves left to 1420 and ends as {1420,100,1920,600}.
    if (monitors.empty())
        return r;
    const sScreenRect& m = NearestMonitor(r, monitors);
    const int minW = std::min(minWidth, m.Width());
    const int minH = std::min(minHeight, m.Height());
    if (r.Width() < minW)
        r.right = r.left + minW;
    if (r.Height() < minH)
        r.bottom = r.top + minH;
    if (r.Width() > m.Width())
        r.right = r.left + m.Width();
    if (r.Height() > m.Height())
        r.bottom = r.top + m.Height();
    const int w = r.Width();
    const int h = r.Height();
    if (centre) {
        // Integer division: on a 1920-wide monitor, a 1306-wide window starts 307 pixels from its
        // left edge.
        r.left = m.left + (m.Width() - w) / 2;
        r.top = m.top + (m.Height() - h) / 2;
    } else {
        if (r.right > m.right)
            r.left = m.right - w;
        if (r.left < m.left)
            r.left = m.left;
        if (r.bottom > m.bottom)
            r.top = m.bottom - h;
        if (r.top < m.top)
            r.top = m.top;
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

sWindowPlacement MainWindowPlacement(const std::optional<std::vector<std::uint8_t>>& stored,
                                     const std::vector<sScreenRect>& monitors)
{
    sWindowPlacement fallback;
    fallback.showCmd = 1;
    // The default is 1306 by 1024 at the primary monitor's origin, which loadPlacement then fits
    // and centres.
    fallback.normal = {0, 0, 1306, 1024};
    return loadPlacement(stored, monitors, fallback, kMinWindowWidth, kMinWindowHeight);
}

sWindowPlacement AuxiliaryWindowPlacement(const std::optional<std::vector<std::uint8_t>>& stored,
                                          const std::vector<sScreenRect>& monitors)
{
    std::optional<sWindowPlacement> p;
    if (stored)
        p = sWindowPlacement::FromBytes(*stored);
    // The value is only carried through; an unusable one becomes the all-zero default.
    if (!p || !(monitors.empty() || LiesOnAMonitor(p->normal, monitors)))
        return sWindowPlacement{};
    // No minimum size here: the rectangle is only capped at the monitor's size and moved inside
    // it. With no monitors it comes back unchanged.
    p->normal = FitWindowRect(p->normal, monitors, 0, 0, false);
    return *p;
}

} // namespace qrn

