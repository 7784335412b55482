/*
 * Reads and writes the raw detector file of a chromatogram. ReadChromFileBytes pulls at most a
 * given number of bytes from disk. read() asks it for one byte more than the largest valid file
 * and hands the bytes to parse(), which fills the header arrays and the per-channel sample
 * vectors. encode() turns that state back into bytes. The point counts live inside chromHeader, so
 * setSamples() and encode() keep them in step with the sample vectors.
 */
#include "core/chrom/CChromFile.h"

#include "core/chrom/ChromBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qrn {

using chrombytes::Reader;

bool ReadChromFileBytes(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out, std::string& error)
{
    // Emptied first, so a failed open leaves no bytes from an earlier call.
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "can't open " + path + ": " + std::strerror(errno);
        return false;
    }
    out.resize(limit);
    std::size_t filled = 0;
    // Reading stops at the limit or at end of file (read returning 0), and an interrupted read is
    // retried. A 1000-byte file read with a limit of 320433 ends with out holding 1000 bytes.
    while (filled < limit) {
        const ssize_t n = ::read(fd, out.data() + filled, limit - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "can't read " + path + ": " + std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(filled);
    return true;
}

std::string CChromFile::read(const std::string& filePath)
{
    path = filePath;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // One byte beyond the largest valid file is enough to tell "too much data".
    if (!ReadChromFileBytes(filePath, kMaxFileSize + 1, bytes, error))
        return error;
    return parse(bytes);
}

std::string CChromFile::parse(std::span<const std::uint8_t> bytes)
{
    // Samples of an earlier parse are dropped first, so none of them survive this one, even when
    // it fails.
    for (auto& s : m_samples)
        s.clear();
    Reader in(bytes);
    if (!in.u32(headerType[0]) || !in.u32(headerType[1]))
        return "can't read header type";
    if (headerType[0] != kHeaderType)
        return "not a chrom file";
    std::span<const std::uint8_t> block;
    if (!in.take(kHeaderInfoSize, block))
        return "can't read header info";
    std::memcpy(headerInfo.data(), block.data(), kHeaderInfoSize);
    if (!in.take(kChromHeaderSize, block))
        return "can't read header";
    std::memcpy(chromHeader.data(), block.data(), kChromHeaderSize);
    for (int k = 0; k < kChannels; ++k) {
        const std::int32_t points = dataPoints(k);
        // Each count must lie in 0..20000. A channel with no points is skipped without its
        // frequency being checked.
        if (points < 0 || points > kMaxPoints)
            return "invalid chrom_header.DataPoints";
        if (points == 0)
            continue;
        if (sampleFrequency(k) <= 0)
            return "invalid Sample Frequency";
        // Checked before the loop, so none of the i32 reads below can run out of bytes.
        if (in.remaining() < static_cast<std::size_t>(points) * 4)
            return "can't read  chrom data";
        auto& samples = m_samples[static_cast<std::size_t>(k)];
        samples.resize(static_cast<std::size_t>(points));
        for (auto& s : samples)
            in.i32(s);
    }
    // With read()'s limit of kMaxFileSize + 1, a file longer than the largest valid one always
    // leaves at least one byte here.
    if (in.remaining() != 0)
        return "too much data";
    if (!hasData())
        return kChromNoDataPoints;
    return {};
}

std::string CChromFile::encode() const
{
    std::string out;
    chrombytes::appendU32(out, headerType[0]);
    chrombytes::appendU32(out, headerType[1]);
    out.append(reinterpret_cast<const char*>(headerInfo.data()), headerInfo.size());
    // A copy of the header gets its point counts rewritten from the sample vectors; the
    // frequencies and uninterpreted bytes pass through unchanged.
    std::array<std::uint8_t, kChromHeaderSize> header = chromHeader;
    for (int k = 0; k < kChannels; ++k)
        chrombytes::writeU32(header.data() + 4 * k, static_cast<std::uint32_t>(m_samples[static_cast<std::size_t>(k)].size()));
    out.append(reinterpret_cast<const char*>(header.data()), header.size());
    for (const auto& channel : m_samples)
        for (std::int32_t s : channel)
            chrombytes::appendU32(out, static_cast<std::uint32_t>(s));
    return out;
}

std::int32_t CChromFile::dataPoints(int channel) const
{
    return static_cast<std::int32_t>(chrombytes::readU32(chromHeader.data() + 4 * channel));
}

std::int32_t CChromFile::sampleFrequency(int channel) const
{
    // Frequencies follow the four counts, so channel index 2 reads bytes 24..27 of chrom_header.
    return static_cast<std::int32_t>(chrombytes::readU32(chromHeader.data() + 16 + 4 * channel));
}

void CChromFile::setSampleFrequency(int channel, std::int32_t frequency)
{
    chrombytes::writeU32(chromHeader.data() + 16 + 4 * channel, static_cast<std::uint32_t>(frequency));
}

void CChromFile::setSamples(int channel, std::vector<std::int32_t> samples)
{
    // The header count changes together with the samples, so dataPoints() agrees with samples()
    // even before any encode().
    chrombytes::writeU32(chromHeader.data() + 4 * channel, static_cast<std::uint32_t>(samples.size()));
    m_samples[static_cast<std::size_t>(channel)] = std::move(samples);
}

bool CChromFile::hasData() const
{
    for (const auto& s : m_samples)
        if (!s.empty())
            return true;
    return false;
}

} // namespace qrn
