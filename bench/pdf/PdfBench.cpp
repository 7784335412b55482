/*
 * Builds a history table of 100 or 10000 rows and exports it to a PDF file in the temp folder on
 * each iteration. It then reports the page count, pages per second and file bytes per page, and
 * deletes the file.
 */
#include <benchmark/benchmark.h>

#include "core/errors/LogExport.h"

#include <filesystem>
#include <string>

using namespace qrn;

namespace {

// A history of `rows` entries exported as a PDF: pages per second of the whole export (layout,
// fonts, text shaping, writing the file).
void BM_HistoryPdf(benchmark::State& state)
{
    sLogTable history;
    history.header = {"Zeit", "GC", "Benutzer", "Ereignis"};
    for (int i = 0; i < state.range(0); ++i)
        history.rows.push_back({"01.02.2024 10:11:12", i % 2 ? "GC-Nord" : "GC-Süd", "QRN Konfigurator",
                                "Säule 1 Solltemperatur (SetColumnTemp_0): alter Wert: 80,0 neuer Wert: " +
                                    std::to_string(i)});
    const std::string path = (std::filesystem::temp_directory_path() / "qrn-bench-history.pdf").string();
    const sHistoryPdfLayout layout{"GC Historie", "12.12.2026 10:00", "Seite", ""};
    const int rowsPerPage = 39;
    // Pages by ceiling division at 39 rows each: 100 rows give (100+38)/39 = 3, and 10000 rows
    // give 257.
    const double pages = static_cast<double>((state.range(0) + rowsPerPage - 1) / rowsPerPage);
    for (auto _ : state)
        if (!ExportHistoryPdf(path, history, layout).empty())
            state.SkipWithError("export failed");
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(pages * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    // Measures the file left by the last export.
    state.counters["bytes_per_page"] = static_cast<double>(std::filesystem::file_size(path)) / pages;
    std::filesystem::remove(path);
}
BENCHMARK(BM_HistoryPdf)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
