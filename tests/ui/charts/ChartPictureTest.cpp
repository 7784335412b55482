// The decimated drawing against the drawing of every point: rendered into images, every pixel
// column of the plot area must show the same span of curve pixels, and the cached picture must
// follow appended points and zooms exactly as a fresh drawing does.
#include "ui/charts/CChart.h"
#include "ui/charts/CDecimationCache.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace qrn::ui;
using namespace qrn::ui::chart;

namespace {

// Topmost and bottommost non-white row of every pixel column inside the plot frame; -1 where a
// column has no curve pixel.
struct sColumnSpan {
    int top = -1;
    int bottom = -1;
    bool operator==(const sColumnSpan&) const = default;
};

QImage draw(const CChart& chart)
{
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    chart.render(p, image.rect());
    return image;
}

std::vector<sColumnSpan> spans(const QImage& image, const QRect& plot)
{
    std::vector<sColumnSpan> out;
    for (int x = plot.left() + 1; x < plot.right(); ++x) {
        sColumnSpan s;
        for (int y = plot.top() + 1; y < plot.bottom(); ++y) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            if (s.top < 0)
                s.top = y;
            s.bottom = y;
        }
        out.push_back(s);
    }
    return out;
}

// Compares the decimated and the full drawing column by column; returns the differing columns.
std::string differences(CChart& chart)
{
    chart.setIntProperty(CChart::IntProperty::Decimate, 1);
    const QImage decimated = draw(chart);
    chart.setIntProperty(CChart::IntProperty::Decimate, 0);
    const QImage full = draw(chart);
    chart.setIntProperty(CChart::IntProperty::Decimate, 1);
    const QRect plot = chart.plotArea();
    const auto a = spans(decimated, plot);
    const auto b = spans(full, plot);
    std::string text;
    int inked = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        inked += b[i].top >= 0;
        if (!(a[i] == b[i]) && text.size() < 400)
            text += " x=" + std::to_string(plot.left() + 1 + static_cast<int>(i)) + ": " + std::to_string(a[i].top) + ".."
                    + std::to_string(a[i].bottom) + " vs " + std::to_string(b[i].top) + ".." + std::to_string(b[i].bottom);
    }
    if (inked < static_cast<int>(a.size()) / 2)
        text += " (the curves cover only " + std::to_string(inked) + " columns)";
    return text;
}

struct sPictureCase {
    const char* name;
    int points;
    int width;
    std::function<double(int)> y; // kNoValuePlot for a gap
};

void fill(CChart& chart, const sPictureCase& c)
{
    chart.reset();
    chart.resize(900, 500);
    chart.setIntProperty(CChart::IntProperty::ShowGrid, 0);
    chart.setIntProperty(CChart::IntProperty::ShowLegend, 0);
    chart.setNoValue(kNoValuePlot);
    sCurve curve;
    curve.width = c.width;
    curve.color = 0x0060B0;
    for (int i = 0; i < c.points; ++i) {
        curve.x.push_back(i);
        curve.y.push_back(c.y(i));
    }
    chart.model().curves.push_back(curve);
    chart.rebuild();
}

double noise(int i)
{
    // The same pseudo-random values for every run.
    std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h % 10000) / 10000.0 - 0.5;
}

const sPictureCase kCases[] = {
    {"four hours of a noisy temperature", 14400, 1, [](int i) { return 80 + 5 * std::sin(i * 0.001) + noise(i); }},
    {"the same, two pixels wide", 14400, 2, [](int i) { return 80 + 5 * std::sin(i * 0.001) + noise(i); }},
    {"a chromatogram with narrow peaks", 20000, 1,
     [](int i) {
         double v = 0.01 * noise(i);
         for (int peak : {1500, 1530, 7000, 12000, 19990})
             v += 5.0 * std::exp(-0.5 * std::pow((i - peak) / 4.0, 2));
         return v;
     }},
    {"steps with gaps", 100000, 1,
     [](int i) { return i % 9000 < 40 ? kNoValuePlot : static_cast<double>((i / 2500) % 7); }},
    {"single spikes in a flat line", 100000, 1, [](int i) { return i % 7919 == 0 ? 10.0 : 0.0; }},
    {"fewer points than columns", 300, 1, [](int i) { return noise(i); }},
};

} // namespace

