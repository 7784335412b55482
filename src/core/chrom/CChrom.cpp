/*
 * Loads a chromatogram's data and peak files into three channels and builds difference
 * chromatograms. load reads both files and reports the first failure with a numbered text. It then
 * calls fillChannels, which points each channel at the samples or difference values and the peaks
 * held by this object, and computes duration and value range. The channels only borrow these
 * arrays, so they point into this object's vectors and are refreshed by each load.
 */
#include "core/chrom/CChrom.h"

#include "core/base/Texts.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace qrn {

double sChromChannel::valueAt(double t) const
{
    // a is the fractional sample index: the time multiplied by the frequency.
    const double a = t * frequency;
    // NaN, infinite or negative times, and indexes at or past the number of points, give 0.
    if (!std::isfinite(a) || a < 0 || a >= points)
        return 0;
    const int i = static_cast<int>(a);
    if (i < 0 || i >= points)
        return 0;
    // For a in [points - 1, points) there is no next sample to interpolate with, so the last
    // sample is held.
    if (i == points - 1)
        return sample(i);
    // In double: two int32 samples far apart would overflow their difference in int32.
    return sample(i) + (sample(i + 1) - sample(i)) * (a - i);
}

const sPeak* sChromChannel::peakAt(double t) const
{
    // The first peak whose closed interval [start, stop] holds t, so overlapping peaks resolve to
    // the earlier one in the list.
    for (int i = 0; i < peakCount; ++i)
        if (peaks[i].start <= t && t <= peaks[i].stop)
            return &peaks[i];
    return nullptr;
}

CChrom::~CChrom()
{
    // The files are removed only when the flag is set; empty paths are skipped.
    if (deleteFilesOnDestruction) {
        if (!datPath.empty())
            ::unlink(datPath.c_str());
        if (!pksPath.empty())
            ::unlink(pksPath.c_str());
    }
}

std::string CChrom::load()
{
    m_warning.clear();
    std::string path = datPath;
    // The peak file is read only after the data file succeeded, and path follows the file that
    // failed, so the message names it.
    std::string error = chromFile.read(datPath);
    if (error.empty()) {
        path = pksPath;
        error = peakFile.read(pksPath);
    }
    if (!error.empty()) {
        loadState = kFailed;
        // A data file without data points gets its own text carrying only the path.
        if (error == kChromNoDataPoints)
            return FillText(LoadText(3501), {path});
        return FillText(LoadText(3500), {path, error});
    }
    // Data for a fourth channel is not shown; only a warning is kept, and load still succeeds.
    if (!chromFile.samples(3).empty())
        m_warning = FillText(LoadText(3502), {"4"});
    fillChannels();
    loadState = kLoaded;
    return {};
}

void CChrom::fillChannels()
{
    for (int k = 0; k < 3; ++k) {
        sChromChannel& c = channels[static_cast<std::size_t>(k)];
        // The colour survives the reset, so a reload keeps the channel's colour while everything
        // else starts fresh.
        const std::int32_t keptColour = c.colour;
        c = sChromChannel{};
        c.colour = keptColour;
        c.index = k;
        c.owner = this;
        // A difference chromatogram has no sample data of its own, so its channels point at
        // m_differenceValues.
        if (isDifference) {
            const std::vector<double>& values = m_differenceValues[k];
            c.points = static_cast<int>(values.size());
            c.values = values.data();
        } else {
            const std::vector<std::int32_t>& samples = chromFile.samples(k);
            c.points = static_cast<int>(samples.size());
            c.samples = samples.data();
        }
        const std::vector<sPeak>& peaks = peakFile.peaks(k);
        c.peaks = peaks.data();
        c.peakCount = static_cast<int>(peaks.size());
        c.frequency = chromFile.sampleFrequency(k);
        // With points > 0, duration = points / frequency, for example 6000 points at frequency 10
        // give 600; an empty channel keeps the default duration and range.
        if (c.points > 0) {
            c.duration = c.points / c.frequency;
            c.minimum = c.maximum = c.sample(0);
            for (int i = 1; i < c.points; ++i) {
                c.minimum = std::min(c.minimum, c.sample(i));
                c.maximum = std::max(c.maximum, c.sample(i));
            }
        }
    }
}

std::string CChrom::difference(const CChrom& minuend, const CChrom& subtrahend, std::unique_ptr<CChrom>& out)
{
    // out is cleared first, so on failure the caller holds nothing.
    out.reset();
    auto result = std::make_unique<CChrom>();
    for (int k = 0; k < 3; ++k) {
        const sChromChannel& m = minuend.channels[static_cast<std::size_t>(k)];
        const sChromChannel& s = subtrahend.channels[static_cast<std::size_t>(k)];
        // A channel missing in either input stays empty in the result.
        if (m.points == 0 || s.points == 0)
            continue;
        // Unequal frequencies would pair samples of different times, so the whole difference is
        // refused.
        if (m.frequency != s.frequency)
            return LoadText(3503);
        // Only the common length is subtracted: 500 and 480 points give 480 values.
        const int points = std::min(m.points, s.points);
        // Two int32 samples of opposite sign may differ by more than int32 holds, so the
        // difference is kept in double.
        auto& values = result->m_differenceValues[k];
        values.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i)
            values[static_cast<std::size_t>(i)] = m.sample(i) - s.sample(i);
        // The frequency goes into the result's data file object so fillChannels reads it as for a
        // loaded file; the double is truncated to int32.
        result->chromFile.setSampleFrequency(k, static_cast<std::int32_t>(m.frequency));
        // Peaks are taken from the minuend only.
        result->peakFile.setPeaks(k, minuend.peakFile.peaks(k));
    }
    result->isDifference = true;
    result->baseName = LoadText(1706);
    result->groupName = minuend.groupName;
    result->time = minuend.time;
    result->loadState = kLoaded;
    // Runs after m_differenceValues are final, because the channels point into those vectors.
    result->fillChannels();
    out = std::move(result);
    return {};
}

} // namespace qrn
