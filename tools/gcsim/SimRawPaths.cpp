/*
 * Builds simulated raw-data records of an ultrasonic flow meter's measuring paths. Each path's
 * geometry gives its length and angle, a turbulent profile gives the gas speed on its chord, and
 * together they give the upstream and downstream transit times. makeRecord turns these into
 * sampled bursts with noise, peak lists, amplitude, gain, correlation window and settings, and
 * Record serialises the result. The shared random generator is only drawn from while m_lock is
 * held.
 */
#include "tools/gcsim/SimRawPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace qrn::sim {

namespace {

constexpr double kBurstSamples = 250;          // 20 carrier periods
constexpr double kNoiseRms = 60;               // ADC counts
constexpr std::array<double, 4> kChords{-0.809, -0.309, 0.309, 0.809};

// Packs the date as DDMMYY, e.g. 5 March 2024: 5*10000 + 3*100 + 124 % 100 = 50324.
float dateWord(const std::tm& t)
{
    return static_cast<float>(t.tm_mday * 10000 + (t.tm_mon + 1) * 100 + t.tm_year % 100);
}

// Packs the time as HHMMSS, e.g. 13:07:42 gives 130742.
float timeWord(const std::tm& t)
{
    return static_cast<float>(t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec);
}

} // namespace

SimRawPaths::SimRawPaths(double velocity, std::uint32_t seed) : m_velocity(velocity), m_random(seed) {}

// The chord's length across the pipe, divided by the sine of the angle, gives the acoustic length:
// chord 0.309 at 60 degrees gives 0.951 D / 0.866 = 1.098 D.
SimRawPaths::sPath SimRawPaths::Geometry(int path)
{
    // Paths 1..4 cross the pipe at 60 degrees, paths 5..8 on the same chords at 45 degrees.
    const double chord = kChords[static_cast<std::size_t>(path % 4)];
    const double angle = (path < 4 ? 60.0 : 45.0) * std::numbers::pi / 180.0;
    const double across = kDiameter * std::sqrt(1.0 - chord * chord);
    return {across / std::sin(angle), angle, chord};
}

// A 1/14 power law: chord 0.309 gives 1.062 times m_velocity, chord 0.809 only 0.992 times.
double SimRawPaths::chordVelocity(int path) const
{
    // A turbulent profile: the gas is slower on the outer chords.
    const double r = std::abs(Geometry(path).chord);
    return m_velocity * std::pow(1.0 - r * r, 1.0 / 14.0) * 1.07;
}

// Against the flow, the gas speed along the path is subtracted from the sound speed, so a positive
// velocity makes this longer than TransitDown.
double SimRawPaths::TransitUp(int path) const
{
    const sPath g = Geometry(path);
    return g.length / (kSoundSpeed - chordVelocity(path) * std::cos(g.angle));
}

double SimRawPaths::TransitDown(int path) const
{
    const sPath g = Geometry(path);
    return g.length / (kSoundSpeed + chordVelocity(path) * std::cos(g.angle));
}

std::string SimRawPaths::Record(int path, std::time_t now)
{
    // An out-of-range path gives an empty string, and no record is built.
    if (path < 0 || path >= kPaths)
        return {};
    return qrn::WriteRawPathRecord(makeRecord(path, now));
}

