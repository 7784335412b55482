#include "tools/gcsim/SimProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qrn::sim {

namespace {

std::string indexed(const char* pattern, int i)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, i);
    return buffer;
}

// Natural gas: mole percent of methane, ethane, propane, i-butane, n-butane, neo-pentane,
// i-pentane, n-pentane, hexanes+, nitrogen, carbon dioxide.
constexpr std::array<double, SimProcess::kComponentCount> kBaseComposition{
    90.0, 5.0, 1.5, 0.3, 0.3, 0.05, 0.1, 0.08, 0.1, 1.5, 1.07};
// Superior heating value of each component in MJ/m3 (reference 25 degC / 0 degC).
constexpr std::array<double, SimProcess::kComponentCount> kHeatingValue{
    39.84, 70.29, 101.24, 133.8, 134.06, 165.4, 165.4, 165.6, 196.8, 0.0, 0.0};
// Molar mass in g/mol, for the density.
constexpr std::array<double, SimProcess::kComponentCount> kMolarMass{
    16.04, 30.07, 44.10, 58.12, 58.12, 72.15, 72.15, 72.15, 86.18, 28.01, 44.01};

constexpr int kColumns = 3;
constexpr std::array<double, kColumns> kColumnTempSet{80.0, 100.0, 60.0};
constexpr std::array<double, kColumns> kInjectorTempSet{120.0, 120.0, 110.0};
constexpr std::array<double, kColumns> kColumnPressureSet{2.0, 2.5, 1.8};
// Thermal and pneumatic lag of the columns when a set point changes, in seconds.
constexpr double kTemperatureLag = 20.0;
constexpr double kPressureLag = 5.0;
// Regulators never hold their value dead still: around the set point the columns wander by a
// few tenths of a degree and some millibar over minutes, well inside the column's "in range"
// band of one degree.
constexpr double kTemperatureWander = 0.3;  // degrees either side
constexpr double kInjectorWander = 0.4;     // degrees either side
constexpr double kPressureWander = 0.012;   // bar either side

// Error numbers of the scheduled events whose effect the process shows in its values.
constexpr int kColumnTemp1 = 0;
constexpr int kCarrierGasLow1 = 19;
constexpr int kInjectorTempWarning = 23;
constexpr int kSampleGasLow = 21;

} // namespace

const std::array<const char*, SimProcess::kComponentCount>& SimProcess::componentNames()
{
    static const std::array<const char*, kComponentCount> names{
        "C1", "C2", "C3", "iC4", "nC4", "neoC5", "iC5", "nC5", "C6plus", "N2", "CO2"};
    return names;
}

const std::vector<SimEvent>& SimProcess::schedule()
{
    // Offsets, durations and periods in 1/300 of the event period (300 s by default). Numbers,
    // status bits and texts are those of the shipped error table and bit names, so that every
    // screen tells the same story.
    static const std::vector<SimEvent> events{
        {SimEvent::Kind::Warning, kCarrierGasLow1, 2, 120, 60, 300, "Carrier gas 1 pressure low"},
        {SimEvent::Kind::Hint, 51, 0, 200, 40, 420, "Calibration due"},
        {SimEvent::Kind::Error, kColumnTemp1, 0, 600, 45, 900, "Column 1: temperature out of range"},
        {SimEvent::Kind::Warning, kSampleGasLow, 3, 450, 90, 1200, "Sample gas flow low"},
        // Status bit 1 alone gives "WarnStatus" 2, which the dashboard's lamp shows steadily.
        {SimEvent::Kind::Warning, kInjectorTempWarning, 1, 240, 45, 600, "Injector temperature off its set point"},
    };
    return events;
}

SimProcess::SimProcess(SimProcessConfig config, SimRegisterBank& bank)
    : m_config(config), m_bank(bank), m_random(config.noiseStart), m_startTime(std::time(nullptr)),
      m_chromatograms(config.noiseStart + 1)
{
    m_config.streamCount = std::clamp(m_config.streamCount, 1, kMaxStreams);
    m_config.cycleSeconds = std::max(m_config.cycleSeconds, 10);
    for (int s = 0; s < kMaxStreams; ++s) {
        // Each stream is a slightly different gas: leaner in methane, richer in the rest.
        auto& x = m_composition[static_cast<std::size_t>(s)];
        x = kBaseComposition;
        x[0] -= 1.2 * s;
        x[1] += 0.6 * s;
        x[2] += 0.2 * s;
        x[9] += 0.3 * s;
        x[10] += 0.1 * s;
    }
}

