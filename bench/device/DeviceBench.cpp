#include "core/base/CMessageLists.h"
#include "core/comm/CMbId.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CVariableMatrix.h"

#include "bench/support/LiveBenchDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace qrn;

// One sample of the 176 entries; the reader takes one per second of wall clock, so the time per
// iteration is the share of each second a device's table costs.
void BM_StatusTableSample(benchmark::State& state)
{
    bench::LiveBenchDevice& s = bench::live();
    if (!s.device.Reader().Ready()) {
        state.SkipWithError("device not identified");
        return;
    }
    CDeviceStatusTable& table = s.device.Reader().Table();
    std::int64_t now = table.LastSampleTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Sample(++now));
    state.SetItemsProcessed(state.iterations() * CDeviceStatusTable::kEntryCount);
    state.counters["ring_bytes_per_device"] = static_cast<double>(table.HistoryBytes());
}
BENCHMARK(BM_StatusTableSample)->Unit(benchmark::kMicrosecond);

// Value texts of the variables of the device's version, read through the master's block cache
// and formatted, 1000 per iteration.
void BM_ValueTextThroughCache(benchmark::State& state)
{
    bench::LiveBenchDevice& s = bench::live();
    const CDeviceWerte& version = *s.device.Identity().matrixVersion;
    std::vector<const CDeviceValue*> values;
    CMbId subscriber;
    for (const CDeviceValue* v : version.descriptors)
        if (v->type != EValueType::Head && v->registerCount > 0 && values.size() < 1000
            && s.model.Subscribe(subscriber, v, s.device))
            values.push_back(v);
    for (int i = 0; i < 500 && !subscriber.AllValid(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t n = values.size();
    for (auto _ : state)
        for (std::size_t i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(s.model.ValueAsText(values[i % n], s.device));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValueTextThroughCache)->Unit(benchmark::kMicrosecond);

// The conversion alone: reorder and format 1000 buffers, by type.
void BM_ConvertAndFormat(benchmark::State& state)
{
    CDeviceValue v;
    v.type = static_cast<EValueType>(state.range(0));
    v.registerCount = v.type == EValueType::Double ? 4 : v.type == EValueType::Text ? 10 : v.type == EValueType::Integer ? 1 : 2;
    v.format = v.type == EValueType::Integer ? "%04X" : "%.3f";
    v.isUnsigned = v.isHexadecimal = v.type == EValueType::Integer;
    const sValueCoding coding{kHighWordFirst, kTextCodePage437};
    std::vector<std::uint8_t> wire(static_cast<std::size_t>(v.registerCount) * 2, 0x41);
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            buffer = wire;
            ConvertRegisters(v.type, buffer.data(), buffer.size(), coding);
            benchmark::DoNotOptimize(FormatConverted(v, buffer.data(), buffer.size(), coding, {}));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel(valueTypeName(static_cast<int>(v.type)));
}
BENCHMARK(BM_ConvertAndFormat)
    ->Arg(static_cast<int>(EValueType::Float))
    ->Arg(static_cast<int>(EValueType::Double))
    ->Arg(static_cast<int>(EValueType::Integer))
    ->Arg(static_cast<int>(EValueType::Text))
    ->Unit(benchmark::kMicrosecond);

// Setting up the table of one more device of the newest shipped version: the rings of 14400
// samples. Beside the bytes it holds, the bytes the same rings took as doubles (the layout before
// samples were kept in their own type) and the ratio of the two.
void BM_StatusTableSetUp(benchmark::State& state)
{
    CMessageLists messages;
    CDeviceEvents events;
    CValueModel model(bench::shippedMatrix());
    std::size_t bytes = 0;
    int rings = 0;
    for (auto _ : state) {
        CDevice device("GC", 0, 0, model, messages, events);
        device.SelectMatrixVersion(bench::shippedMatrix().versionAt(bench::shippedMatrix().versionCount() - 1).versionNumber);
        CDeviceStatusTable& table = device.Reader().Table();
        table.SetUp();
        bytes = table.HistoryBytes();
        rings = 0;
        for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i)
            rings += table.Slot(i).hasHistory;
        benchmark::DoNotOptimize(bytes);
    }
    const double asDoubles = static_cast<double>(rings) * CDeviceStatusTable::kHistorySize * sizeof(double);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["ring_bytes_per_device"] = static_cast<double>(bytes);
    state.counters["rings"] = rings;
    state.counters["as_doubles_bytes"] = asDoubles;
    state.counters["doubles_to_typed"] = asDoubles / static_cast<double>(bytes);
}
BENCHMARK(BM_StatusTableSetUp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
