// Time per repaint of long curves, drawn through per-pixel min/max decimation (the reduced
// curves kept as a picture between repaints) or with every point, offscreen into an image of a
// typical plot size; and what a rebuild or a one-second append costs on top.
#include "ui/charts/CChart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace qrn::ui;

namespace {

void fill(CChart& chart, int curves, int points, bool withGaps)
{
    chart.reset();
    auto& model = chart.model();
    model.noValue = chart::kNoValuePlot;
    for (int c = 0; c < curves; ++c) {
        chart::sCurve curve;
        curve.name = "Kurve " + std::to_string(c + 1);
        curve.color = 0x204060u + 0x1F2F10u * static_cast<unsigned>(c);
        curve.x.resize(points);
        curve.y.resize(points);
        for (int i = 0; i < points; ++i) {
            curve.x[i] = i;
            curve.y[i] = c + std::sin(i * 0.001 * (c + 1)) + 0.2 * std::sin(i * 0.9);
            if (withGaps && i % 3000 < 20)
                curve.y[i] = chart::kNoValuePlot;
        }
        model.curves.push_back(std::move(curve));
    }
    chart.rebuild();
}

// One repaint per iteration; with `rebuildEach`, after new curves were handed over (rebuild), so
// the decimation and the picture are made afresh; with `annotationsEach`, after a changed table
// (the picture is drawn afresh, the decimation kept).
void repaint(benchmark::State& state, int curves, int points, bool rebuildEach = false, bool annotationsEach = false)
{
    CChart chart;
    chart.resize(1200, 700);
    fill(chart, curves, points, true);
    chart.setIntProperty(CChart::IntProperty::Decimate, static_cast<int>(state.range(0)));
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        if (rebuildEach)
            chart.rebuild();
        if (annotationsEach)
            chart.refreshAnnotations();
        QPainter p(&image);
        chart.render(p, image.rect());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves) * points);
    state.SetLabel(state.range(0) ? "decimated" : "every point");
}

// Four hours of one-second values, eight curves.
void BM_FourHourPlot(benchmark::State& state)
{
    repaint(state, 8, 14400);
}
BENCHMARK(BM_FourHourPlot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Six overlaid 100000-point curves.
void BM_Overlay6x100k(benchmark::State& state)
{
    repaint(state, 6, 100000);
}
BENCHMARK(BM_Overlay6x100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A chromatogram view: six overlaid 20000-point curves (three channels of two runs): a plain
// repaint, one after new curves (rebuild), and one after the legend's cursor read-out changed,
// as it does with every mouse move.
void BM_Chrom6x20k(benchmark::State& state)
{
    repaint(state, 6, 20000);
}
BENCHMARK(BM_Chrom6x20k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Chrom6x20kAfterRebuild(benchmark::State& state)
{
    repaint(state, 6, 20000, true);
}
BENCHMARK(BM_Chrom6x20kAfterRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Chrom6x20kAfterReadout(benchmark::State& state)
{
    repaint(state, 6, 20000, false, true);
}
BENCHMARK(BM_Chrom6x20kAfterReadout)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same chart without curves: frame, ticks, labels and background, the floor of a repaint.
void BM_AxesOnly(benchmark::State& state)
{
    repaint(state, 0, 0);
}
BENCHMARK(BM_AxesOnly)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FourHourPlotAfterRebuild(benchmark::State& state)
{
    repaint(state, 8, 14400, true);
}
BENCHMARK(BM_FourHourPlotAfterRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Overlay6x100kAfterRebuild(benchmark::State& state)
{
    repaint(state, 6, 100000, true);
}
BENCHMARK(BM_Overlay6x100kAfterRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A live plot of eight curves with four hours in it: one point per curve and second, then a
// repaint. Arg 1: zoomed into the last hour and a half past the newest point (the window stays,
// so only the new column is reduced and drawn again); arg 0: the full view, which grows with
// every point (the window changes, so everything is reduced again).
void BM_FourHourAppend(benchmark::State& state)
{
    CChart chart;
    chart.resize(1200, 700);
    fill(chart, 8, 14400, false);
    const bool zoomed = state.range(0) != 0;
    if (zoomed)
        chart.zoomTo({{14400 - 3600, 14400 + 1800}, {-2, 10}});
    QImage image(chart.size(), QImage::Format_RGB32);
    double x = 14400;
    for (auto _ : state) {
        for (int c = 0; c < 8; ++c) {
            const double y = c + std::sin(x * 0.001 * (c + 1)) + 0.2 * std::sin(x * 0.9);
            chart.appendPoints(c, &x, &y, 1);
        }
        x += 1;
        QPainter p(&image);
        chart.render(p, image.rect());
    }
    state.SetItemsProcessed(state.iterations() * 8);
    state.SetLabel(zoomed ? "fixed window" : "growing window");
}
BENCHMARK(BM_FourHourAppend)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
