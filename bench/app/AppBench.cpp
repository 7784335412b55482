// Start-up and per-message costs of the application core: reading the settings file, looking up
// numbered texts, reading the history log.
#include "core/app/CHistoryLog.h"
#include "core/base/CTextCatalog.h"
#include "core/app/IniDocument.h"
#include "core/base/Texts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds one settings section whose keys cycle by i % 3 through three value forms: a number, a
// quoted text with an escape, and a hex byte list. For example, keys 4 gives Key0=42, Key1 as
// text, Key2 as hex and Key3=42 again.
std::string settingsText(int keys)
{
    std::string text = "[Settings]\n";
    for (int i = 0; i < keys; ++i)
        text += "Key" + std::to_string(i) + (i % 3 == 0 ? "=42\n" : i % 3 == 1 ? "=\"some text\\n\"\n" : "=hex:2c,00,00,00,01\n");
    return text;
}

// The text is built before the loop, so only parsing is timed. A fresh warnings vector each
// iteration keeps it from growing across iterations.
void BM_ParseSettings(benchmark::State& state)
{
    const std::string text = settingsText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> warnings;
        benchmark::DoNotOptimize(qrn::IniDocument::Parse(text, warnings));
    }
    // Items are keys, so rates can be compared across the 40, 400 and 4000 sweep.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseSettings)->Arg(40)->Arg(400)->Arg(4000);

void BM_LoadTextBuiltin(benchmark::State& state)
{
    // With no catalog set, LoadText(1750) is timed on its no-catalog path.
    qrn::SetTextCatalog(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(qrn::LoadText(1750));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadTextBuiltin);

void BM_LoadTextFromCatalog(benchmark::State& state)
{
    // The 2000 catalog lines, each a number, a tab and a text, put entry 1750 near the end. The
    // catalog is cleared after the loop so later benchmarks run without it.
    std::string catalog;
    for (int i = 0; i < 2000; ++i)
        catalog += std::to_string(i) + "\tText number " + std::to_string(i) + " <APP_NAME>\n";
    std::vector<std::string> warnings;
    qrn::SetTextCatalog(std::make_shared<qrn::CTextCatalog>(qrn::CTextCatalog::Parse(catalog, warnings)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qrn::LoadText(1750));
    state.SetItemsProcessed(state.iterations());
    qrn::SetTextCatalog(nullptr);
}
BENCHMARK(BM_LoadTextFromCatalog);

void BM_ParseHistory(benchmark::State& state)
{
    // Three leading byte-order-mark bytes, then a header line, then range(0) rows of four
    // semicolon-separated fields. The device field cycles GC0..GC6 by i % 7.
    std::string text = "\xEF\xBB\xBFtime;device;op;msg\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "2024-03-05 14:07:09;GC" + std::to_string(i % 7) + ";QRN Experte;Methan (3.2.1): 1.5 -> 2.5\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(qrn::ParseHistory(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseHistory)->Arg(100)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
