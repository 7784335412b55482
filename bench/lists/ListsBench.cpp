// Filling the value grid from a custom list of 500 entries spread over three simulated analysers
// (each on its own loopback server), and one refresh tick of that grid.

#include "bench/support/LiveBenchDevice.h"
#include "core/lists/CCustomLists.h"
#include "ui/values/CGridValues.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <thread>

namespace {

using namespace qrn;

// ready() is true only when all three devices' readers report Ready.
struct ThreeDevices {
    std::array<bench::LiveBenchDevice, 3> live;
    std::vector<CDevice*> devices() { return {&live[0].device, &live[1].device, &live[2].device}; }
    bool ready()
    {
        for (auto& l : live)
            if (!l.device.Reader().Ready())
                return false;
        return true;
    }
};

// A function-local static, so the three devices are set up once and shared by both benchmarks.
ThreeDevices& site()
{
    static ThreeDevices three;
    return three;
}

// A site list of `count` entries: the version's variables in turn, each from the next device.
sValueList bigList(int count)
{
    ThreeDevices& s = site();
    sValueList list{kListSite, kModeSiteDevices, "bench", "", "", {}};
    std::vector<const CDeviceValue*> usable;
    for (const CDeviceValue* v : s.live[0].device.Identity().matrixVersion->descriptors)
        if (v->type != EValueType::Head && v->registerCount > 0 && v->accessKind && v->accessKind->letter != 'I')
            usable.push_back(v);
    // Variables without registers, Head entries, and those with no access kind or access letter
    // 'I' are skipped. Entry i takes device i % 3 and usable variable (i / 3) modulo the usable
    // count; for example, i = 7 gives device 1 and variable 2.
    for (int i = 0; i < count; ++i)
        list.entries.push_back({CListEntry::kParticularDevice, s.devices()[static_cast<std::size_t>(i % 3)],
                                usable[static_cast<std::size_t>(i / 3) % usable.size()]});
    return list;
}

void BM_FillGridFromList(benchmark::State& state)
{
    ThreeDevices& s = site();
    if (!s.ready()) {
        state.SkipWithError("devices not identified");
        return;
    }
    CCustomLists lists(bench::shippedMatrix());
    lists.SetDevices([&] { return s.devices(); });
    const sValueList list = bigList(static_cast<int>(state.range(0)));
    ui::CGridValues grid;
    // With the timer stopped, the grid refreshes only when the benchmark calls refresh.
    grid.setTimerRunning(false);
    grid.resize(1000, 600);
    for (auto _ : state) {
        // Each iteration also rebuilds the rows and title in CCustomLists, so that work is timed
        // along with the fill. MeasureProcessCPUTime counts CPU on all threads.
        grid.fillFromVariables(lists.Rows(list, &s.live[0].device),
                               QString::fromStdString(lists.GridTitle(list, &s.live[0].device, 0)));
        benchmark::DoNotOptimize(grid.model().rows().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillGridFromList)->Arg(500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ListGridRefresh(benchmark::State& state)
{
    ThreeDevices& s = site();
    if (!s.ready()) {
        state.SkipWithError("devices not identified");
        return;
    }
    CCustomLists lists(bench::shippedMatrix());
    lists.SetDevices([&] { return s.devices(); });
    const sValueList list = bigList(static_cast<int>(state.range(0)));
    ui::CGridValues grid;
    grid.setTimerRunning(false);
    grid.resize(1000, 600);
    grid.fillFromVariables(lists.Rows(list, &s.live[0].device), QStringLiteral("bench"));
    for (int i = 0; i < 300; ++i) {
        grid.refresh();
        if (grid.model().rows().back().value != QStringLiteral("???"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto _ : state)
        grid.refresh();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListGridRefresh)->Arg(500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
