// The parameter protocol of the simulated analyser from a complete read set: the time from the
// read values to the finished file (rows, drawing, the document written), as PDF and as HTML,
// for each class mask; items are pages (PDF) or rows (HTML). And a shipped layout rendered.

#include "bench/support/LiveBenchDevice.h"

#include "core/params/CParReader.h"
#include "core/pdf/CPdfWriter.h"
#include "core/params/ParamClass.h"
#include "core/reports/HtmlProtocol.h"
#include "core/reports/LayoutLists.h"
#include "core/reports/PdfProtocol.h"
#include "core/reports/ProtocolOutput.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <map>

namespace {

using namespace qrn;

// One living device and one complete read set per mask, kept for every run.
struct ReadSets {
    // Built on first use through readSets; its constructor connects the device to the simulator
    // and reads its status table before any set is read.
    bench::LiveBenchDevice live;
    std::map<int, std::unique_ptr<CParReader>> sets;

    // On the first call for a mask, operator[] inserts an empty slot. That slot is filled by a
    // reader subscribed to the mask and waited on until all values are valid. Later calls return
    // the same reader, so no benchmark times the read-out.
    CParReader& forMask(int mask)
    {
        auto& set = sets[mask];
        if (!set) {
            set = std::make_unique<CParReader>(live.model, live.device);
            set->Subscribe(mask);
            std::atomic<bool> cancel{false};
            set->WaitAllValid(cancel);
        }
        return *set;
    }
};

// Function-local static shared by all three benchmarks of this file.
ReadSets& readSets()
{
    static ReadSets sets;
    return sets;
}

// Path of a file with the given name in the system temp folder; each benchmark overwrites its file
// on every iteration.
std::string scratch(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_PdfProtocol(benchmark::State& state)
{
    ReadSets& r = readSets();
    CParReader& set = r.forMask(static_cast<int>(state.range(0)));
    const std::string path = scratch("qrn-bench-protocol.pdf");
    const std::string logo = bench::stagedProgramFolder() + "/protlogo.jpg";
    int pages = 0;
    for (auto _ : state) {
        // Rows are rebuilt from the read values on every iteration, so their cost is part of the
        // timing.
        const std::vector<sProtocolRow> rows = ProtocolRowsFor(r.live.model, r.live.device, set.Variables());
        CPdfWriter writer;
        pages = DrawPdfProtocol(writer, rows, {"Parameterprotokoll", "Seite", logo, 0});
        benchmark::DoNotOptimize(writer.Save(path));
    }
    // The page count comes from the last iteration's drawing.
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["pages"] = pages;
    state.counters["rows"] = static_cast<double>(set.Variables().size());
}
BENCHMARK(BM_PdfProtocol)->Arg(kParMaskParameters)->Arg(kParMaskWithVersions)->Arg(kParMaskAll)->Arg(7)
    ->Unit(benchmark::kMillisecond);

void BM_HtmlProtocol(benchmark::State& state)
{
    ReadSets& r = readSets();
    CParReader& set = r.forMask(static_cast<int>(state.range(0)));
    const std::string path = scratch("qrn-bench-protocol.html");
    for (auto _ : state) {
        const std::vector<sProtocolRow> rows = ProtocolRowsFor(r.live.model, r.live.device, set.Variables());
        benchmark::DoNotOptimize(WriteHtmlProtocol(path, rows, sProtocolTitles{}));
    }
    // Items here are protocol rows, one per read variable.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.Variables().size()));
}
BENCHMARK(BM_HtmlProtocol)->Arg(kParMaskParameters)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_ShippedCertificate(benchmark::State& state)
{
    ReadSets& r = readSets();
    // Makes sure the full set is read before the layout data is taken from the device.
    r.forMask(kParMaskAll);
    const std::vector<sRpr> layouts = ScanLayoutFolder(bench::stagedProgramFolder() + "/rpr_test_cert_de", 0);
    const auto lines = LoadLayoutLines(layouts.at(0).path);
    std::vector<CAskField> asks = CollectAskFields(*lines);
    // The layout data is built once, so each iteration only writes the first layout found in the
    // folder.
    const sLayoutData data = LayoutDataFor(r.live.model, r.live.device, asks, layouts.at(0).path);
    const std::string path = scratch("qrn-bench-certificate.pdf");
    int pages = 0;
    for (auto _ : state)
        pages = WriteLayoutReport(path, *lines, data, sLayoutMessages{}).outcome.pages;
    state.SetItemsProcessed(state.iterations() * pages);
}
BENCHMARK(BM_ShippedCertificate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