bool SimProcess::has(const std::string& macro) const
{
    return m_bank.indexOf(macro) != SimRegisterBank::kNoVariable;
}

double SimProcess::number(const std::string& macro, double fallback) const
{
    const int index = m_bank.indexOf(macro);
    return index == SimRegisterBank::kNoVariable ? fallback : m_bank.value(index).number;
}

void SimProcess::setIfUnset(const std::string& macro, double value)
{
    if (number(macro, 0.0) == 0.0)
        set(macro, value);
}

void SimProcess::set(const std::string& macro, double value)
{
    const int index = m_bank.indexOf(macro);
    if (index == SimRegisterBank::kNoVariable)
        return;
    SimValue v = m_bank.value(index);
    if (v.number == value)
        return;
    v.number = value;
    m_bank.setValue(index, v);
}

void SimProcess::setText(const std::string& macro, const std::string& text)
{
    const int index = m_bank.indexOf(macro);
    if (index == SimRegisterBank::kNoVariable)
        return;
    SimValue v = m_bank.value(index);
    if (v.text == text)
        return;
    v.text = text;
    m_bank.setValue(index, v);
}

double SimProcess::noise(double sigma)
{
    std::normal_distribution<double> distribution(0.0, sigma);
    return distribution(m_random);
}

void SimProcess::initialise()
{
    for (int c = 0; c < kColumns; ++c) {
        setIfUnset(indexed("SetColumnTemp_%d", c), kColumnTempSet[c]);
        set(indexed("ColumnTemp_%d", c), number(indexed("SetColumnTemp_%d", c), 0));
        setIfUnset(indexed("SetInjectorTemp_%d", c), kInjectorTempSet[c]);
        set(indexed("InjectorTemp_%d", c), number(indexed("SetInjectorTemp_%d", c), 0));
        setIfUnset(indexed("SetColumnPressure_%d", c), kColumnPressureSet[c]);
        set(indexed("ColumnPressure_%d", c), number(indexed("SetColumnPressure_%d", c), 0));
        set(indexed("ColumnEnable_%d", c), 1);
        set(indexed("ColumnState_%d", c), 2); // ready
        setText(indexed("ColumnName_%d", c), c == 0 ? "HayeSep Q" : c == 1 ? "MolSieve 5A" : "CP-Sil 5");
    }
    // Sample gas flow in ml/min, carrier gas pressure in bar.
    setIfUnset("SampleGasSetVal", 50.0);
    setIfUnset("SampleGasMin", 30.0);
    setIfUnset("SampleGasMax", 70.0);
    for (int g = 0; g < 2; ++g) {
        setIfUnset(indexed("CarrierGasSetVal_%d", g), 5.5);
        setIfUnset(indexed("CarrierGasMin_%d", g), 4.5);
        setIfUnset(indexed("CarrierGasMax_%d", g), 6.5);
        set(indexed("CarrierGasMode_%d", g), 1);
    }
    set("SampleGasMode", 2);
    for (int s = 1; s <= kMaxStreams; ++s) {
        set(indexed("StreamEnable_S%d", s), s <= m_config.streamCount ? 1 : 0);
        setText(indexed("StreamName_S%d", s), indexed("Pfad %d", s));
    }
    for (std::size_t c = 0; c < kBaseComposition.size(); ++c) {
        set(std::string("CalGas_") + componentNames()[c], kBaseComposition[c]);
        set(std::string("RF_") + componentNames()[c], 1.0e-6 * (1.0 + 0.05 * static_cast<double>(c)));
    }
    set("LastCalibration", static_cast<double>(m_startTime - 3 * 86400));
    set("OperatingHours", 12840);
    set("MSStreamCount", m_config.streamCount);
    for (int i = 0; i < 8; ++i)
        set(indexed("MSList_%d", i), i < m_config.streamCount ? i + 1 : 0);
    set("InstrumentState", 2); // analysis
    set("ColumnMode", 1);
    setIfUnset("RefMaxCount", 3);
    setIfUnset("CalStartCount", 2);
    setIfUnset("CalMaxCount", 10);
    setIfUnset("CalAverageCount", 3);
    set("CabinetTemp", 40.0);
    setText("Messort", "Simulator");
    // A device that has run keeps the chromatograms of the days before: here a round of the
    // streams every eight hours over the last two days (the store drops the oldest when full).
    for (int round = 6; round >= 1; --round)
        for (int s = 1; s <= m_config.streamCount; ++s) {
            SimAnalysis earlier;
            earlier.stream = s;
            earlier.time = m_startTime - round * 8 * 3600 + (s - 1) * m_config.cycleSeconds;
            earlier.molePercent.assign(m_composition[static_cast<std::size_t>(s - 1)].begin(),
                                       m_composition[static_cast<std::size_t>(s - 1)].end());
            earlier.runSeconds = m_config.cycleSeconds;
            m_chromatograms.add(earlier);
        }
    // The first results exist before the first analysis ends, as on a device that has run.
    const int stream = m_stream;
    for (m_stream = 1; m_stream <= m_config.streamCount; ++m_stream)
        finishAnalysis();
    m_stream = stream;
    m_analyses = 0;
    set("DeviceTime", static_cast<double>(m_startTime));
    updateColumns();
    updateGases();
    updateStatus();
    set("StreamNo_ALL", m_stream);
    set("CurrentRunningTime", 0);
}