qrn::sRawPathRecord SimRawPaths::makeRecord(int path, std::time_t now)
{
    std::lock_guard lock(m_lock);
    qrn::sRawPathRecord r;
    const std::array<double, 2> transit{TransitUp(path), TransitDown(path)};
    // The window opens 200 us before the mean arrival, so both bursts lie well inside it.
    const double blanking = (transit[0] + transit[1]) / 2 - 200e-6;
    std::normal_distribution<double> noise(0.0, kNoiseRms);
    std::uniform_real_distribution<double> jitter(0.97, 1.03);

    r.version = 3;
    r.pathNo = static_cast<std::int16_t>(path + 1);
    r.type = 1;
    r.fifoSize = static_cast<std::int16_t>(qrn::sRawPathRecord::kSamplesPerDirection);
    r.korrelWinLen = 256;
    r.blankingDelay = static_cast<float>(blanking * 1e6);
    for (int d = 0; d < 2; ++d) {
        auto& samples = r.samples[static_cast<std::size_t>(d)];
        samples.resize(qrn::sRawPathRecord::kSamplesPerDirection);
        // The burst's envelope starts at the arrival; its peak lies half a burst later.
        const double start = (transit[static_cast<std::size_t>(d)] - blanking) * kSampleRate;
        // About 11000 counts, varied by 3 % either way and lowered on outer chords: chord 0.809
        // keeps 0.879 of it.
        const double amplitude = 11000.0 * jitter(m_random) * (1.0 - 0.15 * std::abs(Geometry(path).chord));
        double sumNoise = 0;
        for (std::size_t n = 0; n < samples.size(); ++n) {
            const double x = static_cast<double>(n) - start;
            double v = 0;
            if (x >= 0 && x <= kBurstSamples) {
                // A raised-cosine envelope, zero at both ends of the burst.
                const double envelope = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * x / kBurstSamples);
                v = amplitude * envelope * std::sin(2 * std::numbers::pi * kCarrier * x / kSampleRate);
            }
            const double e = noise(m_random);
            sumNoise += e * e;
            // Clamped to the 16-bit range before narrowing, so strong bursts plus noise saturate
            // rather than wrap.
            samples[n] = static_cast<std::int16_t>(std::clamp(std::lround(v + e), -32768L, 32767L));
        }
        const double noiseRms = std::sqrt(sumNoise / static_cast<double>(samples.size()));
        // The ten highest positive peaks of the received signal, in time order.
        std::vector<std::pair<int, int>> peaks; // value, index
        // Local maxima: strictly above the left neighbour and not below the right, so a flat top
        // counts once.
        for (std::size_t n = 1; n + 1 < samples.size(); ++n)
            if (samples[n] > samples[n - 1] && samples[n] >= samples[n + 1])
                peaks.emplace_back(samples[n], static_cast<int>(n));
        // Keeps the ten largest, then re-sorts them by sample index; with fewer maxima, the
        // remaining peak slots are left untouched.
        std::partial_sort(peaks.begin(), peaks.begin() + std::min<std::ptrdiff_t>(10, std::ssize(peaks)), peaks.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        peaks.resize(std::min<std::size_t>(10, peaks.size()));
        std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            r.peakX[i][static_cast<std::size_t>(d)] = static_cast<float>(peaks[i].second);
            r.peakY[i][static_cast<std::size_t>(d)] = static_cast<float>(peaks[i].first);
        }
        int maxAbs = 0;
        for (std::int16_t s : samples)
            maxAbs = std::max(maxAbs, std::abs(static_cast<int>(s)));
        r.amplitude[static_cast<std::size_t>(d)] = static_cast<float>(maxAbs);
        // Peak over measured noise in dB, e.g. 11000 over 60 gives about 45 dB.
        r.signalNoise[static_cast<std::size_t>(d)] = static_cast<float>(20.0 * std::log10(maxAbs / std::max(1.0, noiseRms)));
        // The receiver's gain brings the burst to about a third of the ADC range.
        r.agc[static_cast<std::size_t>(d)] = static_cast<float>(20.0 * std::log10(32767.0 / 3.0 / std::max(1, maxAbs)) + 40.0);
        r.t[static_cast<std::size_t>(d)] = static_cast<float>(transit[static_cast<std::size_t>(d)] * 1e6);
        // The correlation window spans the burst plus 20 samples either side, clipped at sample 0.
        r.korrelStart[static_cast<std::size_t>(d)] = static_cast<std::int16_t>(std::max(0.0, start - 20));
        r.korrelStop[static_cast<std::size_t>(d)] = static_cast<std::int16_t>(start + kBurstSamples + 20);
        r.fit[9][static_cast<std::size_t>(d)] = static_cast<float>(start); // Trigger: the arrival
        r.frequencies[0][static_cast<std::size_t>(d)] = static_cast<float>(kCarrier / 1000.0);
        r.frequencies[3][static_cast<std::size_t>(d)] = r.amplitude[static_cast<std::size_t>(d)];
    }
    // The transit difference, in microseconds and in samples; it is positive when the flow is
    // positive.
    r.deltaT = static_cast<float>((transit[0] - transit[1]) * 1e6);
    r.maxKorrelIdx = static_cast<float>((transit[0] - transit[1]) * kSampleRate);
    std::tm local{};
    // POSIX localtime_r, so the date and time words are in local time.
    localtime_r(&now, &local);
    auto& s = r.settings;
    s[0] = dateWord(local);
    s[1] = timeWord(local);
    s[2] = 12.0f;           // ADC-Gain
    s[3] = 80.0f;           // Sendepegel
    s[4] = 0x0011;          // Rohdaten Funktion
    s[7] = r.blankingDelay; // Blanking Delay X
    s[8] = 10;              // Slow Batch
    s[9] = 2;               // Fast Batch
    s[10] = 0x0003;         // Calc. Mode
    s[11] = 20.0f, s[12] = 80.0f, s[13] = 20.0f, s[14] = 80.0f;
    return r;
}

} // namespace qrn::sim
