#pragma once

#include "tools/gcsim/SimChromatograms.h"
#include "tools/gcsim/SimRegisterBank.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qrn::sim {

struct SimProcessConfig {
    int cycleSeconds = 180;      // one analysis of one stream
    int streamCount = 6;         // streams 1..streamCount are analysed in turn
    int eventPeriodSeconds = 300; // warnings and errors come and go on this scale; 0 = never
    std::uint32_t noiseStart = 1; // start value of the noise generator (same start, same run)
    bool calibrationSwitchOpen = false; // bit 15 of the status word: parameters may be written
    bool operator==(const SimProcessConfig&) const = default;
};

// A scheduled warning, error or hint: active for `duration` seconds every `period` seconds,
// starting at `offset` (all in units of the event period / 300).
struct SimEvent {
    enum class Kind { Hint, Warning, Error };
    Kind kind = Kind::Warning;
    int errorNumber = 0; // bit 16 x i + j of "ErrorTab_i"
    int statusBit = 0;   // bit in "HinStatus", "WarnStatus" or "ErrorStatus"
    int offset = 0;
    int duration = 0;
    int period = 0;
    const char* text = "";
};

// The living process of a simulated analyser: an analysis cycle with running time and stream
// switching, heating values and component concentrations per stream, column and injector
// temperatures and pressures following their set points, carrier and sample gas inside their
// limits, and warnings and errors on a schedule. It writes into the variables of the bank that
// the device's matrix version has and skips the others; set points and limits are read back
// from the bank, so a master's write changes how the process runs.
class SimProcess {
public:
    static constexpr int kComponentCount = 11;
    static constexpr int kMaxStreams = 8;

    SimProcess(SimProcessConfig config, SimRegisterBank& bank);

    // Puts start values into the bank (set points, limits, the first results).
    void initialise();
    // Advances the process by whole seconds of device time; at most one hour is caught up.
    void advance(int seconds);

    long elapsedSeconds() const { return m_elapsed; }
    int currentStream() const { return m_stream; }
    // Events active at the current time.
    std::vector<const SimEvent*> activeEvents() const;
    // Events the schedule has active after `elapsed` seconds of device time.
    std::vector<const SimEvent*> activeEventsAt(long elapsed) const;
    // The device clock: seconds since 1970.
    std::int64_t deviceTime() const { return m_startTime + m_elapsed; }
    static const std::vector<SimEvent>& schedule();
    static const std::array<const char*, kComponentCount>& componentNames();
    // The .dat/.pks pairs of the analyses so far (each finished analysis adds one).
    const SimChromatograms& chromatograms() const { return m_chromatograms; }

private:
    void stepOneSecond();
    void finishAnalysis();
    int nextStream() const;
    void updateColumns();
    void updateGases();
    void updateStatus();
    double noise(double sigma);
    double number(const std::string& macro, double fallback) const;
    void set(const std::string& macro, double value);
    void setIfUnset(const std::string& macro, double value); // keeps a start value of the matrix
    void setText(const std::string& macro, const std::string& text);
    bool has(const std::string& macro) const;

    SimProcessConfig m_config;
    SimRegisterBank& m_bank;
    std::mt19937 m_random;
    std::int64_t m_startTime = 0; // device clock at start, seconds since 1970
    long m_elapsed = 0;
    int m_cycleStart = 0;
    int m_stream = 1;
    int m_analyses = 0;
    std::array<std::array<double, kComponentCount>, kMaxStreams> m_composition{};
    SimChromatograms m_chromatograms;
};

} // namespace qrn::sim