void SimProcess::advance(int seconds)
{
    seconds = std::clamp(seconds, 0, 3600);
    for (int i = 0; i < seconds; ++i)
        stepOneSecond();
}

void SimProcess::stepOneSecond()
{
    ++m_elapsed;
    int running = static_cast<int>(m_elapsed - m_cycleStart);
    if (running >= m_config.cycleSeconds) {
        finishAnalysis();
        ++m_analyses;
        m_stream = nextStream();
        m_cycleStart = static_cast<int>(m_elapsed);
        running = 0;
    }
    set("CurrentRunningTime", running);
    set("StreamNo_ALL", m_stream);
    set("StreamStatus_ALL", 1);
    for (int s = 1; s <= 4; ++s) {
        set(indexed("StreamNo_S%d", s), s);
        set(indexed("StreamStatus_S%d", s), s == m_stream ? 1 : 0);
    }
    set("SamplingChannel", m_stream);
    set("DeviceTime", static_cast<double>(m_startTime + m_elapsed));
    if (m_elapsed % 3600 == 0)
        set("OperatingHours", number("OperatingHours", 0) + 1);
    set("SelectedValve", m_stream);
    updateColumns();
    updateGases();
    updateStatus();
    set("CabinetTemp", 40.0 + 0.5 * std::sin(m_elapsed / 600.0) + noise(0.02));
}

int SimProcess::nextStream() const
{
    // Streams switched off ("StreamEnable_S<n>" = 0) are skipped; with none left the device
    // stays on its stream.
    for (int step = 1; step <= m_config.streamCount; ++step) {
        const int candidate = (m_stream - 1 + step) % m_config.streamCount + 1;
        if (number(indexed("StreamEnable_S%d", candidate), 1) != 0)
            return candidate;
    }
    return m_stream;
}

