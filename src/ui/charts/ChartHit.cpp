/*
 * Hit-tests a point against clickable rectangles, searching from the last drawn so the topmost
 * wins; a miss gives a None hit.
 */
#include "ui/charts/ChartHit.h"

namespace qrn::ui::chart {

sChartHit findHit(const std::vector<sHitArea>& areas, double x, double y)
{
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
        if (x >= it->left && x < it->right && y >= it->top && y < it->bottom)
            return it->hit;
    return {};
}

} // namespace qrn::ui::chart
