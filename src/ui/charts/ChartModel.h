#pragma once

#include "ui/charts/CurveSampling.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qrn::ui::chart {

// Colours as 0xRRGGBB.
using Rgb = std::uint32_t;

struct sCurve {
    std::string name;
    Rgb color = 0x0060B0;
    int width = 1;           // line width in pixels, 1..6
    bool visible = true;
    std::vector<double> x;
    std::vector<double> y;
    bool operator==(const sCurve&) const = default;
};

// A vertical marker line at a data x (peak marks, time marks) with a label at its top.
struct sLineAnnotation {
    double x = 0;
    std::string text;
    Rgb color = 0x808080;
    bool operator==(const sLineAnnotation&) const = default;
};

// A text placed at a data point.
struct sTextAnnotation {
    double x = 0;
    double y = 0;
    std::string text;
    Rgb color = 0x333F48;
    bool operator==(const sTextAnnotation&) const = default;
};

// A table drawn in a corner of the plot area (peak tables, curve lists); rows are hit-testable.
struct sTableAnnotation {
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    Corner corner = TopRight;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<Rgb> rowColors; // text colour per row; missing entries draw in the text colour
    bool operator==(const sTableAnnotation&) const = default;
};

// Everything a chart shows; the chart draws it after a rebuild.
struct sChartModel {
    std::string title;
    std::string subtitle;
    std::string xLabel;
    std::string yLabel;
    double noValue = kNoValueChrom;
    bool showGrid = true;
    bool showLegend = true;
    bool xIsTime = false;     // x in seconds since 1970, labelled as local times
    bool autoScaleY = true;
    sRange fixedY{0, 1};      // used when autoScaleY is off
    bool autoScaleX = true;
    sRange fixedX{0, 1};      // used when autoScaleX is off (a live plot's time window)
    bool decimate = true;     // per-pixel min/max reduction of long curves
    bool cursorReadout = true;
    bool cursorBox = true;    // the values beside the cursor line (off: the line alone)
    std::vector<sCurve> curves;
    std::vector<sLineAnnotation> lines;
    std::vector<sTextAnnotation> texts;
    std::vector<sTableAnnotation> tables;
    bool operator==(const sChartModel&) const = default;
};

// The value range of the curves' points with values (x over all points, y over the values);
// nothing sensible when there are none (then {0, 1}).
sView dataExtent(const sChartModel& model);

} // namespace qrn::ui::chart
