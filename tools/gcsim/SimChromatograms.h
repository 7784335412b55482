#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qrn::sim {

// One analysis as the device keeps it: the .dat/.pks pair under its file name.
struct SimChromatogram {
    std::string baseName;  // "0S_YYMMDDhhmmss", "E" instead of "0" for an error analysis
    std::string groupName; // "20YYMMDD"
    std::string dat;
    std::string pks;
};

// What one finished analysis found: mole percent of the components in SimProcess's order.
struct SimAnalysis {
    int stream = 1;                 // 1..8
    std::int64_t time = 0;          // device clock, seconds since 1970
    std::vector<double> molePercent; // SimProcess::componentNames() order
    bool error = false;             // an error was active when the analysis ended
    int runSeconds = 180;
};

// The device's chromatogram store: every finished analysis leaves a .dat/.pks pair, the oldest
// go when the store is full. Traces are what a thermal conductivity detector shows on three
// columns: a drifting, noisy baseline with a tailing peak per component at its retention time,
// the peak area proportional to the concentration times the component's response factor. The
// peak table lists exactly those peaks. Not thread-safe: the owning device guards it.
class SimChromatograms {
public:
    static constexpr std::size_t kDefaultCapacity = 200;
    static constexpr int kFrequency = 10; // samples per second
    static constexpr int kChannels = 3;

    explicit SimChromatograms(std::uint32_t seed = 1, std::size_t capacity = kDefaultCapacity);

    void add(const SimAnalysis& analysis);
    const std::deque<SimChromatogram>& entries() const { return m_entries; }

    // Web answers: "getchromdates", "getchromdir", "getchromfiles?date=<group>", and a file by
    // its remote path "<folder>\<name>" (a "/" separator is taken as well).
    std::string dateListing() const;
    std::string fileListing(std::string_view group = {}) const;
    std::optional<std::string> file(std::string_view remotePath) const;

    // Where a component elutes: channel 0..2 and retention in seconds; channel -1 when it has no
    // peak. Also its relative response (area per mole percent).
    struct sPeakPlace {
        int channel = -1;
        double retention = 0;
        double response = 0;
        const char* name = "";
    };
    static const std::vector<sPeakPlace>& peakPlaces();
    // Area counts x seconds per mole percent at response 1.
    static constexpr double kAreaPerPercent = 4.0e4;

    // The generated pair for one analysis (exposed for tests).
    SimChromatogram generate(const SimAnalysis& analysis);

private:
    std::mt19937 m_random;
    std::size_t m_capacity;
    std::deque<SimChromatogram> m_entries;
};

} // namespace qrn::sim