void SimProcess::finishAnalysis()
{
    const auto s = static_cast<std::size_t>(m_stream - 1);
    const std::string suffix = indexed("_S%d", m_stream);
    std::array<double, kComponentCount> x{};
    double sum = 0;
    for (std::size_t c = 0; c < x.size(); ++c) {
        x[c] = std::max(0.0, m_composition[s][c] * (1.0 + noise(0.002)));
        sum += x[c];
    }
    // The raw sum of a healthy analysis lies within a few tenths of 100 %.
    const double rawSum = 100.0 + noise(0.15);
    double heating = 0;
    double molarMass = 0;
    for (std::size_t c = 0; c < x.size(); ++c) {
        x[c] *= 100.0 / sum;
        heating += x[c] / 100.0 * kHeatingValue[c];
        molarMass += x[c] / 100.0 * kMolarMass[c];
        set(indexed((std::string("Conc_") + componentNames()[c] + "_%d").c_str(), m_stream), x[c]);
    }
    // Heating values in the unit chosen in "UnitHs": kWh/m3, MJ/m3 or BTU/ft3.
    constexpr double kUnitFactor[] = {1.0 / 3.6, 1.0, 26.839};
    const int unit = std::clamp(static_cast<int>(number("UnitHs", 0)), 0, 2);
    const double ho = heating * kUnitFactor[unit];
    const double relativeDensity = molarMass / 28.96;
    set("Ho" + suffix, ho);
    set("Density" + suffix, molarMass / 22.414); // kg/m3 at normal conditions, ideal gas
    set("Wobbe" + suffix, ho / std::sqrt(relativeDensity));
    set("NormSum" + suffix, rawSum);
    set("H2S" + suffix, std::max(0.0, 2.0 + 0.3 * static_cast<double>(s) + noise(0.05)));
    set("LastAnalysis" + suffix, static_cast<double>(m_startTime + m_elapsed));
    set("AnalysisCount" + suffix, number("AnalysisCount" + suffix, 0) + 1);
    set(indexed("PathStatus_%d", m_stream - 1), 1);
    // The traces of this analysis, with the concentrations just published; an error active at
    // the end of the run marks the analysis as failed.
    SimAnalysis analysis;
    analysis.stream = m_stream;
    analysis.time = m_startTime + m_elapsed;
    analysis.molePercent.assign(x.begin(), x.end());
    analysis.runSeconds = m_config.cycleSeconds;
    for (const SimEvent* e : activeEvents())
        analysis.error = analysis.error || e->kind == SimEvent::Kind::Error;
    m_chromatograms.add(analysis);
    set("CalculatedJob", 0); // analysis
    for (int c = 0; c < kColumns; ++c) {
        const int unnamed = (m_analyses + c) % 7 == 0 ? 1 : 0;
        set(indexed("NumberPeaks_%d", c), 4 + c + unnamed);
        set(indexed("NumberNamedPeaks_%d", c), 4 + c);
        set(indexed("NumberUnNamedPeaks_%d", c), unnamed);
    }
}

std::vector<const SimEvent*> SimProcess::activeEvents() const
{
    return activeEventsAt(m_elapsed);
}

std::vector<const SimEvent*> SimProcess::activeEventsAt(long elapsed) const
{
    std::vector<const SimEvent*> active;
    if (m_config.eventPeriodSeconds <= 0)
        return active;
    const double scale = m_config.eventPeriodSeconds / 300.0;
    for (const SimEvent& event : schedule()) {
        const double period = event.period * scale;
        const double offset = event.offset * scale;
        const double t = static_cast<double>(elapsed) - offset;
        if (t < 0 || period <= 0)
            continue;
        if (std::fmod(t, period) < event.duration * scale)
            active.push_back(&event);
    }
    return active;
}

void SimProcess::updateColumns()
{
    const bool columnFault = [this] {
        for (const SimEvent* event : activeEvents()) {
            if (event->errorNumber == kColumnTemp1)
                return true;
        }
        return false;
    }();
    const double thermal = 1.0 - std::exp(-1.0 / kTemperatureLag);
    const double pneumatic = 1.0 - std::exp(-1.0 / kPressureLag);
    // Two slow waves between -1 and 1, in another phase on every device and column.
    const double devicePhase = 2.399963 * m_config.noiseStart;
    const auto wander = [this, devicePhase](int column, double salt) {
        const double t = static_cast<double>(m_elapsed);
        const double phase = devicePhase + 1.7 * column + salt;
        return 0.6 * std::sin(t / 230.0 + phase) + 0.4 * std::sin(t / 670.0 + 2.0 * phase);
    };
    for (int c = 0; c < kColumns; ++c) {
        const auto columnTemp = indexed("ColumnTemp_%d", c);
        const auto injectorTemp = indexed("InjectorTemp_%d", c);
        const auto pressure = indexed("ColumnPressure_%d", c);
        const double setTemp = number(indexed("SetColumnTemp_%d", c), kColumnTempSet[c]) +
                               (columnFault && c == 0 ? 3.0 : 0.0);
        const double targetTemp = setTemp + kTemperatureWander * wander(c, 0.0);
        const double setInjector = number(indexed("SetInjectorTemp_%d", c), kInjectorTempSet[c]);
        const double setPressure = number(indexed("SetColumnPressure_%d", c), kColumnPressureSet[c]);
        const double t = number(columnTemp, setTemp);
        set(columnTemp, t + (targetTemp - t) * thermal + noise(0.01));
        const double ti = number(injectorTemp, setInjector);
        const double targetInjector = setInjector + kInjectorWander * wander(c, 0.9);
        set(injectorTemp, ti + (targetInjector - ti) * thermal + noise(0.02));
        const double p = number(pressure, setPressure);
        const double targetPressure = setPressure + kPressureWander * wander(c, 2.3);
        set(pressure, p + (targetPressure - p) * pneumatic + noise(0.001));
        const double deviation = std::abs(number(columnTemp, setTemp) - setTemp);
        set(indexed("ColumnState_%d", c), columnFault && c == 0 ? 3 : deviation > 1.0 ? 1 : 2);
    }
}

