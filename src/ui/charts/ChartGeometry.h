#pragma once

#include <cstddef>
#include <vector>

namespace qrn::ui::chart {

struct sPointD {
    double x = 0;
    double y = 0;
    bool operator==(const sPointD&) const = default;
};

// A range of data values shown on one axis.
struct sRange {
    double min = 0;
    double max = 1;
    double span() const { return max - min; }
    bool contains(double v) const { return v >= min && v <= max; }
    bool operator==(const sRange&) const = default;
};

// The data window shown in the plot area.
struct sView {
    sRange x;
    sRange y;
    bool operator==(const sView&) const = default;
};

// Linear mapping between a data range and a pixel range; the pixel range may run backwards
// (the y axis grows upwards on screen).
class CAxisMap {
public:
    CAxisMap() = default;
    CAxisMap(sRange data, double pixelFrom, double pixelTo);

    double toPixel(double value) const;
    double toData(double pixel) const;
    const sRange& data() const { return m_data; }

private:
    sRange m_data;
    double m_from = 0;
    double m_to = 1;
    double m_scale = 1; // pixels per data unit
};

// The view moved back inside `limits` where it sticks out, its size kept (a view larger than
// the limits starts at their minimum).
sView keptInside(sView view, const sView& limits);

// Axis ticks at "nice" steps (1, 2, 2.5, 5 times a power of ten), at most about maxCount of them.
std::vector<double> niceTicks(sRange range, int maxCount);
double niceStep(double span, int maxCount);

} // namespace qrn::ui::chart
