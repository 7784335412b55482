/*
 * Converts a device's raw path record between its packed little-endian bytes and sRawPathRecord,
 * and formats records as the raw-data screen's text report. One template, walkHeader, visits the
 * 440 header bytes in wire order for both Reader and Writer, so reading and writing cannot drift
 * apart. The samples follow at offset 440. Reader has no bounds checks, so ParseRawPathRecord
 * admits only inputs of exactly 6584 bytes. RawPathReport reads parsed records only and never
 * touches the samples.
 */
#include "core/plots/RawPathRecord.h"

#include "core/base/StringFormat.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace qrn {

namespace {

// Reads and writes packed little-endian fields at a running offset.
class Reader {
public:
    // The Reader only views the bytes, so they must outlive it. Reads do not check the length; the
    // caller must hand over enough bytes.
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    std::int16_t i16()
    {
        // Example: bytes FE FF give 0xFFFE, which the cast back to int16 turns into -2.
        const auto v = static_cast<std::uint16_t>(byte(0) | (byte(1) << 8));
        m_at += 2;
        return static_cast<std::int16_t>(v);
    }
    float f32()
    {
        // Assembles the four bytes lowest first, then reinterprets the bits as a float, so NaN and
        // infinities pass through as sent.
        const std::uint32_t v = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (static_cast<std::uint32_t>(byte(3)) << 24);
        m_at += 4;
        return std::bit_cast<float>(v);
    }
    // A braced list is evaluated left to right, so Up is read before Down.
    void pair(sRawPathRecord::Pair& p) { p = {f32(), f32()}; }
    void pair(sRawPathRecord::IntPair& p) { p = {i16(), i16()}; }
    std::size_t at() const { return m_at; }

private:
    std::uint32_t byte(std::size_t i) const { return static_cast<unsigned char>(m_bytes[m_at + i]); }
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

class Writer {
public:
    void i16(std::int16_t v)
    {
        const auto u = static_cast<std::uint16_t>(v);
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    void f32(float v)
    {
        const auto u = std::bit_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((u >> shift) & 0xFF);
    }
    // The comma operator keeps Up before Down in the output.
    void pair(const sRawPathRecord::Pair& p) { f32(p[0]), f32(p[1]); }
    void pair(const sRawPathRecord::IntPair& p) { i16(p[0]), i16(p[1]); }
    std::string out;
};

// Both directions read or written in the record's order; one walk serves reading and writing.
template <typename Io, typename Record>
void walkHeader(Io& io, Record& r)
{
    if constexpr (std::is_same_v<Io, Reader>) {
        // The comma operator sequences these reads, so each field takes its bytes in the order
        // written.
        r.version = io.i16(), r.pathNo = io.i16(), r.type = io.i16(), r.fifoSize = io.i16();
        r.pathError = io.i16(), r.pathStatus = io.i16(), r.abschwaecherStatus = io.i16();
    } else {
        io.i16(r.version), io.i16(r.pathNo), io.i16(r.type), io.i16(r.fifoSize);
        io.i16(r.pathError), io.i16(r.pathStatus), io.i16(r.abschwaecherStatus);
    }
    // Byte count so far: the 7 int16 fields make 14; agc, amplitude, adcOverflow and signalNoise
    // add 8+8+4+8, for 42.
    io.pair(r.agc);
    io.pair(r.amplitude);
    io.pair(r.adcOverflow);
    io.pair(r.signalNoise);
    // PeakX and PeakY keep all Up values, then all Down values.
    for (auto* peaks : {&r.peakX, &r.peakY})
        for (int direction = 0; direction < 2; ++direction)
            for (auto& p : *peaks) {
                // On the wire, peakX holds Up[0..9] then Down[0..9], 80 bytes, and peakY the same,
                // so the header reaches 202 bytes. In memory each index keeps its Up and Down
                // together.
                if constexpr (std::is_same_v<Io, Reader>)
                    p[direction] = io.f32();
                else
                    io.f32(p[direction]);
            }
    // fit adds 80 bytes (282) and the korrel pairs 8 (290). korrelWinLen, maxKorrelIdx and deltaT
    // then add 10 (300).
    for (auto& p : r.fit)
        io.pair(p);
    io.pair(r.korrelStart);
    io.pair(r.korrelStop);
    if constexpr (std::is_same_v<Io, Reader>) {
        r.korrelWinLen = io.i16(), r.maxKorrelIdx = io.f32(), r.deltaT = io.f32();
    } else {
        io.i16(r.korrelWinLen), io.f32(r.maxKorrelIdx), io.f32(r.deltaT);
    }
    // t and blankingDelay bring the count to 312, the six frequency pairs to 360, and the twenty
    // settings to 440, exactly kHeaderSize.
    io.pair(r.t);
    if constexpr (std::is_same_v<Io, Reader>)
        r.blankingDelay = io.f32();
    else
        io.f32(r.blankingDelay);
    for (auto& p : r.frequencies)
        io.pair(p);
    for (auto& v : r.settings) {
        if constexpr (std::is_same_v<Io, Reader>)
            v = io.f32();
        else
            io.f32(v);
    }
}

// A float that the report prints as an integer, inside the range of int (NaN gives 0).
int asInteger(float value)
{
    // NaN maps to 0 because converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    // int's maximum rounds up to 2^31 as a float, so ">=" also catches values just past the range.
    // Inside the range the cast truncates toward zero: 12.7 gives 12 and -3.9 gives -3.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// "%04X" of a float field: its integer value as a 16-bit word.
unsigned asWord(float value)
{
    // Example: 4660.0 gives 0x1234, -1.0 gives 0xFFFF, and 70000.0 keeps only its low word,
    // 0x1170.
    return static_cast<unsigned>(asInteger(value)) & 0xFFFFu;
}

} // namespace

std::optional<sRawPathRecord> ParseRawPathRecord(std::string_view bytes)
{
    // Any other length, shorter or longer, is refused before a byte is read, which keeps Reader's
    // unchecked accesses inside the input.
    if (bytes.size() != sRawPathRecord::kSize)
        return std::nullopt;
    sRawPathRecord record;
    Reader reader(bytes);
    walkHeader(reader, record);
    // A second Reader starts at byte 440 itself instead of relying on where the header walk
    // stopped. 2 directions × 1536 samples × 2 bytes fill the remaining 6144 bytes.
    Reader signals(bytes.substr(sRawPathRecord::kHeaderSize));
    for (auto& direction : record.samples) {
        direction.resize(sRawPathRecord::kSamplesPerDirection);
        for (auto& sample : direction)
            sample = signals.i16();
    }
    return record;
}

std::string WriteRawPathRecord(const sRawPathRecord& record)
{
    Writer writer;
    walkHeader(writer, record);
    // The header walk writes exactly 440 bytes, so this only pins the signal start to kHeaderSize.
    writer.out.resize(sRawPathRecord::kHeaderSize, '\0');
    // Each direction is written as exactly 1536 samples. A shorter vector is padded with 0 and a
    // longer one cut, so the result is always 6584 bytes.
    for (const auto& direction : record.samples)
        for (std::size_t i = 0; i < sRawPathRecord::kSamplesPerDirection; ++i)
            writer.i16(i < direction.size() ? direction[i] : 0);
    return writer.out;
}

std::string RawPathReport(const std::string& headerWord, const std::string& pathWord, const std::string& deviceName,
                          const std::vector<sRawReportPath>& paths)
{
    static const char* const kFitLabels[] = {"PolyA", "PolyB", "PolyC", "PolyD", "See", "RSQ",
                                             "WendepunktX", "WendepunktY", "WendepunktM", "Trigger"};
    static const char* const kFrequencyLabels[] = {"F1", "F2", "F3", "FAmp1", "FAmp2", "FAmp3"};
    // Lines end in "\r\n". This first line of header word and device name appears even when no
    // path has a record.
    std::string text = headerWord + " " + deviceName + "\r\n";
    for (const sRawReportPath& path : paths) {
        // Paths without a record are skipped with no gap, so only paths with data get a block.
        if (!path.record)
            continue;
        const sRawPathRecord& r = *path.record;
        const auto& s = r.settings;
        // Prints a label, then Up and Down in two right-aligned columns 10 wide with 4 decimals.
        auto two = [&](const char* label, const sRawPathRecord::Pair& p) {
            text += formatPrintf("%s\t\t%10.4f\t%10.4f\r\n", label, p[0], p[1]);
        };
        text += formatPrintf("%s %d\t\t%10s\t%10s\r\n", pathWord.c_str(), path.number, "Up", "Down");
        text += formatPrintf("Version\t\t%10d\r\n", r.version);
        text += formatPrintf("Pathno\t\t%10d\r\n", r.pathNo);
        text += formatPrintf("Type\t\t%10d\r\n", r.type);
        text += formatPrintf("FifoSize\t\t%10d\r\n", r.fifoSize);
        text += formatPrintf("PathError\t\t%10d\r\n", r.pathError);
        text += formatPrintf("PathStatus\t\t%10d\r\n", r.pathStatus);
        text += formatPrintf("AbschwaecherStatus\t\t%10d\r\n", r.abschwaecherStatus);
        two("Agc", r.agc);
        two("Amplitude", r.amplitude);
        text += formatPrintf("AdcOverflow\t\t%10d\t%10d\r\n", r.adcOverflow[0], r.adcOverflow[1]);
        two("SignalNoise", r.signalNoise);
        // The counts 10 and 6 match the array sizes and the label tables.
        for (int i = 0; i < 10; ++i)
            text += formatPrintf("PeakX\t[%d]\t%10.4f\t%10.4f\r\n", i, r.peakX[i][0], r.peakX[i][1]);
        for (int i = 0; i < 10; ++i)
            text += formatPrintf("PeakY\t[%d]\t%10.4f\t%10.4f\r\n", i, r.peakY[i][0], r.peakY[i][1]);
        for (int i = 0; i < 10; ++i)
            two(kFitLabels[i], r.fit[i]);
        text += formatPrintf("KorrelStart\t\t%10d\t%10d\r\n", r.korrelStart[0], r.korrelStart[1]);
        text += formatPrintf("KorrelStop\t\t%10d\t%10d\r\n", r.korrelStop[0], r.korrelStop[1]);
        text += formatPrintf("KorrelWinLen\t\t%10d\r\n", r.korrelWinLen);
        text += formatPrintf("MaxKorrelIdx\t\t%10.4f\r\n", r.maxKorrelIdx);
        text += formatPrintf("DeltaT\t\t%10.4f\r\n", r.deltaT);
        two("T", r.t);
        text += formatPrintf("BlankingDelay\t\t%10.4f\r\n", r.blankingDelay);
        for (int i = 0; i < 6; ++i)
            two(kFrequencyLabels[i], r.frequencies[i]);
        // Date and time settings are printed with no decimals, which rounds the float instead of
        // clamping it.
        text += formatPrintf("DATUM TTMMJJ\t\t\t%10.0f\r\n", s[0]);
        text += formatPrintf("Uhrzeit  hhmmss\t\t\t%10.0f\r\n", s[1]);
        text += formatPrintf("ADC-Gain\t\t\t%10.4f\r\n", s[2]);
        text += formatPrintf("Sendepegel\t\t\t%10.4f\r\n", s[3]);
        // The hex settings go through asWord and the batch counts through asInteger, so NaN or
        // out-of-range floats never reach a conversion to int.
        text += formatPrintf("Rohdaten Funktion(HEX)\t\t\t     %04X\r\n", asWord(s[4]));
        text += formatPrintf("Tracking Offset Up\t\t\t%10.4f\r\n", s[5]);
        text += formatPrintf("Tracking Offset Dn\t\t\t%10.4f\r\n", s[6]);
        text += formatPrintf("Blanking Delay X\t\t\t%10.4f\r\n", s[7]);
        text += formatPrintf("Slow Batch\t\t\t%d\r\n", asInteger(s[8]));
        text += formatPrintf("Fast Batch\t\t\t%d\r\n", asInteger(s[9]));
        text += formatPrintf("Calc. Mode(HEX)\t\t\t\t     %04X\r\n", asWord(s[10]));
        text += formatPrintf("AGC min Up\t\t\t%10.4f\r\n", s[11]);
        text += formatPrintf("AGC max Up\t\t\t%10.4f\r\n", s[12]);
        text += formatPrintf("AGC min Dn\t\t\t%10.4f\r\n", s[13]);
        text += formatPrintf("AGC max Dn\t\t\t%10.4f\r\n", s[14]);
        // Settings 15 to 19 are printed with their own indices.
        for (int i = 0; i < 5; ++i)
            text += formatPrintf("Reserve\t[%d]\t\t%10.4f\r\n", 15 + i, s[15 + i]);
        text += "\r\n";
    }
    return text;
}

} // namespace qrn
