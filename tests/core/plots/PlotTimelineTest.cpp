/*
 * Tests for CPlotTimeline and CurvePalette. CPlotTimeline maps one sample per second onto a fixed
 * window of points and derives display values from raw ones. Each test calls Reset with a start
 * time, a window length, one range per curve and two flags, then feeds Tick one second at a time
 * with values and units; Fill can write earlier samples before the current point. Results are read
 * back through Raw, Display, Axis, Stats, IndexAt and the mode flags.
 */
#include "core/plots/CPlotTimeline.h"
#include "core/plots/CurvePalette.h"

#include <gtest/gtest.h>

#include <set>

namespace qrn {
namespace {

// 2026-03-29 00:59:30 UTC: half a minute before the clocks in central Europe go forward.
constexpr std::int64_t kStart = 1774745970;

// A copy of units goes to shownUnits before units is moved into matrixUnits, so both end up
// holding the same units.
CPlotTimeline::sTickInput input(std::vector<std::optional<double>> values, std::vector<std::string> units)
{
    CPlotTimeline::sTickInput in;
    in.values = std::move(values);
    in.shownUnits = units;
    in.matrixUnits = std::move(units);
    return in;
}

TEST(PlotTimeline, TheWindowStartsAtTheMinuteAndScrollsByTwoMinutesAfterTen)
{
    CPlotTimeline t;
    // The window has 600 points and kStart lies 30 s past the minute, so the window starts at
    // kStart - 30 and the current point is 30.
    t.Reset(kStart, CPlotTimeline::kTenMinutes, {{0, 10}}, false, false);
    EXPECT_EQ(t.WindowStart(), kStart - 30);
    EXPECT_EQ(t.CurrentPoint(), 30);
    int scrolls = 0;
    std::int64_t now = kStart;
    // Seconds kStart to kStart + 569 fill points 30 to 599, each with its offset from kStart, so
    // the last point holds 569 and no scroll happens yet.
    for (; now < kStart + 570; ++now) {
        const auto r = t.Tick(now, input({double(now - kStart)}, {"bar"}));
        scrolls += r.scrolled;
        ASSERT_LT(r.point, 600);
    }
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(t.Raw(0, 30), 0.0);
    EXPECT_EQ(t.Raw(0, 599), 569.0);
    // The next second is past the window: the oldest 120 points drop out.
    const auto r = t.Tick(now, input({570.0}, {"bar"}));
    EXPECT_TRUE(r.scrolled);
    EXPECT_TRUE(r.redrawAll);
    // With 120 points dropped, the new sample lands at 600 - 120 = 480, and the old point 120
    // holds offset 120 - 30 = 90.
    EXPECT_EQ(r.point, 480);
    EXPECT_EQ(t.WindowStart(), kStart - 30 + 120);
    EXPECT_EQ(t.Raw(0, 0), 90.0); // was point 120
    EXPECT_EQ(t.Raw(0, 479), 569.0);
    EXPECT_EQ(t.Raw(0, 481), CPlotTimeline::kNoValue);
    EXPECT_EQ(*t.FirstValueTime(), t.WindowStart());
}

// The local clock jumps an hour at kStart + 30; the UTC seconds do not, so every second is one
// point: none missing, none twice.
TEST(PlotTimeline, ADaylightSavingChangeNeitherDropsNorRepeatsPoints)
{
    CPlotTimeline t;
    t.Reset(kStart, CPlotTimeline::kTenMinutes, {{0, 1}}, false, false);
    // 120 ticks of value 1; with exactly one point per UTC second, exactly 120 points carry a
    // value.
    for (std::int64_t now = kStart; now < kStart + 120; ++now)
        t.Tick(now, input({1.0}, {"bar"}));
    int withValue = 0;
    for (int i = 0; i < t.Points(); ++i)
        withValue += t.Raw(0, i) != CPlotTimeline::kNoValue;
    EXPECT_EQ(withValue, 120);
}

TEST(PlotTimeline, TheCurrentPointStaysInsideTheWindowWhateverTheClockDoes)
{
    CPlotTimeline t;
    t.Reset(kStart, CPlotTimeline::kTenMinutes, {{0, 1}}, false, false);
    // The clock jumps within the window, to its end, far past it, by three days, and back by 100
    // s; after each jump the current point must stay within 0 to 599.
    for (std::int64_t jump : {0, 599, 600, 3000, 86400 * 3, -100}) {
        const auto r = t.Tick(kStart + jump, input({1.0}, {"bar"}));
        EXPECT_LT(r.point, 600) << jump;
        EXPECT_LT(t.CurrentPoint(), 600) << jump;
        EXPECT_GE(t.CurrentPoint(), 0) << jump;
    }
}

struct sModeCase {
    std::vector<std::string> shown;
    std::vector<std::string> matrix;
    bool decidedBefore;
    bool decided;
    bool percent;
};

class PercentMode : public ::testing::TestWithParam<sModeCase> {};

TEST_P(PercentMode, DependsOnTheUnitsAndWaitsForUnknownOnes)
{
    const auto& c = GetParam();
    CPlotTimeline t;
    // Every curve gets range 0..1, so only the units decide the mode.
    std::vector<CPlotTimeline::sCurveSetup> curves(c.shown.size(), {0, 1});
    t.Reset(kStart, 600, curves, false, false);
    std::vector<std::optional<double>> values(c.shown.size(), 0.5);
    if (c.decidedBefore) {
        CPlotTimeline::sTickInput known;
        known.values = values;
        known.shownUnits = known.matrixUnits = std::vector<std::string>(c.shown.size(), "bar");
        // kStart - 1 + 1 is kStart: one tick with every unit bar settles the mode before the tick
        // under test at kStart + 1.
        t.Tick(kStart - 1 + 1, known);
    }
    CPlotTimeline::sTickInput in;
    in.values = values;
    in.shownUnits = c.shown;
    in.matrixUnits = c.matrix;
    t.Tick(kStart + 1, in);
    EXPECT_EQ(t.ModeDecided(), c.decided);
    EXPECT_EQ(t.PercentMode(), c.percent);
}

// Fields in order: shown units, matrix units, decided by an earlier tick, expected decided,
// expected percent mode.
INSTANTIATE_TEST_SUITE_P(
    Plots, PercentMode,
    ::testing::Values(sModeCase{{"bar"}, {"bar"}, false, true, false},
                      sModeCase{{"mol%"}, {"bar"}, false, true, false}, // one curve: never
                      sModeCase{{"bar", "bar"}, {"bar", "bar"}, false, true, false},
                      sModeCase{{"bar", "mol%"}, {"bar", "mol%"}, false, true, true},
                      // A unit still unknown: the mode waits...
                      sModeCase{{"bar", "???"}, {"bar", "mol%"}, false, false, false},
                      // ...unless it was decided once; then the matrix's unit stands in.
                      sModeCase{{"bar", "???"}, {"bar", "mol%"}, true, true, true},
                      sModeCase{{"bar", "???"}, {"bar", "bar"}, true, true, false}));

TEST(PlotTimeline, InPercentModeAWiderValueRedrawsTheEarlierPointsLower)
{
    CPlotTimeline t;
    // Under autoscale the bar curve's range follows its values, so after 10 and 20 the first point
    // sits at 0 % and the second at 100 %.
    t.Reset(kStart, 600, {{0, 1}, {0, 1}}, true, false);
    t.Tick(kStart, input({10.0, 1.0}, {"bar", "mol%"}));
    t.Tick(kStart + 1, input({20.0, 1.0}, {"bar", "mol%"}));
    ASSERT_TRUE(t.PercentMode());
    const int first = t.IndexAt(double(kStart)).value();
    EXPECT_DOUBLE_EQ(t.Display(0, first), 0.0);
    EXPECT_DOUBLE_EQ(t.Display(0, first + 1), 100.0);
    // 30 widens the range to 10..30, so the earlier 20 maps to (20 - 10) / 20 = 50 %, and every
    // earlier point must be redrawn.
    const auto r = t.Tick(kStart + 2, input({30.0, 1.0}, {"bar", "mol%"}));
    EXPECT_TRUE(r.redrawAll);
    EXPECT_DOUBLE_EQ(t.Display(0, first + 2), 100.0);
    EXPECT_DOUBLE_EQ(t.Display(0, first + 1), 50.0);
}

// A curve whose range is a single value has no percentages; drawn at its raw value it would
// leave the 0..100 axis (a pressure of 1013 mbar at 1013 %), so it runs through the middle.
struct sFlatCase {
    const char* name;
    bool autoscale;
    CPlotTimeline::sCurveSetup entry; // of the flat curve
    double value;                     // its value at every tick
    double drawn;
};

class FlatCurveInPercentMode : public ::testing::TestWithParam<sFlatCase> {};

TEST_P(FlatCurveInPercentMode, RunsThroughTheMiddleOfTheAxis)
{
    const sFlatCase& c = GetParam();
    CPlotTimeline t;
    // The first curve rises 0, 10, 20 in bar while the second stays at c.value in mbar; the units
    // differ, so percent mode is on.
    t.Reset(kStart, 600, {{0, 100}, c.entry}, c.autoscale, false);
    for (int i = 0; i < 3; ++i)
        t.Tick(kStart + i, input({10.0 * i, c.value}, {"bar", "mbar"}));
    ASSERT_TRUE(t.PercentMode());
    const int first = t.IndexAt(double(kStart)).value();
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(t.Display(1, first + i), c.drawn) << i;
        EXPECT_DOUBLE_EQ(t.Raw(1, first + i), c.value) << "the value itself is kept (legend, CSV)";
    }
}

// Only the open entry range gives a real percentage: (1013 - 1000) / (1020 - 1000) = 65 %. The
// other three ranges hold a single value, either through autoscale over a constant or by entry.
INSTANTIATE_TEST_SUITE_P(
    Plots, FlatCurveInPercentMode,
    ::testing::Values(sFlatCase{"AutoscaleFirstValues", true, {0, 1}, 1013.0, 50.0},
                      sFlatCase{"AutoscaleNegative", true, {0, 1}, -40.0, 50.0},
                      sFlatCase{"EntryRangeOfOneValue", false, {5, 5}, 1013.0, 50.0},
                      sFlatCase{"EntryRangeOpen", false, {1000, 1020}, 1013.0, 65.0}),
    [](const ::testing::TestParamInfo<sFlatCase>& info) { return std::string(info.param.name); });

TEST(PlotTimeline, AFlatCurveMovesOffTheMiddleOnceItsRangeOpens)
{
    CPlotTimeline t;
    t.Reset(kStart, 600, {{0, 1}, {0, 1}}, true, false);
    t.Tick(kStart, input({1.0, 80.0}, {"bar", "°C"}));
    t.Tick(kStart + 1, input({2.0, 80.0}, {"bar", "°C"}));
    const int first = t.IndexAt(double(kStart)).value();
    EXPECT_DOUBLE_EQ(t.Display(1, first + 1), 50.0);
    // 80.5 opens the second curve's autoscaled range to 80..80.5. The earlier 80 drops to 0 %, the
    // new value goes to 100 %, and all points are redrawn.
    const auto r = t.Tick(kStart + 2, input({3.0, 80.5}, {"bar", "°C"}));
    EXPECT_TRUE(r.redrawAll);
    EXPECT_DOUBLE_EQ(t.Display(1, first), 0.0);
    EXPECT_DOUBLE_EQ(t.Display(1, first + 2), 100.0);
}

TEST(PlotTimeline, WithoutPercentModeTheAxisFollowsEveryCurvesValuesUnderAutoscale)
{
    CPlotTimeline t;
    // Both curves are in bar, so percent mode stays off. Under autoscale the axis spans every
    // value seen (2, 3, 1 and 7 give 1..7), and each curve's range equals the axis.
    t.Reset(kStart, 600, {{0, 1}, {5, 6}}, true, false);
    t.Tick(kStart, input({2.0, 3.0}, {"bar", "bar"}));
    t.Tick(kStart + 1, input({1.0, 7.0}, {"bar", "bar"}));
    EXPECT_FALSE(t.PercentMode());
    EXPECT_EQ(t.Axis(), (CPlotTimeline::sRange{1.0, 7.0}));
    EXPECT_EQ(t.CurveRange(1), t.Axis());
    // Without autoscale the first entry's range is the axis.
    t.SetRanges({{0, 10}, {5, 6}}, false);
    EXPECT_EQ(t.Axis(), (CPlotTimeline::sRange{0, 10}));
}

TEST(PlotTimeline, EarlierSamplesFillTheWindowBeforeTheCurrentPoint)
{
    CPlotTimeline t;
    // The check below only requires kStart to fall within four hours after the window start.
    t.Reset(kStart, CPlotTimeline::kFourHours, {{0, 1}}, false, true);
    EXPECT_LT(kStart - t.WindowStart(), CPlotTimeline::kFourHours);
    std::vector<double> history(CPlotTimeline::kFourHours, 4.0);
    // -1e22 is handed to Fill as the marker for no value. The history ends at kStart - 1, so the
    // second-to-last entry makes a gap at kStart - 2.
    history[history.size() - 2] = -1e22;
    const int set = t.Fill(0, kStart - 1, history, -1e22);
    // The window start to kStart - 1 inclusive is kStart - WindowStart() points. The gap is not
    // counted, leaving one fewer; older history falls before the window.
    EXPECT_EQ(set, static_cast<int>(kStart - 1 - t.WindowStart()));
    EXPECT_EQ(t.Raw(0, t.IndexAt(double(kStart - 1)).value()), 4.0);
    EXPECT_EQ(t.Raw(0, t.IndexAt(double(kStart - 2)).value()), CPlotTimeline::kNoValue);
    EXPECT_EQ(*t.FirstValueTime(), t.WindowStart());
}

TEST(PlotTimeline, MarkerStatisticsCoverThePointsBetweenBothMarkers)
{
    CPlotTimeline t;
    t.Reset(kStart, 600, {{0, 1}}, false, false);
    const double values[] = {4, 2, 8, 6};
    for (int i = 0; i < 4; ++i)
        t.Tick(kStart + i, input({values[i]}, {"bar"}));
    // A tick without a value leaves a gap at point a + 4.
    t.Tick(kStart + 4, input({std::nullopt}, {"bar"}));
    const int a = t.IndexAt(double(kStart)).value();
    // Over 4, 2, 8, 6 and the gap: count 4, min 2, max 8, average 20 / 4 = 5.
    auto s = t.Stats(0, a + 4, a); // either order
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(*s.min, 2.0);
    EXPECT_EQ(*s.max, 8.0);
    EXPECT_EQ(*s.average, 5.0);
    EXPECT_FALSE(s.difference); // the second marker is on a gap
    // Between a and a + 3 both markers sit on values, so the difference is 6 - 4 = 2.
    s = t.Stats(0, a, a + 3);
    EXPECT_EQ(*s.difference, 2.0);
}

TEST(CurvePalette, HandsOutDistinctColoursInOrder)
{
    const auto& colors = CurvePalette::Colors();
    // All kSize colours are distinct. FirstUnused skips the used colours 0 and 2 and returns
    // colour 1.
    EXPECT_EQ(std::set<std::uint32_t>(colors.begin(), colors.end()).size(), CurvePalette::kSize);
    EXPECT_EQ(CurvePalette::FirstUnused({colors[0], colors[2]}), colors[1]);
}

} // namespace
} // namespace qrn
