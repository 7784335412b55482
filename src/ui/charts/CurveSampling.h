#pragma once

#include "ui/charts/ChartGeometry.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace qrn::ui::chart {

// Marks of a point without a value: -99999 in chromatogram and raw-data charts, -9999 in plots.
inline constexpr double kNoValueChrom = -99999.0;
inline constexpr double kNoValuePlot = -9999.0;

// A run of consecutive points with values: [begin, end).
struct sIndexSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const sIndexSpan&) const = default;
};

bool isNoValue(double y, double marker);

// The pieces of a curve between points without a value (the marker, or not a number). A curve
// is never drawn across such a point.
std::vector<sIndexSpan> splitAtNoValue(std::span<const double> y, double marker);

// The pixel columns of an x window: column 0 starts at the window's minimum. Decimation and its
// cache both use this one formula, so that they agree on the column of every point.
struct sColumnGrid {
    double min = 0;
    double perColumn = 1;
    static sColumnGrid of(sRange window, int columns) { return {window.min, columns / window.span()}; }
    long long column(double x) const { return floorToInteger((x - min) * perColumn); }
    // std::floor is a library call on the baseline instruction set; this is the same for every
    // value a column can take, and inlined.
    static long long floorToInteger(double v)
    {
        const auto t = static_cast<long long>(v);
        return static_cast<double>(t) > v ? t - 1 : t;
    }
};

// Per-pixel min/max decimation of one piece of a curve whose x values rise (not strictly).
// For every pixel column of the x window the first, the lowest, the highest and the last point
// that fall into it are kept in their original order, so the drawn line keeps every peak and
// valley and its shape at the column edges. One point left and right of the window is kept so
// that the line runs on to the border. Appends to `out` and returns how many points it added.
std::size_t decimateMinMax(std::span<const double> x, std::span<const double> y, sIndexSpan piece, sRange window,
                           int columns, std::vector<sPointD>& out);

// Whether x values never fall (decimation and binary search rely on it).
bool isRising(std::span<const double> x);

} // namespace qrn::ui::chart
