#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// One raw record of an ultrasonic meter's acoustic path, as the device sends it: 6584 bytes,
// little-endian, packed; a 440-byte header of measuring values, then the sampled signals. Pairs
// are Up first, then Down.
struct sRawPathRecord {
    static constexpr std::size_t kSize = 6584;
    static constexpr std::size_t kHeaderSize = 440;
    // The 6144 signal bytes hold the received signal of each direction, Up then Down, as 1536
    // signed 16-bit samples each (the meter's ADC values, little-endian).
    static constexpr std::size_t kSamplesPerDirection = 1536;

    using Pair = std::array<float, 2>;
    using IntPair = std::array<std::int16_t, 2>;

    std::int16_t version = 0, pathNo = 0, type = 0, fifoSize = 0, pathError = 0, pathStatus = 0,
                 abschwaecherStatus = 0;
    Pair agc{}, amplitude{};
    IntPair adcOverflow{};
    Pair signalNoise{};
    std::array<Pair, 10> peakX{}, peakY{}; // [index] = {Up, Down}
    // PolyA, PolyB, PolyC, PolyD, See, RSQ, WendepunktX, WendepunktY, WendepunktM, Trigger.
    std::array<Pair, 10> fit{};
    IntPair korrelStart{}, korrelStop{};
    std::int16_t korrelWinLen = 0;
    float maxKorrelIdx = 0, deltaT = 0;
    Pair t{};
    float blankingDelay = 0;
    std::array<Pair, 6> frequencies{}; // F1, F2, F3, FAmp1, FAmp2, FAmp3
    // DATUM TTMMJJ, Uhrzeit hhmmss, ADC-Gain, Sendepegel, Rohdaten Funktion(HEX),
    // Tracking Offset Up/Dn, Blanking Delay X, Slow Batch, Fast Batch, Calc. Mode(HEX),
    // AGC min/max Up, AGC min/max Dn, Reserve 15..19.
    std::array<float, 20> settings{};
    std::array<std::vector<std::int16_t>, 2> samples; // Up, Down
};

// Reads a record; nullopt unless it has exactly 6584 bytes.
std::optional<sRawPathRecord> ParseRawPathRecord(std::string_view bytes);
// The record's bytes (a device's, or the simulator's).
std::string WriteRawPathRecord(const sRawPathRecord& record);

// The text report of the raw-data screen: "Header-Daten" and the device name, then one block
// per path given (number 1..8 and its record), in the screen's fixed layout. Floats printed as
// integers are clamped first (NaN gives 0), so no device value can make the report undefined.
struct sRawReportPath {
    int number = 1;
    const sRawPathRecord* record = nullptr;
};
std::string RawPathReport(const std::string& headerWord, const std::string& pathWord, const std::string& deviceName,
                          const std::vector<sRawReportPath>& paths);

} // namespace qrn
