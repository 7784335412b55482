/*
 * Converts window placements to and from the fixed 44-byte record, and does the rectangle
 * arithmetic that keeps a window on a monitor. Rectangles have exclusive right and bottom edges,
 * as width() = right - left shows.
 */
#include "ui/shell/WindowPlacement.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qrn::ui {

bool sRect::intersects(const sRect& other) const
{
    // The comparisons are strict, so rectangles that only touch along an edge do not intersect.
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

namespace {

void putInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    // Little-endian, low byte first: 44 is written as the bytes 44, 0, 0, 0. Negative values go
    // through the unsigned cast as two's complement.
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::int32_t getInt(const std::uint8_t* p)
{
    std::uint32_t u = 0;
    // Reads from the last byte to the first, shifting left each time, which reverses putInt; the
    // final cast restores negative values.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | p[i];
    return static_cast<std::int32_t>(u);
}

long long overlap(const sRect& a, const sRect& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Disjoint or merely touching rectangles have zero overlap rather than a negative one.
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

std::vector<std::uint8_t> sWindowPlacement::toBytes() const
{
    std::vector<std::uint8_t> out;
    out.reserve(kByteSize);
    // Eleven 4-byte fields make the 44 bytes. The first field is the record's own length.
    for (std::int32_t v : {std::int32_t(kByteSize), flags, showCommand, minX, minY, maxX, maxY, normal.left,
                           normal.top, normal.right, normal.bottom})
        putInt(out, v);
    return out;
}

std::optional<sWindowPlacement> sWindowPlacement::fromBytes(const std::uint8_t* data, std::size_t size)
{
    // Besides the exact size, the stored length field must also read 44, or the record is refused.
    if (!data || size != kByteSize || getInt(data) != static_cast<std::int32_t>(kByteSize))
        return std::nullopt;
    sWindowPlacement p;
    p.flags = getInt(data + 4);
    p.showCommand = getInt(data + 8);
    p.minX = getInt(data + 12);
    p.minY = getInt(data + 16);
    p.maxX = getInt(data + 20);
    p.maxY = getInt(data + 24);
    p.normal = {getInt(data + 28), getInt(data + 32), getInt(data + 36), getInt(data + 40)};
    return p;
}

sRect fitRectToMonitor(sRect r, const sRect& monitor, int minWidth, int minHeight, bool centre)
{
    // On a monitor 1024 pixels high, a minimum height of 1200 becomes 1024, so the minimum never
    // forces the rectangle past the monitor.
    minWidth = std::min(minWidth, monitor.width());
    minHeight = std::min(minHeight, monitor.height());
    if (r.width() < minWidth)
        r.right = r.left + minWidth;
    if (r.height() < minHeight)
        r.bottom = r.top + minHeight;
    if (r.width() > monitor.width())
        r.right = r.left + monitor.width();
    if (r.height() > monitor.height())
        r.bottom = r.top + monitor.height();
    const int w = r.width();
    const int h = r.height();
    if (centre) {
        // Centring example: a monitor from x 0 to 1920 and a width of 1306 give left = (1920 -
        // 1306) / 2 = 307.
        r.left = monitor.left + (monitor.width() - w) / 2;
        r.top = monitor.top + (monitor.height() - h) / 2;
    } else {
        // The clamp bounds stay ordered because w is at most the monitor width after the steps
        // above. Example: left 1800 and width 400 on a monitor 0..1920 give left 1520.
        r.left = std::clamp(r.left, monitor.left, monitor.right - w);
        r.top = std::clamp(r.top, monitor.top, monitor.bottom - h);
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

const sRect& nearestMonitor(const sRect& rect, const std::vector<sRect>& monitors)
{
    const sRect* best = &monitors.front();
    // Starting at -1 lets the first monitor win even when nothing overlaps. On a tie the earlier
    // monitor stays chosen.
    long long bestOverlap = -1;
    for (const auto& m : monitors) {
        const long long o = overlap(rect, m);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = &m;
        }
    }
    // Any positive overlap decides; only a rectangle that lies off every monitor falls through to
    // the distance test.
    if (bestOverlap > 0)
        return *best;
    long long bestDistance = std::numeric_limits<long long>::max();
    // The centre is computed in long long so that adding two int edges cannot overflow.
    const long long cx = (static_cast<long long>(rect.left) + rect.right) / 2;
    const long long cy = (static_cast<long long>(rect.top) + rect.bottom) / 2;
    for (const auto& m : monitors) {
        // The distance from the centre to the monitor's box on each axis, 0 when the centre lies
        // within that span. Squared distances are compared, so no square root is needed.
        const long long dx = std::max<long long>({m.left - cx, 0, cx - m.right});
        const long long dy = std::max<long long>({m.top - cy, 0, cy - m.bottom});
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = &m;
        }
    }
    return *best;
}

} // namespace qrn::ui
