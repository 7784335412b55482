// Chromatogram files: loading a pair of full channels (size sweep up to 20000 points), and
// rescanning a local archive folder of up to 10000 pairs (the work of every folder-watch event
// and timer tick), with and without a change between two scans.
#include <benchmark/benchmark.h>

#include "core/chrom/CChrom.h"
#include "core/chrom/CChromRetrieval.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace qrn;
namespace fs = std::filesystem;

namespace {

// Folders are named with the process id and `name`, so concurrent runs and different sweep sizes
// never share files. The folder is created if absent.
std::string scratch(const std::string& name)
{
    const fs::path p = fs::temp_directory_path() / ("qrn_chrom_bench_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(p);
    return p.string();
}

// Writes a .dat/.pks pair with three channels. Each channel has `points` samples of 10000 +
// (i*37+k) % 5000, which stay within 10000..14999, and ten peaks in steps of 10; for example, peak
// 2 is (20, 25, 22).
void writePair(const std::string& folder, const std::string& base, int points)
{
    CChromFile dat;
    CPeakFile pks;
    for (int k = 0; k < 3; ++k) {
        std::vector<std::int32_t> samples(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i)
            samples[static_cast<std::size_t>(i)] = 10000 + (i * 37 + k) % 5000;
        dat.setSamples(k, std::move(samples));
        dat.setSampleFrequency(k, 10);
        std::vector<sPeak> peaks;
        for (int p = 0; p < 10; ++p)
            peaks.push_back({float(p * 10), float(p * 10 + 5), float(p * 10 + 2), "Метан " + std::to_string(p)});
        pks.setPeaks(k, std::move(peaks));
    }
    // Each temporary ofstream closes at the end of its statement, so both files are complete on
    // disk before any load.
    std::ofstream(folder + "/" + base + ".dat", std::ios::binary) << dat.encode();
    std::ofstream(folder + "/" + base + ".pks", std::ios::binary) << pks.encode();
}

// A new CChrom per iteration means no state from an earlier load carries over. The pair is written
// once, outside timing.
void LoadPair(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const std::string folder = scratch("load" + std::to_string(points));
    writePair(folder, "01_191128080000", points);
    for (auto _ : state) {
        CChrom chrom;
        chrom.datPath = folder + "/01_191128080000.dat";
        chrom.pksPath = folder + "/01_191128080000.pks";
        benchmark::DoNotOptimize(chrom.load());
    }
    // Items count samples over all three channels, but bytes count only the .dat file.
    state.SetItemsProcessed(state.iterations() * points * 3);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(folder + "/01_191128080000.dat")));
    fs::remove_all(folder);
}
BENCHMARK(LoadPair)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Each pair's name is built from channel digit i % 4 and a stamp derived from i*3 minutes. For
// example, i = 500 gives minutes 1500, so day field 2, hour 1, minute 0 and last field 20. The day
// field wraps after 28 days, which is 13440 pairs, more than the largest sweep of 10000.
std::string archiveOf(int pairs)
{
    const std::string folder = scratch("archive" + std::to_string(pairs));
    for (int i = 0; i < pairs; ++i) {
        char base[32];
        // One analysis every three minutes from 1.1.2019 on.
        const int minutes = i * 3;
        std::snprintf(base, sizeof base, "0%d_1901%02d%02d%02d%02d", i % 4, 1 + minutes / 1440 % 28,
                      minutes / 60 % 24, minutes % 60, i % 60);
        // Tiny files: a scan reads names and sizes only.
        std::ofstream(folder + "/" + base + ".dat") << "d";
        std::ofstream(folder + "/" + base + ".pks") << "p";
    }
    return folder;
}

void RescanArchive(benchmark::State& state)
{
    const int pairs = static_cast<int>(state.range(0));
    const std::string folder = archiveOf(pairs);
    // The untimed first scan lists the folder, so every timed scan sees an unchanged folder. The
    // "listed" counter records the size of the list after the last scan.
    CChromRetrieval retrieval({}, folder);
    retrieval.scanPcFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(retrieval.scanPcFolder());
    state.SetItemsProcessed(state.iterations() * pairs);
    state.counters["listed"] = static_cast<double>(retrieval.pcList().size());
    fs::remove_all(folder);
}
BENCHMARK(RescanArchive)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A new retrieval each iteration starts with no previous listing, so every scan is a first scan,
// unlike RescanArchive.
void FirstScanOfArchive(benchmark::State& state)
{
    const int pairs = static_cast<int>(state.range(0));
    const std::string folder = archiveOf(pairs);
    for (auto _ : state) {
        CChromRetrieval retrieval({}, folder);
        benchmark::DoNotOptimize(retrieval.scanPcFolder());
    }
    state.SetItemsProcessed(state.iterations() * pairs);
    fs::remove_all(folder);
}
BENCHMARK(FirstScanOfArchive)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
