#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrn {

// The content of a chromatogram's .dat file: the raw detector traces of up to four channels.
//
// Layout (little-endian): header type (int32 0x7FFF0008, a second word), 264 bytes of header
// info written by the device, the 160-byte chrom_header (point counts of channels 1..4 at 0,
// their sample frequencies at 16, the rest not interpreted), then the int32 samples of channel
// 1, 2, 3, 4 in turn. The file ends exactly after the last sample. The uninterpreted blocks are
// kept byte for byte so that a file written back is the same file.
class CChromFile {
public:
    static constexpr std::uint32_t kHeaderType = 0x7FFF0008u;
    static constexpr int kChannels = 4;
    static constexpr std::int32_t kMaxPoints = 20000;
    static constexpr std::size_t kHeaderInfoSize = 264;
    static constexpr std::size_t kChromHeaderSize = 160;
    static constexpr std::size_t kDataOffset = 8 + kHeaderInfoSize + kChromHeaderSize; // 432
    static constexpr std::size_t kMaxFileSize = kDataOffset + kChannels * kMaxPoints * 4;

    // Reads the file; an empty text on success, else what is wrong with it ("not a chrom file",
    // "too much data", "No Datapoints" ...; see ParseChromDat).
    std::string read(const std::string& path);
    // The same on bytes already in memory.
    std::string parse(std::span<const std::uint8_t> bytes);

    // The file's bytes with the point counts of chrom_header taken from the sample arrays.
    std::string encode() const;

    std::int32_t dataPoints(int channel) const;
    std::int32_t sampleFrequency(int channel) const;
    void setSampleFrequency(int channel, std::int32_t frequency);
    const std::vector<std::int32_t>& samples(int channel) const { return m_samples[static_cast<std::size_t>(channel)]; }
    void setSamples(int channel, std::vector<std::int32_t> samples);
    bool hasData() const;

    std::string path;
    std::array<std::uint32_t, 2> headerType{kHeaderType, 0};
    std::array<std::uint8_t, kHeaderInfoSize> headerInfo{};
    std::array<std::uint8_t, kChromHeaderSize> chromHeader{};

private:
    std::array<std::vector<std::int32_t>, kChannels> m_samples;
};

// Why a read "failed": reading a file that is no chromatogram file is the common case.
inline constexpr const char* kChromNoDataPoints = "No Datapoints";

// Reads at most `limit` bytes of a file (limit + 1 to tell a too-long file); false when it cannot
// be opened or read. Shared by both readers.
bool ReadChromFileBytes(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out, std::string& error);

} // namespace qrn
