/*
 * Checks the chart arithmetic outside any widget. It covers the data-to-pixel mapping, the choice
 * of axis ticks, and the splitting of curves where a value is missing. It also covers min/max
 * thinning of dense curves, the zoom undo stack, which drawn area a point hits, the extent of the
 * visible data, and pushing a view back inside its limits. Each test feeds fixed inputs and
 * compares with values worked out by hand.
 */
#include "ui/charts/ChartGeometry.h"
#include "ui/charts/ChartHit.h"
#include "ui/charts/ChartModel.h"
#include "ui/charts/CurveSampling.h"
#include "ui/charts/CZoomStack.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace qrn::ui::chart;

TEST(AxisMap, MapsBothWaysIncludingAnUpwardAxis)
{
    // Linear mapping: for example, 15 is halfway through 10 to 20, so it lands at 350. A value of
    // 30 lies outside the range and extrapolates to 1100.
    const CAxisMap x({10, 20}, 100, 600);
    // 0.5 is three quarters of the way from -1 to 1, so it maps to 400 − 300 = 100.
    const CAxisMap y({-1, 1}, 400, 0); // screen y grows downwards
    struct {
        const CAxisMap* map;
        double value;
        double pixel;
    } cases[] = {{&x, 10, 100}, {&x, 20, 600}, {&x, 15, 350}, {&x, 30, 1100}, {&y, -1, 400}, {&y, 1, 0}, {&y, 0.5, 100}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.map->toPixel(c.value), c.pixel);
        EXPECT_DOUBLE_EQ(c.map->toData(c.pixel), c.value);
    }
}

// For 97 to 104 with 3 ticks, the step is 2.5 and the first multiple inside the range is 97.5. For
// -0.3 to 0.7, the step is 0.25; -0.25 is the first tick inside the range, and 0.75 falls outside
// it.
TEST(AxisTicks, NiceStepsInsideTheRange)
{
    struct {
        sRange range;
        int count;
        std::vector<double> expected;
    } cases[] = {
        {{0, 10}, 5, {0, 2, 4, 6, 8, 10}},
        {{-0.3, 0.7}, 4, {-0.25, 0, 0.25, 0.5}},
        {{97, 103}, 3, {98, 100, 102}},
        {{97, 104}, 3, {97.5, 100, 102.5}},
    };
    for (const auto& c : cases) {
        const auto ticks = niceTicks(c.range, c.count);
        ASSERT_EQ(ticks.size(), c.expected.size());
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.expected[i], 1e-12);
    }
    // A range of zero width gives no ticks.
    EXPECT_TRUE(niceTicks({5, 5}, 4).empty());
}

// The pieces are half-open index spans. The cases show -99999 breaking a chromatogram curve, -9999
// and NaN breaking a plot curve, and -9999 counting as a real value in a chromatogram.
TEST(NoValueSplit, MarkersAndNotANumberBreakTheCurve)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        std::vector<double> y;
        double marker;
        std::vector<sIndexSpan> pieces;
    } cases[] = {
        {{1, 2, 3}, kNoValueChrom, {{0, 3}}},
        {{-99999, 1, 2, -99999, -99999, 3, -99999}, kNoValueChrom, {{1, 3}, {5, 6}}},
        {{1, -9999, 2}, kNoValuePlot, {{0, 1}, {2, 3}}},
        {{1, -9999, 2}, kNoValueChrom, {{0, 3}}}, // -9999 is a value in a chromatogram
        {{1, nan, 2}, kNoValuePlot, {{0, 1}, {2, 3}}},
        {{-9999, -9999}, kNoValuePlot, {}},
        {{}, kNoValuePlot, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitAtNoValue(c.y, c.marker), c.pieces);
}

TEST(MinMaxDecimation, KeepsEveryColumnsMinimumAndMaximum)
{
    // A fixed seed keeps the noise the same on every run.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    const std::size_t n = 100000;
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<double>(i) * 0.01;
        y[i] = std::sin(i * 0.0007) * 10 + noise(random);
    }
    // Lone extremes that a plain step-by-step thinning could drop.
    y[31337] = 80;  // a single spike
    y[77777] = -80; // and a dip
    const int columns = 700;
    const sRange window{0, x.back()};
    std::vector<sPointD> out;
    decimateMinMax(x, y, {0, n}, window, columns, out);
    // At most four points per column, counting the extra column for the last x.
    EXPECT_LE(out.size(), static_cast<std::size_t>(columns + 1) * 4);
    EXPECT_GT(out.size(), static_cast<std::size_t>(columns));
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](auto& a, auto& b) { return a.x < b.x; }));

    // Every column's extremes of the raw data are among the kept points.
    std::vector<double> colMin(columns + 1, 1e300), colMax(columns + 1, -1e300);
    std::vector<double> keptMin(columns + 1, 1e300), keptMax(columns + 1, -1e300);
    // Column of an x value: 999.99 / 999.99 × 700 = 700, the extra column, and the clamp to
    // `columns` keeps any value from going past it.
    auto col = [&](double v) { return std::min(columns, static_cast<int>(std::floor(v / window.span() * columns))); };
    for (std::size_t i = 0; i < n; ++i) {
        colMin[col(x[i])] = std::min(colMin[col(x[i])], y[i]);
        colMax[col(x[i])] = std::max(colMax[col(x[i])], y[i]);
    }
    for (const auto& p : out) {
        keptMin[col(p.x)] = std::min(keptMin[col(p.x)], p.y);
        keptMax[col(p.x)] = std::max(keptMax[col(p.x)], p.y);
    }
    // The kept points must hold exactly the raw minimum and maximum of every column.
    for (int c = 0; c <= columns; ++c) {
        EXPECT_EQ(keptMin[c], colMin[c]) << c;
        EXPECT_EQ(keptMax[c], colMax[c]) << c;
    }
}

