#pragma once

#include <vector>

namespace qrn::ui::chart {

enum class HitKind { None, Curve, LineAnnotation, TextAnnotation, TableRow, Legend };

struct sChartHit {
    HitKind kind = HitKind::None;
    int index = -1; // curve, annotation or table index
    int row = -1;   // table row
    bool operator==(const sChartHit&) const = default;
};

// A drawn element's clickable rectangle in pixels (right and bottom exclusive).
struct sHitArea {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    sChartHit hit;
};

// The element drawn last (on top) that contains the point.
sChartHit findHit(const std::vector<sHitArea>& areas, double x, double y);

} // namespace qrn::ui::chart