TEST(ChartPicture, DecimatedDrawingShowsTheSameColumnSpansAsEveryPoint)
{
    CChart chart;
    for (const sPictureCase& c : kCases) {
        fill(chart, c);
        EXPECT_EQ(differences(chart), "") << c.name;
    }
}

TEST(ChartPicture, ZoomedAndPannedViewsKeepTheColumnSpans)
{
    CChart chart;
    fill(chart, kCases[0]);
    chart.zoomTo({{3000.5, 4100.25}, {76, 86}});
    EXPECT_EQ(differences(chart), "") << "zoomed";
    chart.panBy(123, 0);
    EXPECT_EQ(differences(chart), "") << "panned";
    EXPECT_TRUE(chart.undoZoom());
    EXPECT_TRUE(chart.undoZoom());
    EXPECT_EQ(differences(chart), "") << "back to the full view";
}

// A live plot: points arrive one second at a time. The cached picture must show them exactly
// as a chart that got all points at once, both in the growing full view and in a zoomed one.
TEST(ChartPicture, AppendedPointsShowAsIfDrawnAfresh)
{
    const auto y = [](int i) { return i % 500 < 3 ? kNoValuePlot : 80 + 5 * std::sin(i * 0.002) + noise(i); };
    CChart live;
    fill(live, {"", 6000, 1, y});
    live.zoomTo({{2000, 9000}, {70, 90}});
    draw(live);
    for (int i = 6000; i < 6600; ++i) {
        const double x = i, v = y(i);
        live.appendPoints(0, &x, &v, 1);
        if (i % 97 == 0)
            draw(live); // the picture is brought up to date between appends
    }
    CChart fresh;
    fill(fresh, {"", 6600, 1, y});
    fresh.zoomTo(live.view());
    const QImage a = draw(live);
    const QImage b = draw(fresh);
    EXPECT_EQ(spans(a, live.plotArea()), spans(b, fresh.plotArea())) << "zoomed";
    EXPECT_EQ(a, b) << "zoomed";

    live.resetZoom();
    fresh.resetZoom();
    const double x = 6600, v = 95;
    live.appendPoints(0, &x, &v, 1);
    fresh.appendPoints(0, &x, &v, 1);
    EXPECT_EQ(draw(live), draw(fresh)) << "full view";
}

// The cache re-reduces only the tail on an append, and its pieces equal a reduction from scratch.
TEST(DecimationCache, AppendReducesOnlyTheNewPointsAndMatchesAFreshReduction)
{
    sCurve curve;
    const auto y = [](int i) { return i % 1000 < 5 ? kNoValuePlot : std::sin(i * 0.01) + noise(i); };
    for (int i = 0; i < 20000; ++i) {
        curve.x.push_back(i);
        curve.y.push_back(y(i));
    }
    const sRange window{0, 30000};
    CDecimationCache cache;
    cache.pieces(0, curve, kNoValuePlot, window, 700, 1);
    const std::size_t first = cache.pointsReduced();
    EXPECT_EQ(first, 20000u);
    for (int i = 20000; i < 21000; ++i) {
        curve.x.push_back(i);
        curve.y.push_back(y(i));
        cache.pieces(0, curve, kNoValuePlot, window, 700, 1);
    }
    // Each append re-reduces at most the last column (about 43 points) and the new point.
    EXPECT_LT(cache.pointsReduced() - first, 1000u * 50);
    CDecimationCache fresh;
    const auto* incremental = cache.pieces(0, curve, kNoValuePlot, window, 700, 1);
    const auto* scratch = fresh.pieces(0, curve, kNoValuePlot, window, 700, 1);
    ASSERT_NE(incremental, nullptr);
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(incremental->pieces, scratch->pieces);

    // A new revision (the curves were replaced) or a falling x starts afresh.
    curve.x.push_back(5);
    curve.y.push_back(1);
    EXPECT_EQ(cache.pieces(0, curve, kNoValuePlot, window, 700, 1), nullptr) << "x falls: drawn point by point";
    curve.x.back() = 30000;
    EXPECT_NE(cache.pieces(0, curve, kNoValuePlot, window, 700, 2), nullptr);
}
