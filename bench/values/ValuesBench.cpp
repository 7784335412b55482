// The value grid's one-second tick with many rows: value and unit texts from the register cache
// of a simulated analyser on loopback, with and without a CSV recording line per tick.

#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CTreeItem.h"
#include "core/matrix/CVariableMatrix.h"
#include "ui/values/CGridValues.h"
#include "bench/support/LiveBenchDevice.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace qrn;

const std::filesystem::path kScratch = std::filesystem::temp_directory_path() / "qrn-values-bench";

// A menu of `rows` variables of the device's version (repeating them when the version has fewer).
CTreeItem bigMenu(const CDevice& device, int rows)
{
    CTreeItem menu;
    const CDeviceWerte& version = *device.Identity().matrixVersion;
    std::vector<const CDeviceValue*> usable;
    for (const CDeviceValue* v : version.descriptors)
        if (v->type != EValueType::Head && v->registerCount > 0)
            usable.push_back(v);
    for (int i = 0; i < rows; ++i)
        menu.members.push_back(usable[static_cast<std::size_t>(i) % usable.size()]);
    return menu;
}

void refreshGrid(benchmark::State& state, bool record)
{
    bench::LiveBenchDevice& s = bench::live();
    if (!s.device.Reader().Ready()) {
        state.SkipWithError("device not identified");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    ui::CGridValues grid;
    grid.setTimerRunning(false);
    grid.resize(1000, 600);
    const CTreeItem menu = bigMenu(s.device, rows);
    grid.fillFromMenu(s.device, menu, QStringLiteral("GC1: bench"));
    std::time_t clock = 1765540800;
    grid.setClock([&] { return ++clock; });
    std::filesystem::create_directories(kScratch);
    const std::string path = (kScratch / "bench.csv").string();
    if (record && !grid.startRecording(QString::fromStdString(path), 1).isEmpty()) {
        state.SkipWithError("cannot record");
        return;
    }
    for (int i = 0; i < 300; ++i) {
        grid.refresh();
        if (grid.model().rows().front().value != QStringLiteral("???"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto _ : state)
        grid.refresh();
    grid.stopRecording(false);
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}

// One tick of a grid of N rows; the time per iteration is the share of each second it costs.
void BM_GridRefresh(benchmark::State& state)
{
    refreshGrid(state, false);
}
BENCHMARK(BM_GridRefresh)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The same tick while recording: one CSV line of N values per tick (interval 1 s).
void BM_GridRefreshRecording(benchmark::State& state)
{
    refreshGrid(state, true);
}
BENCHMARK(BM_GridRefreshRecording)->Arg(500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
