/*
 * Prepares curve data for drawing. It tells which points carry values, splits a curve into runs
 * between missing values, and reduces long runs to at most four points per pixel column.
 * decimateMinMax binary-searches the window, so x must rise, which isRising checks.
 */
#include "ui/charts/CurveSampling.h"

#include <algorithm>
#include <cmath>

namespace qrn::ui::chart {

bool isNoValue(double y, double marker)
{
    // NaN never compares equal, so it is tested apart from the marker.
    return y == marker || std::isnan(y);
}

std::vector<sIndexSpan> splitAtNoValue(std::span<const double> y, double marker)
{
    std::vector<sIndexSpan> pieces;
    std::size_t i = 0;
    const std::size_t n = y.size();
    while (i < n) {
        // Skips missing values first; a trailing run of them then adds no empty piece.
        while (i < n && isNoValue(y[i], marker))
            ++i;
        const std::size_t begin = i;
        while (i < n && !isNoValue(y[i], marker))
            ++i;
        if (i > begin)
            pieces.push_back({begin, i});
    }
    return pieces;
}

bool isRising(std::span<const double> x)
{
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i] < x[i - 1])
            return false;
    return true;
}

std::size_t decimateMinMax(std::span<const double> x, std::span<const double> y, sIndexSpan piece, sRange window,
                           int columns, std::vector<sPointD>& out)
{
    const std::size_t before = out.size();
    // Returns before touching out for an empty piece, no columns or a window without positive
    // width.
    if (piece.begin >= piece.end || columns < 1 || !(window.span() > 0))
        return 0;
    // Only the points inside the window and one neighbour on each side.
    const auto xb = x.begin();
    std::size_t first = std::lower_bound(xb + piece.begin, xb + piece.end, window.min) - xb;
    std::size_t last = std::upper_bound(xb + piece.begin, xb + piece.end, window.max) - xb; // exclusive
    if (first > piece.begin)
        --first;
    if (last < piece.end)
        ++last;
    const sColumnGrid grid = sColumnGrid::of(window, columns);
    auto columnOf = [&](double v) { return grid.column(v); };
    std::size_t i = first;
    while (i < last) {
        const long long column = columnOf(x[i]);
        std::size_t iMin = i, iMax = i, j = i + 1;
        // Points are grouped by column in order, which relies on x rising, so one column is never
        // visited twice.
        while (j < last && columnOf(x[j]) == column) {
            if (y[j] < y[iMin])
                iMin = j;
            if (y[j] > y[iMax])
                iMax = j;
            ++j;
        }
        const std::size_t iLast = j - 1;
        // Ordered as first, earlier extreme, later extreme, last, so x order holds; e.g. indices
        // 3, 7, 5, 9 give 3, 5, 7, 9. The four are sorted, so equal indices sit side by side and
        // are skipped; a one-point column emits one point.
        std::size_t keep[4] = {i, std::min(iMin, iMax), std::max(iMin, iMax), iLast};
        std::size_t previous = static_cast<std::size_t>(-1);
        for (std::size_t k : keep) {
            if (k == previous)
                continue;
            out.push_back({x[k], y[k]});
            previous = k;
        }
        i = j;
    }
    return out.size() - before;
}

} // namespace qrn::ui::chart
