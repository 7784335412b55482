/*
 * Holds the arithmetic that charts share: a linear data-to-pixel map per axis, tick placement at
 * rounded steps, and clamping a view into limits. niceStep picks the step, and niceTicks then lays
 * it out from the first multiple at or above the range minimum.
 */
#include "ui/charts/ChartGeometry.h"

#include <cmath>

namespace qrn::ui::chart {

CAxisMap::CAxisMap(sRange data, double pixelFrom, double pixelTo)
    : m_data(data)
    , m_from(pixelFrom)
    , m_to(pixelTo)
{
    const double span = data.span();
    // A zero-width data range gives scale 0, so toPixel puts every value at pixelFrom and toData
    // returns the range minimum.
    m_scale = span != 0 ? (pixelTo - pixelFrom) / span : 0;
}

double CAxisMap::toPixel(double value) const
{
    return m_from + (value - m_data.min) * m_scale;
}

double CAxisMap::toData(double pixel) const
{
    return m_scale != 0 ? m_data.min + (pixel - m_from) / m_scale : m_data.min;
}

double niceStep(double span, int maxCount)
{
    if (!(span > 0) || maxCount < 1 || !std::isfinite(span))
        return 0;
    const double raw = span / maxCount;
    // Example: span 7 and maxCount 5 give raw 1.4 and magnitude 1. The first factor reaching 1.4
    // is 2, so the step is 2.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * magnitude >= raw)
            return f * magnitude;
    return 10 * magnitude;
}

std::vector<double> niceTicks(sRange range, int maxCount)
{
    std::vector<double> ticks;
    const double step = niceStep(range.span(), maxCount);
    if (step <= 0)
        return ticks;
    // The epsilon keeps a minimum that lies on a multiple, up to rounding, from skipping ahead to
    // the next multiple.
    const double first = std::ceil(range.min / step - 1e-9) * step;
    for (int i = 0;; ++i) {
        const double v = first + i * step;
        // The count bound stops the loop even if rounding keeps v just under the maximum.
        if (v > range.max + step * 1e-9 || i > maxCount * 3)
            break;
        // Values within rounding of zero become an exact 0, so labels do not show tiny negatives.
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

namespace {
sRange keptInside(sRange r, const sRange& limits)
{
    const double span = r.span();
    if (span >= limits.span())
        return {limits.min, limits.min + span};
    if (r.min < limits.min)
        return {limits.min, limits.min + span};
    if (r.max > limits.max)
        return {limits.max - span, limits.max};
    return r;
}
} // namespace

sView keptInside(sView view, const sView& limits)
{
    return {keptInside(view.x, limits.x), keptInside(view.y, limits.y)};
}

} // namespace qrn::ui::chart