void SimProcess::updateGases()
{
    bool carrierLow = false;
    bool sampleLow = false;
    for (const SimEvent* event : activeEvents()) {
        carrierLow = carrierLow || event->errorNumber == kCarrierGasLow1;
        sampleLow = sampleLow || event->errorNumber == kSampleGasLow;
    }
    const double wave = std::sin(static_cast<double>(m_elapsed) / 90.0);
    {
        const double setVal = number("SampleGasSetVal", 50.0);
        const double lo = number("SampleGasMin", 30.0);
        const double hi = number("SampleGasMax", 70.0);
        double value = setVal * (1.0 + 0.01 * wave + noise(0.002));
        value = sampleLow ? lo * 0.9 : std::clamp(value, lo, hi);
        set("SampleGas", value);
        set("SampleGasDev", value - setVal);
    }
    for (int g = 0; g < 2; ++g) {
        const double setVal = number(indexed("CarrierGasSetVal_%d", g), 5.5);
        const double lo = number(indexed("CarrierGasMin_%d", g), 4.5);
        const double hi = number(indexed("CarrierGasMax_%d", g), 6.5);
        double value = setVal * (1.0 + 0.005 * wave + noise(0.0005));
        value = carrierLow && g == 0 ? lo - 0.1 * (hi - lo) : std::clamp(value, lo, hi);
        set(indexed("CarrierGas_%d", g), value);
        set(indexed("CarrierGasDev_%d", g), value - setVal);
    }
}

void SimProcess::updateStatus()
{
    std::array<std::uint16_t, 100> errorTab{};
    unsigned hints = 0, warnings = 0, errors = 0;
    std::vector<std::string> texts;
    for (const SimEvent* event : activeEvents()) {
        errorTab[static_cast<std::size_t>(event->errorNumber / 16)] |=
            static_cast<std::uint16_t>(1u << (event->errorNumber % 16));
        const unsigned bit = 1u << event->statusBit;
        switch (event->kind) {
        case SimEvent::Kind::Hint: hints |= bit; break;
        case SimEvent::Kind::Warning: warnings |= bit; break;
        case SimEvent::Kind::Error: errors |= bit; break;
        }
        texts.emplace_back(event->text);
    }
    for (int i = 0; i < static_cast<int>(errorTab.size()); ++i)
        set(indexed("ErrorTab_%d", i), errorTab[static_cast<std::size_t>(i)]);
    set("HinStatus", hints);
    set("WarnStatus", warnings);
    set("WarnContactStatus", warnings ? 1 : 0);
    set("ErrorStatus", errors);
    set("ErrorContactStatus", errors ? 1 : 0);
    // Status word: bit 0 analysing, bit 1 hint, bit 2 warning, bit 3 error, bit 15 the
    // calibration switch (open: the parameter writer may run).
    set("GC5820Status", 1 | (hints ? 2 : 0) | (warnings ? 4 : 0) | (errors ? 8 : 0)
                            | (m_config.calibrationSwitchOpen ? 0x8000 : 0));
    for (int i = 0; i < 20; ++i)
        setText(indexed("DiWarnText_%d", i), i < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(i)] : "");
}

} // namespace qrn::sim
