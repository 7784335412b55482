/*
 * Computes the view that fits every visible curve's valued points, padded so the data does not
 * touch the plot edges.
 */
#include "ui/charts/ChartModel.h"

#include <algorithm>
#include <limits>

namespace qrn::ui::chart {

sView dataExtent(const sChartModel& model)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, x1 = -inf, y0 = inf, y1 = -inf;
    for (const sCurve& c : model.curves) {
        if (!c.visible)
            continue;
        // Points beyond the shorter of the x and y vectors are ignored.
        const std::size_t n = std::min(c.x.size(), c.y.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (isNoValue(c.y[i], model.noValue))
                continue;
            x0 = std::min(x0, c.x[i]);
            x1 = std::max(x1, c.x[i]);
            y0 = std::min(y0, c.y[i]);
            y1 = std::max(y1, c.y[i]);
        }
    }
    sView v;
    // With no valued point the infinities remain, so the default view is returned.
    if (x0 > x1)
        return v;
    v.x = {x0, x1};
    v.y = {y0, y1};
    // A flat extent is widened: x by half a unit on each side, y by a tenth of its value or by 1
    // at zero. For example, y all 50 gives 45..55.
    if (v.x.span() == 0)
        v.x = {x0 - 0.5, x1 + 0.5};
    if (v.y.span() == 0)
        v.y = {y0 - (y0 == 0 ? 1 : std::abs(y0) * 0.1), y1 + (y1 == 0 ? 1 : std::abs(y1) * 0.1)};
    else {
        // Otherwise y gets 5% of its span on each side; e.g. 0..100 becomes -5..105.
        const double pad = v.y.span() * 0.05;
        v.y = {v.y.min - pad, v.y.max + pad};
    }
    return v;
}

} // namespace qrn::ui::chart
