// The .dat and .pks readers on generated files: each check on either side of its limit, the
// old-version conversion, peak names of every script, and the channels of a loaded pair.
#include "core/chrom/CChrom.h"
#include "core/chrom/CChromFile.h"
#include "core/chrom/CPeakFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qrn {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Channel k gets points[k] samples valued i * (k + 1), so channel 2 holds 0, 3, 6, and so on. The
// frequencies default to 10 on all four channels.
CChromFile datWith(std::array<int, 4> points, std::array<int, 4> frequencies = {10, 10, 10, 10})
{
    CChromFile dat;
    for (int k = 0; k < 4; ++k) {
        std::vector<std::int32_t> samples(static_cast<std::size_t>(points[static_cast<std::size_t>(k)]));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int32_t>(i * (k + 1));
        dat.setSamples(k, std::move(samples));
        dat.setSampleFrequency(k, frequencies[static_cast<std::size_t>(k)]);
    }
    return dat;
}

// Returns the parser's message, which is empty when the bytes are accepted.
std::string parseDat(const std::string& bytes)
{
    CChromFile dat;
    return dat.parse(bytesOf(bytes));
}

// Writes a point count into chrom_header without samples to match.
std::string withPointCount(std::string bytes, int channel, std::int32_t count)
{
    // The offset skips the 8-byte header type and the 264-byte header info, where the chrom header
    // starts with one int32 count per channel. Byte b gets bits 8b to 8b+7, lowest byte first. For
    // example, 20001 becomes the bytes 0x21, 0x4E, 0, 0.
    const auto u = static_cast<std::uint32_t>(count);
    for (int b = 0; b < 4; ++b)
        bytes[8 + 264 + 4 * static_cast<std::size_t>(channel) + static_cast<std::size_t>(b)] = static_cast<char>(u >> (8 * b));
    return bytes;
}

// Used for the .pks cases as well: the name, the bytes to parse and the expected message.
struct DatCase {
    const char* name;
    std::string bytes;
    const char* error; // "" = accepted
};

std::vector<DatCase> datCases()
{
    // A good file has 100 points on channel 0 and 50 on channel 1.
    const std::string good = datWith({100, 50, 0, 0}).encode();
    std::string wrongType = good;
    wrongType[0] = 0x09;
    // The limits are 20000 points per channel, with 20001 and -1 refused. A frequency of zero or
    // below is refused only on a channel that has points. The byte size must match the counts
    // exactly, with neither one byte short nor one byte extra.
    return {
        {"Accepted", good, ""},
        {"TwentyThousandPoints", datWith({20000, 0, 0, 0}).encode(), ""},
        {"AllFourChannels", datWith({3, 3, 3, 3}).encode(), ""},
        {"Empty", "", "can't read header type"},
        {"SevenBytes", good.substr(0, 7), "can't read header type"},
        {"WrongHeaderType", wrongType, "not a chrom file"},
        {"ShortHeaderInfo", good.substr(0, 8 + 263), "can't read header info"},
        {"ShortChromHeader", good.substr(0, 432 - 1), "can't read header"},
        {"TwentyThousandAndOne", withPointCount(good, 0, 20001), "invalid chrom_header.DataPoints"},
        {"MinusOne", withPointCount(good, 2, -1), "invalid chrom_header.DataPoints"},
        {"ZeroFrequency", datWith({10, 0, 0, 0}, {0, 10, 10, 10}).encode(), "invalid Sample Frequency"},
        {"NegativeFrequency", datWith({0, 0, 10, 0}, {10, 10, -5, 10}).encode(), "invalid Sample Frequency"},
        {"ZeroFrequencyWithoutPoints", datWith({10, 0, 0, 0}, {10, 0, 0, 0}).encode(), ""},
        {"OneSampleShort", good.substr(0, good.size() - 1), "can't read  chrom data"},
        {"OneByteTooMany", good + '\0', "too much data"},
        {"AllCountsZero", datWith({0, 0, 0, 0}).encode(), kChromNoDataPoints},
    };
}

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const DatCase& c, std::ostream* os) { *os << c.name; }

class DatChecks : public testing::TestWithParam<DatCase> {};

