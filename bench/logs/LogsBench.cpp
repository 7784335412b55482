// Device archives and the log grid: parsing a full event ring and a full parameter list, and
// the memory a history of 10000 rows takes in the log grid.
#include <benchmark/benchmark.h>

#include "ArchiveFixtures.h"
#include "core/errors/DeviceArchive.h"
#include "ui/logs/CGridLogs.h"
#include "ui/logs/LogTypes.h"

#include <malloc.h>

using namespace qrn;

namespace {

test::EventRing fullRing(unsigned capacity)
{
    // Wrapped in the middle, every slot written, the texts as long as a device writes them.
    test::EventRing ring(capacity, capacity / 2, capacity / 2 - 1);
    for (unsigned i = 0; i < capacity; ++i)
        ring.slot(i, 1700000000 + i, i % 2 ? u"+W Carrier gas 1 pressure low" : u"-A Column 1 temperature high");
    return ring;
}

void EventRingParse(benchmark::State& state)
{
    const test::EventRing ring = fullRing(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        auto entries = ParseEventArchive(ring.bytes);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ring.bytes.size()));
}
BENCHMARK(EventRingParse)->Arg(100)->Arg(1000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMicrosecond);

void ParameterListParse(benchmark::State& state)
{
    const auto capacity = static_cast<unsigned>(state.range(0));
    test::ParameterList list(capacity, capacity);
    for (unsigned i = 0; i < capacity; ++i)
        list.entry(i, 1700000000 + i, 400 + i % 200, u"80.0", u"95.5");
    for (auto _ : state) {
        auto entries = ParseParameterArchive(list.bytes);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.bytes.size()));
}
BENCHMARK(ParameterListParse)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Heap bytes of a history of `rows` rows shown in the log grid (rows of four texts as the history
// file holds them), measured around filling the grid.
void HistoryGridMemory(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        ui::CGridLogs grid;
        grid.resize(1000, 600);
        grid.setLogType(ui::kLogHistory);
        const std::size_t before = mallinfo2().uordblks;
        sLogTable table;
        table.header = {"Zeit", "GC", "Benutzer", "Ereignis"};
        table.rows.reserve(rows);
        for (std::size_t i = 0; i < rows; ++i)
            table.rows.push_back({"2026-01-02 10:00:00", "GC-Nord", "QRN Konfigurator",
                                  "Sollwert Säulentemperatur (SetColumnTemp_0): alter Wert: 80.0 neuer Wert: 95.5"});
        grid.model().setTable(std::move(table));
        grid.setFilters({QStringLiteral("nord"), QString(), QString()});
        bytes = static_cast<double>(mallinfo2().uordblks - before);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["heap_bytes"] = bytes;
    state.counters["bytes_per_row"] = bytes / static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HistoryGridMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
