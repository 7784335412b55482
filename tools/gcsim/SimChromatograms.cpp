/*
 * Synthesises a chromatogram pair for each finished analysis and keeps the latest pairs for the
 * simulated web answers. generate builds three noisy, drifting detector traces, adds one
 * asymmetric Gaussian peak per component on its channel, and encodes traces and peak table with
 * CChromFile and CPeakFile; file names come from error flag, stream and local time. add stores the
 * pair, replacing one of the same name and dropping the oldest beyond capacity, and the listings
 * and file lookup read that store. One random generator feeds every trace, so each generated pair
 * depends on the seed and on the calls before it.
 */
#include "tools/gcsim/SimChromatograms.h"

#include "core/chrom/CChromFile.h"
#include "core/chrom/CPeakFile.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <set>

namespace qrn::sim {

const std::vector<SimChromatograms::sPeakPlace>& SimChromatograms::peakPlaces()
{
    // In SimProcess's component order: C1, C2, C3, iC4, nC4, neoC5, iC5, nC5, C6+, N2, CO2.
    // Channel 1 separates the light gases, channel 2 the C3..C5 range, channel 3 the heavy end;
    // responses are thermal-conductivity factors relative to methane.
    static const std::vector<sPeakPlace> places{
        {0, 38.0, 1.00, "C1"},    {0, 72.0, 1.48, "C2"},     {1, 30.0, 1.95, "C3"},    {1, 45.0, 2.35, "iC4"},
        {1, 62.0, 2.40, "nC4"},   {1, 78.0, 2.70, "neoC5"},  {1, 95.0, 2.85, "iC5"},   {2, 40.0, 2.88, "nC5"},
        {2, 95.0, 3.40, "C6+"},   {0, 25.0, 1.19, "N2"},     {0, 55.0, 1.33, "CO2"},
    };
    return places;
}

// A capacity of 0 is raised to 1 so add always keeps the newest analysis.
SimChromatograms::SimChromatograms(std::uint32_t seed, std::size_t capacity)
    : m_random(seed), m_capacity(std::max<std::size_t>(capacity, 1))
{
}

void SimChromatograms::add(const SimAnalysis& analysis)
{
    SimChromatogram chrom = generate(analysis);
    // Two analyses of one stream within the same second would share a name: the later wins.
    std::erase_if(m_entries, [&](const SimChromatogram& c) { return c.baseName == chrom.baseName; });
    m_entries.push_back(std::move(chrom));
    while (m_entries.size() > m_capacity)
        m_entries.pop_front();
}

SimChromatogram SimChromatograms::generate(const SimAnalysis& analysis)
{
    std::normal_distribution<double> unit(0.0, 1.0);
    // The run is clamped to 10..2000 seconds, so the default 180 seconds gives 1800 samples per
    // channel.
    const int points = std::clamp(analysis.runSeconds, 10, 2000) * kFrequency;
    const double dt = 1.0 / kFrequency;

    CChromFile dat;
    CPeakFile pks;
    pks.version = 4.0f;
    for (int k = 0; k < kChannels; ++k) {
        // Baseline: an offset per column, a slow drift over the run and detector noise.
        const double offset = 12000.0 + 3000.0 * k;
        // The drift rate varies about 10 percent per run; for channel 0 a 180 s run climbs about 8
        // x 180 = 1440 counts.
        const double drift = (8.0 + 2.0 * k) * (1.0 + 0.1 * unit(m_random));
        std::vector<double> trace(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i)
            trace[static_cast<std::size_t>(i)] = offset + drift * i * dt + 25.0 * unit(m_random);

        std::vector<sPeak> peaks;
        const auto& places = peakPlaces();
        // Only components that have both a peak place and a mole percent are drawn; a shorter
        // molePercent leaves the rest out.
        for (std::size_t c = 0; c < places.size() && c < analysis.molePercent.size(); ++c) {
            if (places[c].channel != k)
                continue;
            // Retention wanders a little from run to run; peaks widen with retention and tail.
            const double rt = places[c].retention * (1.0 + 0.002 * unit(m_random));
            // Example: C1 at 38 s gives sigmaFront 0.6 + 0.456 = 1.056 s and sigmaTail about 1.69
            // s.
            const double sigmaFront = 0.6 + 0.012 * rt;
            const double sigmaTail = 1.6 * sigmaFront;
            const double area = analysis.molePercent[c] * places[c].response * kAreaPerPercent;
            // Area of a two-sided Gaussian: height x sqrt(2 pi) x mean sigma.
            const double height = area / (std::sqrt(2.0 * std::numbers::pi) * 0.5 * (sigmaFront + sigmaTail));
            for (int i = 0; i < points; ++i) {
                const double t = i * dt - rt;
                const double sigma = t < 0 ? sigmaFront : sigmaTail;
                // Samples more than 8 sigma from the apex are skipped, where the peak adds
                // practically nothing.
                if (std::abs(t) < 8 * sigma)
                    trace[static_cast<std::size_t>(i)] += height * std::exp(-0.5 * t * t / (sigma * sigma));
            }
            // A peak the run ended before is not in the table.
            if (analysis.molePercent[c] > 0 && rt + 5 * sigmaTail < points * dt)
                peaks.push_back({static_cast<float>(rt - 4 * sigmaFront), static_cast<float>(rt + 5 * sigmaTail),
                                 static_cast<float>(rt), places[c].name});
        }
        // peakPlaces is in component order, not elution order, so sorting makes each channel's
        // table run by retention.
        std::sort(peaks.begin(), peaks.end(), [](const sPeak& a, const sPeak& b) { return a.retention < b.retention; });
        // Clamping to plus or minus 2e9 before rounding keeps every sample inside the int32 range.
        std::vector<std::int32_t> samples(trace.size());
        std::transform(trace.begin(), trace.end(), samples.begin(),
                       [](double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -2.0e9, 2.0e9))); });
        dat.setSamples(k, std::move(samples));
        dat.setSampleFrequency(k, kFrequency);
        pks.setPeaks(k, std::move(peaks));
    }

    std::tm local{};
    const std::time_t time = static_cast<std::time_t>(analysis.time);
    // Names follow the process's local time zone, so one analysis.time can give different names on
    // differently set hosts.
    localtime_r(&time, &local);
    // The digit is stream - 1 clamped to 0..6, so stream 1 writes "0" and stream 8 writes "6"; the
    // leading character is "E" for an error analysis.
    char base[64];
    std::snprintf(base, sizeof base, "%c%d_%02d%02d%02d%02d%02d%02d", analysis.error ? 'E' : '0',
                  std::clamp(analysis.stream - 1, 0, 6), local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    char group[32];
    // Analyses of one local day share this group, the folder name the listings and file() match
    // against.
    std::snprintf(group, sizeof group, "20%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday);
    return {base, group, dat.encode(), pks.encode()};
}

std::string SimChromatograms::dateListing() const
{
    // The set drops duplicate days and sorts the groups, which for these digit names means
    // ascending dates.
    std::set<std::string> groups;
    for (const auto& c : m_entries)
        groups.insert(c.groupName);
    std::string out = "Datum\r\n";
    for (const auto& g : groups)
        out += g + "\r\n";
    return out;
}

std::string SimChromatograms::fileListing(std::string_view group) const
{
    // An empty group lists every entry; each analysis gives two CRLF lines, .dat then .pks, with
    // the size in bytes.
    std::string out = "Name;Ordner;Groesse\r\n";
    for (const auto& c : m_entries) {
        if (!group.empty() && c.groupName != group)
            continue;
        out += c.baseName + ".dat;" + c.groupName + ";" + std::to_string(c.dat.size()) + "\r\n";
        out += c.baseName + ".pks;" + c.groupName + ";" + std::to_string(c.pks.size()) + "\r\n";
    }
    return out;
}

std::optional<std::string> SimChromatograms::file(std::string_view remotePath) const
{
    // Either a backslash or a slash separates folder and name; a path with neither finds nothing.
    const std::size_t cut = remotePath.find_last_of("\\/");
    if (cut == std::string_view::npos)
        return std::nullopt;
    const std::string_view folder = remotePath.substr(0, cut);
    const std::string_view name = remotePath.substr(cut + 1);
    // The name needs at least one character before a four-character extension; any extension other
    // than .dat or .pks matches no file.
    if (name.size() < 5)
        return std::nullopt;
    const std::string_view base = name.substr(0, name.size() - 4);
    const std::string_view extension = name.substr(name.size() - 4);
    for (const auto& c : m_entries) {
        if (c.groupName != folder || c.baseName != base)
            continue;
        if (extension == ".dat")
            return c.dat;
        if (extension == ".pks")
            return c.pks;
    }
    return std::nullopt;
}

} // namespace qrn::sim