TEST(MinMaxDecimation, WindowKeepsOneNeighbourEachSide)
{
    const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> y{0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    std::vector<sPointD> out;
    // The window 3.5 to 5.5 holds x = 4 and 5. Their outer neighbours, 3 and 6, are kept too, so
    // the line reaches the window's edges, which gives 4 points.
    decimateMinMax(x, y, {0, 10}, {3.5, 5.5}, 100, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.front().x, 3);
    EXPECT_EQ(out.back().x, 6);
    out.clear();
    // Fewer points than columns: nothing is lost.
    decimateMinMax(x, y, {0, 10}, {0, 9}, 100, out);
    EXPECT_EQ(out.size(), 10u);
}

TEST(ZoomStack, UndoReturnsInReverseOrder)
{
    CZoomStack stack;
    const sView a{{0, 10}, {0, 1}}, b{{2, 8}, {0, 1}}, c{{3, 4}, {0.2, 0.4}};
    EXPECT_FALSE(stack.zoomed());
    // On an empty stack, undo returns the view it was given.
    EXPECT_EQ(stack.undo(a), a) << "nothing to undo gives the fallback";
    stack.push(a);
    stack.push(b);
    EXPECT_EQ(stack.depth(), 2u);
    // original returns the first view pushed, not the fallback.
    EXPECT_EQ(stack.original(c), a);
    EXPECT_EQ(stack.undo(c), b);
    EXPECT_EQ(stack.undo(c), a);
    EXPECT_FALSE(stack.zoomed());
    for (std::size_t i = 0; i < CZoomStack::kMaxDepth + 5; ++i)
        stack.push({{double(i), double(i) + 1}, {0, 1}});
    EXPECT_EQ(stack.depth(), CZoomStack::kMaxDepth);
    // After kMaxDepth + 5 pushes, the first five are dropped, so the oldest remaining view starts
    // at 5.
    EXPECT_EQ(stack.original(a).x.min, 5) << "the oldest entries go first";
}

TEST(HitTest, TheTopmostAreaWins)
{
    // The cases show each area given by its corners, with the right edge excluded, so (150, 60)
    // misses the second area.
    const std::vector<sHitArea> areas{
        {0, 0, 100, 100, {HitKind::LineAnnotation, 0, -1}},
        {50, 50, 150, 70, {HitKind::TableRow, 0, 3}},
    };
    struct {
        double x, y;
        sChartHit hit;
    } cases[] = {
        {10, 10, {HitKind::LineAnnotation, 0, -1}},
        {60, 60, {HitKind::TableRow, 0, 3}},
        {149, 69, {HitKind::TableRow, 0, 3}},
        {150, 60, {}},
        {200, 200, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findHit(areas, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(DataExtent, IgnoresPointsWithoutValue)
{
    sChartModel model;
    model.noValue = kNoValuePlot;
    // The -9999 value and the hidden curve are both left out of the extent.
    model.curves.push_back({"a", 0, 1, true, {0, 1, 2, 3}, {5, -9999, 15, 10}});
    model.curves.push_back({"hidden", 0, 1, false, {-100, 100}, {-1000, 1000}});
    const sView v = dataExtent(model);
    EXPECT_EQ(v.x, (sRange{0, 3}));
    // y runs from 5 to 15 and is padded by 0.5 at each end (5% of the span of 10), while x is not
    // padded.
    EXPECT_NEAR(v.y.min, 4.5, 1e-9);
    EXPECT_NEAR(v.y.max, 15.5, 1e-9);
}

TEST(KeptInside, MovesBackWhatSticksOutAndKeepsTheSize)
{
    const sView limits{{0, 100}, {0, 10}};
    struct Case {
        sView view;
        sView expected;
    };
    // A view keeps its size and is shifted back inside the limits. A view wider than the limits is
    // only moved to start at the lower limit, so -10 to 200 becomes 0 to 210.
    for (const Case& c : {Case{{{20, 40}, {2, 6}}, {{20, 40}, {2, 6}}},
                          Case{{{-5, 15}, {2, 6}}, {{0, 20}, {2, 6}}},
                          Case{{{90, 110}, {8, 12}}, {{80, 100}, {6, 10}}},
                          Case{{{-10, 200}, {2, 6}}, {{0, 210}, {2, 6}}}})
        EXPECT_EQ(keptInside(c.view, limits), c.expected);
}
