// The live plot's costs: one second of a plot with 8 curves of 600 points (the time window takes
// the point, the chart shows it, the widget repaints), and opening a four-hour look-back of 8
// curves (8 x 14400 samples from the status tables into the window, the chart built and painted
// for the first time), decimated and with every point.
#include "core/plots/CPlotTimeline.h"
#include "ui/charts/CChart.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace qrn;
using namespace qrn::ui;

namespace {

constexpr int kCurves = 8;
constexpr std::int64_t kNow = 1774745970;

std::vector<CPlotTimeline::sCurveSetup> setups() { return std::vector<CPlotTimeline::sCurveSetup>(kCurves, {0, 100}); }

double sample(int curve, std::int64_t t) { return 50 + 10 * std::sin(t * 0.01 * (curve + 1)) + curve; }

// The chart's curves from the window, as the widget hands them over on a rebuild.
void handOver(const CPlotTimeline& t, CChart& chart)
{
    auto& model = chart.model();
    model.curves.clear();
    model.noValue = CPlotTimeline::kNoValue;
    model.xIsTime = true;
    model.autoScaleX = false;
    model.autoScaleY = false;
    model.fixedX = {double(t.WindowStart()), double(t.WindowStart() + t.Points())};
    model.fixedY = {0, 100};
    const int count = t.NewestPoint() ? *t.NewestPoint() + 1 : 0;
    for (int c = 0; c < t.CurveCount(); ++c) {
        chart::sCurve curve;
        curve.color = 0x204060u + 0x1F2F10u * static_cast<unsigned>(c);
        curve.x.resize(std::size_t(count));
        curve.y.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            curve.x[std::size_t(i)] = double(t.TimeOf(i));
            curve.y[std::size_t(i)] = t.Display(c, i);
        }
        model.curves.push_back(std::move(curve));
    }
    chart.rebuild();
}

void BM_PlotTick(benchmark::State& state)
{
    CPlotTimeline t;
    t.Reset(kNow, CPlotTimeline::kTenMinutes, setups(), true, false);
    CPlotTimeline::sTickInput in;
    in.shownUnits = in.matrixUnits = std::vector<std::string>(kCurves, "bar");
    in.values.resize(kCurves);
    std::int64_t now = kNow;
    for (int i = 0; i < 500; ++i, ++now) {
        for (int c = 0; c < kCurves; ++c)
            in.values[std::size_t(c)] = sample(c, now);
        t.Tick(now, in);
    }
    CChart chart;
    chart.resize(1200, 700);
    handOver(t, chart);
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        for (int c = 0; c < kCurves; ++c)
            in.values[std::size_t(c)] = sample(c, now);
        const auto r = t.Tick(now, in);
        if (r.redrawAll) {
            handOver(t, chart);
        } else {
            const double x = double(t.TimeOf(r.point));
            for (int c = 0; c < kCurves; ++c) {
                const double y = t.Display(c, r.point);
                chart.appendPoints(c, &x, &y, 1);
            }
        }
        QPainter p(&image);
        chart.render(p, image.rect());
        ++now;
    }
    state.SetItemsProcessed(state.iterations() * kCurves);
}
BENCHMARK(BM_PlotTick)->Unit(benchmark::kMicrosecond);

// Time to first paint of a four-hour look-back.
void BM_OpenFourHourLookBack(benchmark::State& state)
{
    std::vector<std::vector<double>> history(kCurves, std::vector<double>(CPlotTimeline::kFourHours));
    for (int c = 0; c < kCurves; ++c)
        for (int i = 0; i < CPlotTimeline::kFourHours; ++i)
            history[std::size_t(c)][std::size_t(i)] = sample(c, kNow - CPlotTimeline::kFourHours + i);
    CChart chart;
    chart.resize(1200, 700);
    chart.setIntProperty(CChart::IntProperty::Decimate, static_cast<int>(state.range(0)));
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        CPlotTimeline t;
        t.Reset(kNow, CPlotTimeline::kFourHours, setups(), true, true);
        for (int c = 0; c < kCurves; ++c)
            t.Fill(c, kNow - 1, history[std::size_t(c)], -1e22);
        handOver(t, chart);
        QPainter p(&image);
        chart.render(p, image.rect());
    }
    state.SetItemsProcessed(state.iterations() * kCurves * CPlotTimeline::kFourHours);
    state.SetLabel(state.range(0) ? "decimated" : "every point");
}
BENCHMARK(BM_OpenFourHourLookBack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
