#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrn {

// One peak that the device's evaluation found: times in seconds from the start of the run.
struct sPeak {
    float start = 0;
    float stop = 0;
    float retention = 0;
    std::string name; // UTF-8
    bool operator==(const sPeak&) const = default;
};

// The content of a chromatogram's .pks file: the peak tables of channels 1..3.
//
// Layout (little-endian): 40 bytes reserve, version (float32) and a second word, three int32
// peak counts (0..100 each), 20 bytes reserve, the peaks of channel 1, 2, 3 (52 bytes each:
// start, stop, retention as float32, then the name as 20 UTF-16 units, NUL-padded), 40 bytes
// reserve. Anything after the last reserve is not looked at. Files below version 4.0 count
// start and stop in minutes and shift retentions around blank peaks; reading converts them.
class CPeakFile {
public:
    static constexpr int kChannels = 3;
    static constexpr std::int32_t kMaxPeaks = 100;
    static constexpr std::size_t kReserve1Size = 40;
    static constexpr std::size_t kReserve2Size = 20;
    static constexpr std::size_t kReserve3Size = 40;
    static constexpr std::size_t kNameUnits = 20;
    static constexpr std::size_t kPeakSize = 12 + 2 * kNameUnits;
    static constexpr std::size_t kMaxFileSize =
        kReserve1Size + 8 + 12 + kReserve2Size + kChannels * kMaxPeaks * kPeakSize + kReserve3Size;

    // An empty text on success, else what is wrong ("invalid peak count", "can't read pks ...").
    std::string read(const std::string& path);
    std::string parse(std::span<const std::uint8_t> bytes);

    // The file's bytes (the version as it stands; names cut to 20 UTF-16 units).
    std::string encode() const;

    const std::vector<sPeak>& peaks(int channel) const { return m_peaks[static_cast<std::size_t>(channel)]; }
    void setPeaks(int channel, std::vector<sPeak> peaks) { m_peaks[static_cast<std::size_t>(channel)] = std::move(peaks); }

    std::string path;
    std::array<std::uint8_t, kReserve1Size> reserve1{};
    float version = 4.0f;
    std::uint32_t versionWord2 = 0;
    std::array<std::uint8_t, kReserve2Size> reserve2{};
    std::array<std::uint8_t, kReserve3Size> reserve3{};

private:
    void convertOldVersion();
    std::array<std::vector<sPeak>, kChannels> m_peaks;
};

// A fixed UTF-16LE name field to UTF-8: cut at the first NUL, an unpaired surrogate becomes
// U+FFFD. Every script stays as it is (Cyrillic component names included).
std::string PeakNameFromUtf16(std::span<const std::uint8_t> field);
// UTF-8 to at most `units` UTF-16LE units, NUL-padded (a character that does not fit whole is
// left out).
std::string PeakNameToUtf16(const std::string& name, std::size_t units);

} // namespace qrn
