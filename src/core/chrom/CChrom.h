#pragma once

#include "core/chrom/CChromFile.h"
#include "core/chrom/CPeakFile.h"

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

class CChrom;

// One channel (1..3) of a loaded chromatogram as the view draws it. The samples and peaks stay
// owned by the chromatogram's file contents; the channel only points at them.
struct sChromChannel {
    int index = 0; // 0..2
    CChrom* owner = nullptr;
    int points = 0;
    double minimum = 0;
    double maximum = 0;
    double duration = 0;  // seconds: points / frequency
    double frequency = 0; // samples per second
    const std::int32_t* samples = nullptr;
    const double* values = nullptr; // instead of samples for a difference (beyond int32's range)
    const sPeak* peaks = nullptr;
    int peakCount = 0;
    // Display state of the chart.
    std::int32_t colour = -1;  // 0x00BBGGRR, -1 = none yet
    double timeShift = 0;      // seconds, while the shifter is open

    double sample(int i) const { return values ? values[i] : samples[i]; }
    // The trace at `t` seconds, interpolated between samples; 0 outside the run.
    double valueAt(double t) const;
    // The first peak whose start..stop holds `t`, or none.
    const sPeak* peakAt(double t) const;
};

// One chromatogram: a .dat/.pks pair, listed on the device or in the local folder, or a computed
// difference of two loaded ones. Not copyable: its channels point into its own file contents.
class CChrom {
public:
    enum ELoadState { kOnDevice = 0, kRequested = 1, kOnDisk = 2, kFailed = 3, kLoaded = 4 };

    CChrom() = default;
    ~CChrom();
    CChrom(const CChrom&) = delete;
    CChrom& operator=(const CChrom&) = delete;

    // Reads the .dat file, then the .pks file, and fills the three channels. An empty text on
    // success (load state 4); else the message for the user (load state 3). A fourth .dat channel
    // with samples is ignored with a warning (see warning()).
    std::string load();
    const std::string& warning() const { return m_warning; }

    // The difference minuend - subtrahend of two loaded chromatograms, per channel with points in
    // both: the smaller point count, the minuend's frequency and peaks. Empty text and the result
    // on success; a channel pair of different frequencies refuses the difference.
    static std::string difference(const CChrom& minuend, const CChrom& subtrahend, std::unique_ptr<CChrom>& out);

    std::string folder;
    std::string baseName;
    std::string groupName;
    std::string datPath;
    std::string pksPath;
    std::array<sChromChannel, 3> channels{};
    std::int64_t datSize = 0;
    std::int64_t pksSize = 0;
    char kind = '0';
    bool shown = false;
    std::int64_t time = 0; // local calendar time from the name
    int stream = 0;
    const char* streamName = "";
    bool error = false;
    bool deleteFilesOnDestruction = false;
    bool isDifference = false;
    bool marked = false;
    int loadState = kOnDisk;
    CChromFile chromFile;
    CPeakFile peakFile;

private:
    void fillChannels();
    std::vector<double> m_differenceValues[3]; // a difference owns its values
    std::string m_warning;
};

} // namespace qrn
