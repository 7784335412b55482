/*
 * Measures how the variable matrix loads. It times the full start-up load from the staged folder
 * with and without the binary cache, and the same parse and cache decode on bytes already held in
 * memory. It also uses a synthetic 32-version matrix for parse, cache write and read, and lookup
 * by name. Scratch gives each run its own temporary folder, removed when it goes out of scope.
 * ShippedBytes and Synthetic are built once through function-local statics, keeping their setup
 * out of timing.
 */
#include "core/base/AtomicFile.h"
#include "core/matrix/CMatrixBuilder.h"
#include "core/matrix/CMatrixCache.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/matrix/MatrixFiles.h"
#include "core/matrix/MatrixScrambler.h"
#include "core/matrix/MatrixSourceCompiler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace qrn;

namespace {

std::string shippedFolder() { return std::string(QRN_BINARY_DIR) + "/stage"; }

// A scratch folder for one benchmark run.
struct Scratch {
    // A random_device value in the name keeps concurrent runs apart. The destructor uses the
    // error_code overload, so a failed removal never throws from it.
    Scratch()
    {
        std::random_device rd;
        path = fs::temp_directory_path() / ("qrn-matrix-bench-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::size_t rowCount(const CVariableMatrix& matrix)
{
    std::size_t rows = 0;
    for (std::size_t v = 0; v < matrix.versionCount(); ++v)
        rows += matrix.versionAt(v).descriptors.size();
    return rows;
}

void report(benchmark::State& state, const CVariableMatrix& matrix)
{
    std::size_t rows = rowCount(matrix);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["descriptors"] = static_cast<double>(matrix.descriptorCount());
}

// ---- shipped data: the whole start-up load, parsing versus the cache

void BM_LoadShippedParse(benchmark::State& state)
{
    Scratch data;
    sMatrixFolders folders{shippedFolder(), data.path.string()};
    std::size_t rows = 0, descriptors = 0;
    for (auto _ : state) {
        // Removing the cache file while timing is paused forces every timed load to parse. A load
        // that still reports the cache flags the run with an error.
        state.PauseTiming();
        fs::remove(data.path / "zqxcache.bin");
        state.ResumeTiming();
        CVariableMatrix matrix;
        matrix.load(folders);
        if (matrix.loadedFromCache())
            state.SkipWithError("took the cache");
        rows = rowCount(matrix);
        descriptors = matrix.descriptorCount();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["descriptors"] = static_cast<double>(descriptors);
}
BENCHMARK(BM_LoadShippedParse)->Unit(benchmark::kMillisecond);

void BM_LoadShippedCache(benchmark::State& state)
{
    Scratch data;
    sMatrixFolders folders{shippedFolder(), data.path.string()};
    { CVariableMatrix first; first.load(folders); }
    std::size_t rows = 0;
    for (auto _ : state) {
        CVariableMatrix matrix;
        matrix.load(folders);
        if (!matrix.loadedFromCache())
            state.SkipWithError("parsed");
        rows = rowCount(matrix);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}
BENCHMARK(BM_LoadShippedCache)->Unit(benchmark::kMillisecond);

// ---- shipped data without the folder work: parsing the files' bytes versus decoding the cache

struct ShippedBytes {
    std::vector<std::pair<sMatrixFile, std::string>> files;
    std::string bitNames[3];
    std::string cache;
    // Reads every 's' matrix file and the three bit-name files as raw bytes. It then loads the
    // matrix once through a scratch folder and serializes it with 1 and 2, the same pair
    // BM_CacheReadShipped passes to deserialize.
    ShippedBytes()
    {
        for (const sMatrixFile& file : findMatrixFiles(shippedFolder(), 's')) {
            std::string bytes;
            readWholeFile(shippedFolder() + "/" + file.fileName, bytes);
            files.emplace_back(file, bytes);
        }
        for (int i = 0; i < 3; ++i)
            readWholeFile(shippedFolder() + "/" + CBitValues::kFileNames[i], bitNames[i]);
        Scratch data;
        CVariableMatrix matrix;
        matrix.load({shippedFolder(), data.path.string()});
        cache = CMatrixCache::serialize(matrix, 1, 2);
    }
};

const ShippedBytes& shippedBytes()
{
    static const ShippedBytes data;
    return data;
}

void BM_ParseShipped(benchmark::State& state)
{
    const ShippedBytes& shipped = shippedBytes();
    // Keeping each matrix in `last` lets the final one outlive the loop for report. The previous
    // matrix is destroyed inside the timed region when `last` is reassigned.
    std::unique_ptr<CVariableMatrix> last;
    for (auto _ : state) {
        auto matrix = std::make_unique<CVariableMatrix>();
        CMatrixBuilder builder(*matrix);
        for (const auto& [file, bytes] : shipped.files)
            builder.addVersion(file.versionNumber, file.fileName, unscrambleMatrixBytes(bytes));
        last = std::move(matrix);
    }
    report(state, *last);
}
BENCHMARK(BM_ParseShipped)->Unit(benchmark::kMillisecond);

void BM_CacheReadShipped(benchmark::State& state)
{
    const ShippedBytes& shipped = shippedBytes();
    for (auto _ : state) {
        CVariableMatrix matrix;
        if (!CMatrixCache::deserialize(matrix, shipped.cache, 1, 2))
            state.SkipWithError("cache refused");
        benchmark::DoNotOptimize(matrix.descriptorCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shipped.cache.size()));
}
BENCHMARK(BM_CacheReadShipped)->Unit(benchmark::kMillisecond);

// ---- synthetic: 32 versions of 3000 rows, each version changing a tenth of the rows

struct Synthetic {
    std::vector<std::string> files; // installed bytes per version
    Synthetic()
    {
        // In version v, rows with i % 10 == v % 10 get the unit kPa instead of bar; version 0
        // changes none. Every 50th row is a group head with coordinate group.0.0, so 3000 rows
        // contain 60 heads.
        for (int v = 0; v < 32; ++v) {
            std::string text = "Register;Coordinate;Macro;...\n";
            for (int i = 0; i < 3000; ++i) {
                int group = i / 50;
                bool changed = (i % 10) == (v % 10) && v > 0;
                // The coordinate is group+1, then 0 for heads and 1 otherwise, then i % 50. For
                // example, i = 123 gives group 2 and coordinate 3.1.23.
                std::string coord = std::to_string(group + 1) + "." + std::to_string(i % 50 == 0 ? 0 : 1) + "."
                    + std::to_string(i % 50);
                if (i % 50 == 0) {
                    text += "0;" + std::to_string(group + 1) + ".0.0;Head" + std::to_string(group)
                        + ";0;Head;;;A;;0;;{};{};{};;;;Gruppe;Group;Группа;;\n";
                    continue;
                }
                const char* type = (i % 3 == 0) ? "Integer" : "Float";
                const char* format = (i % 3 == 0) ? (i % 2 ? "%04X" : "%d") : "%.3f";
                // Each row uses register 1000 + 2i. Rows with i % 3 == 0 are one-register
                // Integers, formatted %04X for odd i and %d for even i; the others are
                // two-register Floats formatted %.3f. For example, i = 9 is an Integer with %04X
                // at register 1018.
                text += std::to_string(1000 + 2 * i) + ";" + coord + ";Var" + std::to_string(i) + ";"
                    + ((i % 3 == 0) ? "1" : "2") + ";" + type + ";;;C;A;" + std::to_string(i) + ";"
                    + (changed ? "kPa" : "bar") + ";" + format + ";;;0;100;1;Größe " + std::to_string(i)
                    + ";Quantity " + std::to_string(i) + ";Величина " + std::to_string(i)
                    + ";Beschreibung der Größe;\n";
            }
            // Stores the compiled bytes, which parseSynthetic later runs through
            // unscrambleMatrixBytes before each addVersion.
            files.push_back(compileMatrixSource(text));
        }
    }
};

const Synthetic& synthetic()
{
    static const Synthetic data;
    return data;
}

void parseSynthetic(CVariableMatrix& matrix)
{
    CMatrixBuilder builder(matrix);
    // Versions are numbered 100 to 131, in the order of the files.
    for (std::size_t v = 0; v < synthetic().files.size(); ++v)
        builder.addVersion(static_cast<int>(100 + v), "synthetic", unscrambleMatrixBytes(synthetic().files[v]));
}

void BM_ParseSynthetic32x3000(benchmark::State& state)
{
    // Building the static data here keeps the one-time compile out of the first timed iteration.
    synthetic();
    std::unique_ptr<CVariableMatrix> last;
    for (auto _ : state) {
        auto matrix = std::make_unique<CVariableMatrix>();
        parseSynthetic(*matrix);
        last = std::move(matrix);
    }
    report(state, *last);
}
BENCHMARK(BM_ParseSynthetic32x3000)->Unit(benchmark::kMillisecond);

void BM_CacheWriteSynthetic(benchmark::State& state)
{
    CVariableMatrix matrix;
    parseSynthetic(matrix);
    Scratch dir;
    std::string path = (dir.path / "zqxcache.bin").string();
    std::size_t bytes = 0;
    for (auto _ : state) {
        CMatrixCache::write(path, matrix, 1, 2);
        bytes = fs::file_size(path);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    report(state, matrix);
}
BENCHMARK(BM_CacheWriteSynthetic)->Unit(benchmark::kMillisecond);

void BM_CacheReadSynthetic(benchmark::State& state)
{
    CVariableMatrix source;
    parseSynthetic(source);
    Scratch dir;
    std::string path = (dir.path / "zqxcache.bin").string();
    CMatrixCache::write(path, source, 1, 2);
    std::size_t bytes = fs::file_size(path);
    for (auto _ : state) {
        CVariableMatrix matrix;
        if (!CMatrixCache::read(path, matrix, 1, 2))
            state.SkipWithError("cache refused");
        benchmark::DoNotOptimize(matrix.descriptorCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    report(state, source);
}
BENCHMARK(BM_CacheReadSynthetic)->Unit(benchmark::kMillisecond);

void BM_CacheWriteShipped(benchmark::State& state)
{
    Scratch data;
    CVariableMatrix matrix;
    matrix.load({shippedFolder(), data.path.string()});
    std::string path = (data.path / "bench.bin").string();
    for (auto _ : state)
        CMatrixCache::write(path, matrix, 1, 2);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
    report(state, matrix);
}
BENCHMARK(BM_CacheWriteShipped)->Unit(benchmark::kMillisecond);

void BM_FindByMacro(benchmark::State& state)
{
    CVariableMatrix matrix;
    parseSynthetic(matrix);
    // versionAt(31) is the last synthetic version, numbered 131 by parseSynthetic, and every
    // lookup goes through it.
    sMatrixDevice device{&matrix.versionAt(31), 131, false};
    std::vector<std::string> names;
    // Takes every seventh name from Var1 below 3000, 429 names in all. Numbers that are multiples
    // of 50, such as Var50, fall on head rows, which have no Var name, so those lookups find
    // nothing.
    for (int i = 1; i < 3000; i += 7)
        names.push_back("Var" + std::to_string(i));
    for (auto _ : state)
        for (const auto& name : names)
            benchmark::DoNotOptimize(matrix.find(&device, name));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_FindByMacro);

} // namespace

BENCHMARK_MAIN();