TEST_P(DatChecks, GiveTheirMessage)
{
    EXPECT_EQ(parseDat(GetParam().bytes), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(ChromFile, DatChecks, testing::ValuesIn(datCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Filling every header byte and field with distinct values shows that parse keeps bytes it does
// not interpret, so encoding the parsed file gives the same bytes back.
TEST(ChromFile, KeepsEveryByteWhenWrittenBack)
{
    CChromFile dat = datWith({5, 0, 7, 0});
    for (std::size_t i = 0; i < dat.headerInfo.size(); ++i)
        dat.headerInfo[i] = static_cast<std::uint8_t>(i);
    dat.chromHeader[100] = 0xAB;
    dat.headerType[1] = 0x12345678;
    const std::string bytes = dat.encode();
    CChromFile back;
    ASSERT_EQ(back.parse(bytesOf(bytes)), "");
    EXPECT_EQ(back.encode(), bytes);
    EXPECT_EQ(back.samples(2).size(), 7u);
    // Channel 2 holds i * 3, so its last sample, i = 6, is 18.
    EXPECT_EQ(back.samples(2)[6], 18);
}

TEST(ChromFile, FileLargerThanAnyValidOneIsTooMuchData)
{
    const std::string path = testing::TempDir() + "/huge.dat";
    // Four full channels are already at the largest valid size, so the extra 1000 bytes push the
    // file past any file the format allows.
    std::string bytes = datWith({20000, 20000, 20000, 20000}).encode();
    bytes.append(1000, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
    CChromFile dat;
    EXPECT_EQ(dat.read(path), "too much data");
    std::filesystem::remove(path);
}

// --- .pks ---

CPeakFile pksWith(std::array<int, 3> counts, float version = 4.0f)
{
    // Peak i on each channel starts at i, stops at i + 0.5, has retention i + 0.25 and is named
    // "P" plus i. Version 4.0 avoids the old-version conversion.
    CPeakFile pks;
    pks.version = version;
    for (int k = 0; k < 3; ++k) {
        std::vector<sPeak> peaks;
        for (int i = 0; i < counts[static_cast<std::size_t>(k)]; ++i)
            peaks.push_back({float(i), float(i) + 0.5f, float(i) + 0.25f, "P" + std::to_string(i)});
        pks.setPeaks(k, std::move(peaks));
    }
    return pks;
}

std::string withPeakCount(std::string bytes, int channel, std::int32_t count)
{
    const auto u = static_cast<std::uint32_t>(count);
    // The counts follow the 40-byte reserve1 and the 8-byte version, so channel k's int32 count
    // starts at byte 48 + 4k.
    for (int b = 0; b < 4; ++b)
        bytes[48 + 4 * static_cast<std::size_t>(channel) + static_cast<std::size_t>(b)] = static_cast<char>(u >> (8 * b));
    return bytes;
}

std::vector<DatCase> pksCases()
{
    const std::string good = pksWith({2, 1, 0}).encode(); // 40+8+12+20+3*52+40 = 276 bytes
    // Unlike .dat, trailing bytes after the last field are accepted. Each cut ends one byte before
    // the end of its field: counts at 48..59, reserve 2 at 60..79, then the first peak's start,
    // stop and retention at 80..91 and its 40-byte name at 92..131. Up to 100 peaks per channel
    // are accepted; 101 and -1 are refused.
    return {
        {"Accepted", good, ""},
        {"HundredPeaks", pksWith({100, 100, 100}).encode(), ""},
        {"NoPeaks", pksWith({0, 0, 0}).encode(), ""},
        {"TrailingBytesIgnored", good + "extra", ""},
        {"ShortReserve1", good.substr(0, 39), "can't read pks reserve1"},
        {"ShortVersion", good.substr(0, 43), "can't read pks version"},
        {"ShortSecondVersionWord", good.substr(0, 47), "can't read pks version"},
        {"ShortCounts", good.substr(0, 59), "can't read pks peakChannels"},
        {"HundredAndOnePeaks", withPeakCount(good, 1, 101), "invalid peak count"},
        {"NegativePeakCount", withPeakCount(good, 2, -1), "invalid peak count"},
        {"ShortReserve2", good.substr(0, 79), "can't read pks reserve 2"},
        {"ShortStart", good.substr(0, 83), "can't read pks start"},
        {"ShortStop", good.substr(0, 87), "can't read pks stop"},
        {"ShortRetention", good.substr(0, 91), "can't read pks retention"},
        {"ShortName", good.substr(0, 80 + 51), "can't read pks peak name"},
        {"ShortReserve3", good.substr(0, good.size() - 1), "can't read pks reserve 3"},
    };
}

class PksChecks : public testing::TestWithParam<DatCase> {};

TEST_P(PksChecks, GiveTheirMessage)
{
    CPeakFile pks;
    EXPECT_EQ(pks.parse(bytesOf(GetParam().bytes)), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(PeakFile, PksChecks, testing::ValuesIn(pksCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<float> retentions(const CPeakFile& pks, int channel)
{
    std::vector<float> out;
    for (const sPeak& p : pks.peaks(channel))
        out.push_back(p.retention);
    return out;
}

TEST(PeakFile, BeforeVersionFourConvertsMinutesAndShiftsRetentionsAfterABlankPeak)
{
    CPeakFile old;
    old.version = 3.9f;
    // Peak B has start and stop both zero. For versions below 4, start and stop are read divided
    // by 60, while retentions are not divided.
    old.setPeaks(0, {{60, 120, 1.5f, "A"}, {0, 0, 2.5f, "B"}, {180, 240, 3.5f, "C"}, {300, 360, 4.5f, "D"}});
    CPeakFile read;
    ASSERT_EQ(read.parse(bytesOf(old.encode())), "");
    // B had no start and stop: C and D take the retention of the peak before them.
    EXPECT_EQ(retentions(read, 0), (std::vector<float>{1.5f, 2.5f, 2.5f, 3.5f}));
    // 60 / 60 gives 1.0.
    EXPECT_FLOAT_EQ(read.peaks(0)[0].start, 1.0f);
    // C's stop is 240 / 60, which gives 4.0.
    EXPECT_FLOAT_EQ(read.peaks(0)[2].stop, 4.0f);
}

TEST(PeakFile, VersionFourIsTakenUnchanged)
{
    CPeakFile file;
    file.version = 4.0f;
    // Version 4.0 keeps even the peak with zero start and stop, and every field compares equal.
    file.setPeaks(0, {{60, 120, 1.5f, "A"}, {0, 0, 2.5f, "B"}, {180, 240, 3.5f, "C"}});
    CPeakFile read;
    ASSERT_EQ(read.parse(bytesOf(file.encode())), "");
    EXPECT_EQ(read.peaks(0), file.peaks(0));
}

struct NameCase {
    const char* name;
    std::string text;     // written
    std::string expected; // read back
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class PeakNames : public testing::TestWithParam<NameCase> {};

TEST_P(PeakNames, ReadBackAsUnicode)
{
    CPeakFile file;
    // Names are stored as 20 UTF-16 units. Cyrillic fits exactly, the Latin alphabet is cut after
    // T, and the character outside the basic plane takes a surrogate pair and still comes back
    // whole.
    file.setPeaks(2, {{1, 2, 1.5f, GetParam().text}});
    CPeakFile read;
    ASSERT_EQ(read.parse(bytesOf(file.encode())), "");
    EXPECT_EQ(read.peaks(2)[0].name, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(PeakFile, PeakNames,
    testing::Values(NameCase{"Latin", "Methan", "Methan"},
                    NameCase{"Umlaut", "Äthan", "Äthan"},
                    NameCase{"Cyrillic", "Метан", "Метан"},
                    NameCase{"Empty", "", ""},
                    NameCase{"ExactlyTwentyUnits", "Пропан-изобутан-1234", "Пропан-изобутан-1234"},
                    NameCase{"CutAtTwentyUnits", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
                    NameCase{"OutsideTheBasicPlane", "C\U0001F525", "C\U0001F525"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeakFile, NameStopsAtTheFirstNulAndAnUnpairedSurrogateIsReplaced)
{
    // Little-endian UTF-16: 'A', a lone high surrogate 0xD800, 'B', then NUL.
    const std::uint8_t field[8] = {'A', 0, 0x00, 0xD8, 'B', 0, 0, 0};
    EXPECT_EQ(PeakNameFromUtf16(field), "A\uFFFDB");
    // Reading stops at the first NUL, so the 'B' after it is never read.
    const std::uint8_t stop[6] = {'A', 0, 0, 0, 'B', 0};
    EXPECT_EQ(PeakNameFromUtf16(stop), "A");
}

// --- a loaded pair ---

class LoadedPair : public testing::Test {
protected:
    // Writes both files to the fixed paths set in SetUp. The base name follows the chromatogram
    // file-name convention.
    void write(const CChromFile& dat, const CPeakFile& pks)
    {
        std::ofstream(chrom.datPath, std::ios::binary) << dat.encode();
        std::ofstream(chrom.pksPath, std::ios::binary) << pks.encode();
    }
    void SetUp() override
    {
        chrom.datPath = testing::TempDir() + "/01_191128123456.dat";
        chrom.pksPath = testing::TempDir() + "/01_191128123456.pks";
    }
    void TearDown() override
    {
        std::filesystem::remove(chrom.datPath);
        std::filesystem::remove(chrom.pksPath);
    }
    CChrom chrom;
};

TEST_F(LoadedPair, FillsTheChannelsFromBothFiles)
{
    CChromFile dat;
    // Four samples at 2 Hz give a run of 4 / 2 = 2.0 s, with sample i at i * 0.5 s.
    dat.setSamples(0, {5, -3, 10, 7});
    dat.setSampleFrequency(0, 2);
    dat.setSamples(1, {1});
    dat.setSampleFrequency(1, 1);
    write(dat, pksWith({2, 0, 1}));
    ASSERT_EQ(chrom.load(), "");
    EXPECT_EQ(chrom.loadState, CChrom::kLoaded);
    EXPECT_EQ(chrom.warning(), "");
    const sChromChannel& c = chrom.channels[0];
    EXPECT_EQ(c.points, 4);
    EXPECT_DOUBLE_EQ(c.duration, 2.0);
    EXPECT_DOUBLE_EQ(c.minimum, -3);
    EXPECT_DOUBLE_EQ(c.maximum, 10);
    EXPECT_EQ(c.peakCount, 2);
    // Channel 2 has no samples but still gets its one peak from the .pks file.
    EXPECT_EQ(chrom.channels[2].points, 0);
    EXPECT_EQ(chrom.channels[2].peakCount, 1);
    // Interpolation between samples, the last sample, and 0 outside the run.
    EXPECT_DOUBLE_EQ(c.valueAt(0.25), 1.0);  // halfway from 5 to -3
    // 1.5 s is sample 3 exactly, the last one. At 2.0 s, the end of the run, the value is 0.
    EXPECT_DOUBLE_EQ(c.valueAt(1.5), 7.0);
    EXPECT_DOUBLE_EQ(c.valueAt(2.0), 0.0);
    EXPECT_DOUBLE_EQ(c.valueAt(-0.1), 0.0);
    // P1 spans 1.0 to 1.5, so a time equal to the stop still counts as inside the peak.
    ASSERT_NE(c.peakAt(1.5), nullptr);
    EXPECT_EQ(c.peakAt(1.5)->name, "P1");
    // 0.75 lies in the gap between P0 (0 to 0.5) and P1 (1 to 1.5).
    EXPECT_EQ(c.peakAt(0.75), nullptr);
}

TEST_F(LoadedPair, AFourthChannelIsIgnoredWithAWarning)
{
    // The .dat file's fourth channel has points, but only three channels are loaded. Loading still
    // succeeds and the warning names channel 4.
    write(datWith({3, 0, 0, 3}), pksWith({0, 0, 0}));
    ASSERT_EQ(chrom.load(), "");
    EXPECT_NE(chrom.warning().find('4'), std::string::npos);
}

TEST_F(LoadedPair, AFailedReadNamesTheFileAndStaysReloadable)
{
    write(datWith({3, 0, 0, 0}), pksWith({0, 0, 0}));
    // Cutting the file to 50 bytes ends it inside the peak counts, which span bytes 48..59.
    std::filesystem::resize_file(chrom.pksPath, 50);
    const std::string message = chrom.load();
    EXPECT_NE(message.find(chrom.pksPath), std::string::npos);
    EXPECT_NE(message.find("can't read pks peakChannels"), std::string::npos);
    EXPECT_EQ(chrom.loadState, CChrom::kFailed);
    // Once the files are whole again, the same object loads even though its state was kFailed.
    write(datWith({3, 0, 0, 0}), pksWith({0, 0, 0}));
    EXPECT_EQ(chrom.load(), "");
}

TEST_F(LoadedPair, NoDataPointsIsItsOwnMessage)
{
    write(datWith({0, 0, 0, 0}), pksWith({0, 0, 0}));
    const std::string message = chrom.load();
    EXPECT_NE(message.find(chrom.datPath), std::string::npos);
    // An empty .dat file gets its own message rather than the wrong-header-type message.
    EXPECT_EQ(message.find("not a chrom"), std::string::npos);
}

// --- difference ---

std::unique_ptr<CChrom> loadedFrom(const CChromFile& dat, const std::string& name)
{
    // Like simulated() in the export test, but with the given .dat and one peak on channel 0. The
    // name keeps the two operands' files apart.
    auto chrom = std::make_unique<CChrom>();
    chrom->datPath = testing::TempDir() + "/" + name + ".dat";
    chrom->pksPath = testing::TempDir() + "/" + name + ".pks";
    std::ofstream(chrom->datPath, std::ios::binary) << dat.encode();
    std::ofstream(chrom->pksPath, std::ios::binary) << pksWith({1, 0, 0}).encode();
    EXPECT_EQ(chrom->load(), "");
    chrom->deleteFilesOnDestruction = true;
    return chrom;
}

TEST(ChromDifference, HasTheSmallerPointCountAndTheMinuendsPeaks)
{
    auto m = loadedFrom(datWith({1000, 10, 0, 0}), "m");
    auto s = loadedFrom(datWith({800, 0, 0, 0}), "s");
    std::unique_ptr<CChrom> d;
    ASSERT_EQ(CChrom::difference(*m, *s, d), "");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isDifference);
    // The difference takes the smaller point count, here 800 of 1000. Channel 1 exists only in the
    // minuend, so it gets no points.
    EXPECT_EQ(d->channels[0].points, 800);
    EXPECT_EQ(d->channels[0].peakCount, 1);
    EXPECT_EQ(d->channels[1].points, 0); // only in the minuend
}

TEST(ChromDifference, DifferentFrequenciesAreRefused)
{
    auto m = loadedFrom(datWith({10, 0, 0, 0}, {10, 10, 10, 10}), "m");
    auto s = loadedFrom(datWith({10, 0, 0, 0}, {20, 10, 10, 10}), "s");
    std::unique_ptr<CChrom> d;
    // Channel 0 runs at 10 Hz in one operand and 20 Hz in the other. The result is an error
    // message, and d stays empty.
    EXPECT_NE(CChrom::difference(*m, *s, d), "");
    EXPECT_FALSE(d);
}

TEST(ChromDifference, ExtremeSamplesDoNotWrapAround)
{
    CChromFile a;
    a.setSamples(0, {INT32_MAX, 0});
    a.setSampleFrequency(0, 1);
    CChromFile b;
    b.setSamples(0, {INT32_MIN, 0});
    b.setSampleFrequency(0, 1);
    auto m = loadedFrom(a, "m");
    auto s = loadedFrom(b, "s");
    std::unique_ptr<CChrom> d;
    ASSERT_EQ(CChrom::difference(*m, *s, d), "");
    // INT32_MAX - INT32_MIN = 2^32 - 1 = 4294967295, which an int32 subtraction could not hold.
    EXPECT_DOUBLE_EQ(d->channels[0].maximum, 4294967295.0);
    EXPECT_DOUBLE_EQ(d->channels[0].valueAt(0), 4294967295.0);
}

} // namespace
} // namespace qrn
