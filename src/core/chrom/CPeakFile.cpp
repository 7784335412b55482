/*
 * Reads and writes a chromatogram's peak file. read loads the bytes; parse walks the fixed layout
 * with a little-endian Reader into three per-channel peak vectors, keeping the version words and
 * the three reserve blocks as they were; encode writes the same layout back from those fields.
 * Names pass through the two UTF-16 helpers, which keep each name field at exactly 40 bytes. A
 * file below version 4.0 is rewritten in memory by convertOldVersion once parsing has succeeded.
 */
#include "core/chrom/CPeakFile.h"

#include "core/base/TextCodec.h"
#include "core/chrom/CChromFile.h"
#include "core/chrom/ChromBytes.h"

#include <cstring>

namespace qrn {

using chrombytes::Reader;

namespace {


} // namespace

std::string PeakNameFromUtf16(std::span<const std::uint8_t> field)
{
    std::u16string text;
    // Steps over whole 16-bit little-endian units. An odd last byte is ignored, and a name that
    // fills every unit ends at the field's end.
    for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
        const auto unit = static_cast<char16_t>(field[i] | field[i + 1] << 8);
        if (unit == 0)
            break;
        text += unit;
    }
    return Utf16ToUtf8Lenient(text);
}

std::string PeakNameToUtf16(const std::string& name, std::size_t units)
{
    std::string out;
    std::size_t used = 0;
    for (std::size_t pos = 0; pos < name.size();) {
        const char32_t c = DecodeUtf8(name, pos);
        // A code point from U+10000 up needs a surrogate pair. The first character that no longer
        // fits ends the copy, so nothing after it is written even if it would fit.
        const std::size_t need = c >= 0x10000 ? 2 : 1;
        if (used + need > units)
            break;
        auto put = [&](char16_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        if (need == 2) {
            // For U+1F600, c - 0x10000 is 0xF600, giving the high unit 0xD83D and the low unit
            // 0xDE00, each stored low byte first.
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
        used += need;
    }
    // Pads with NUL units, so the result is always 2 * units bytes (40 for a peak name), the size
    // parse takes back.
    out.append(2 * (units - used), '\0');
    return out;
}

std::string CPeakFile::read(const std::string& filePath)
{
    path = filePath;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadChromFileBytes(filePath, kMaxFileSize, bytes, error))
        return error;
    return parse(bytes);
}

std::string CPeakFile::parse(std::span<const std::uint8_t> bytes)
{
    // Every channel is emptied first. A parse that fails midway leaves the channels and reserves
    // read up to that point.
    for (auto& p : m_peaks)
        p.clear();
    Reader in(bytes);
    std::span<const std::uint8_t> block;
    if (!in.take(kReserve1Size, block))
        return "can't read pks reserve1";
    std::memcpy(reserve1.data(), block.data(), block.size());
    if (!in.f32(version) || !in.u32(versionWord2))
        return "can't read pks version";
    std::array<std::int32_t, kChannels> counts{};
    // All three counts come before any peak and are checked to 0..kMaxPeaks before a vector is
    // sized, which bounds the resize below.
    for (auto& count : counts) {
        if (!in.i32(count))
            return "can't read pks peakChannels";
        if (count < 0 || count > kMaxPeaks)
            return "invalid peak count";
    }
    if (!in.take(kReserve2Size, block))
        return "can't read pks reserve 2";
    std::memcpy(reserve2.data(), block.data(), block.size());
    for (int k = 0; k < kChannels; ++k) {
        auto& peaks = m_peaks[static_cast<std::size_t>(k)];
        peaks.resize(static_cast<std::size_t>(counts[static_cast<std::size_t>(k)]));
        for (sPeak& peak : peaks) {
            if (!in.f32(peak.start))
                return "can't read pks start";
            if (!in.f32(peak.stop))
                return "can't read pks stop";
            if (!in.f32(peak.retention))
                return "can't read pks retention";
            if (!in.take(2 * kNameUnits, block))
                return "can't read pks peak name";
            peak.name = PeakNameFromUtf16(block);
        }
    }
    if (!in.take(kReserve3Size, block))
        return "can't read pks reserve 3";
    std::memcpy(reserve3.data(), block.data(), block.size());
    if (version < 4.0f)
        convertOldVersion();
    return {};
}

void CPeakFile::convertOldVersion()
{
    // Before version 4.0 start and stop were minutes, and a peak without start and stop (one the
    // evaluation did not find) had its retention written to the next peak: each such peak moves
    // the later retentions up by one place.
    for (auto& peaks : m_peaks) {
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            peaks[i].start = static_cast<float>(peaks[i].start / 60.0);
            peaks[i].stop = static_cast<float>(peaks[i].stop / 60.0);
            // A peak whose start and stop are both zero moves each later retention one place down
            // and drops the last one. For example, retentions a, b, c with peak 0 blank become a,
            // a, b.
            if (peaks[i].start == 0 && peaks[i].stop == 0)
                for (std::size_t j = peaks.size() - 1; j > i; --j)
                    peaks[j].retention = peaks[j - 1].retention;
        }
    }
}

std::string CPeakFile::encode() const
{
    std::string out(reinterpret_cast<const char*>(reserve1.data()), reserve1.size());
    chrombytes::appendF32(out, version);
    chrombytes::appendU32(out, versionWord2);
    // The counts come from the vector sizes and are written in the order parse reads them, before
    // the peaks they count.
    for (const auto& peaks : m_peaks)
        chrombytes::appendU32(out, static_cast<std::uint32_t>(peaks.size()));
    out.append(reinterpret_cast<const char*>(reserve2.data()), reserve2.size());
    for (const auto& peaks : m_peaks) {
        for (const sPeak& peak : peaks) {
            chrombytes::appendF32(out, peak.start);
            chrombytes::appendF32(out, peak.stop);
            chrombytes::appendF32(out, peak.retention);
            out += PeakNameToUtf16(peak.name, kNameUnits);
        }
    }
    out.append(reinterpret_cast<const char*>(reserve3.data()), reserve3.size());
    return out;
}

} // namespace qrn
