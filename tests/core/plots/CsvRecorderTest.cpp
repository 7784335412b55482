/*
 * Tests the CSV recorder and its dialog helpers. DefaultRecordingFileName, CheckRecordingPath and
 * ParseRecordingInterval turn user input into a file path and an interval. CCsvRecorder is driven
 * by Start, which writes three header lines in the given code page, then Tick once per second with
 * the current columns and values, and Stop; each step returns an empty string or a message. A
 * fixture gives each test its own folder and two columns.
 */
#include "core/plots/CCsvRecorder.h"

#include "core/base/AtomicFile.h"
#include "core/base/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace qrn;
namespace fs = std::filesystem;

namespace {

class CsvRecorderTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        // Process id and test name keep the folder apart from other runs and tests; TearDown
        // removes it with everything in it.
        dir = fs::temp_directory_path() / ("csvrec-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // As the expected headers show, each column's first field fills the first header line, the
    // third the heading line and the fourth the unit line; the second is the macro.
    std::vector<sRecordedColumn> columns{{"GC1", "HS_1", "Brennwert", "kWh/m³"}, {"GC1", "T_Col", "Säule", "°C"}};
};

// Splits on CR LF; a trailing piece without CR LF is not returned, and the expectation fails then.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line is whole and ends with CR LF";
    return out;
}

} // namespace

TEST_F(CsvRecorderTest, DefaultNameReplacesUnsafeCharactersAndCountsUp)
{
    // std::tm months count from zero and years from 1900, which is how 5, 2 and 126 give the
    // "5Mar26" part of the name.
    std::tm date {};
    date.tm_mday = 5;
    date.tm_mon = 2;
    date.tm_year = 126;
    std::set<std::string> existing;
    auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
    // ':' and '/' become '_' while the blank stays; the exists callback lets the test decide which
    // names are taken.
    const std::string first = DefaultRecordingFileName("/data", "Werte: 1/2", date, exists);
    EXPECT_EQ(first, "/data/Werte_ 1_2_5Mar26.csv");
    existing.insert(first);
    // Once the first name is taken, "_1" goes before ".csv".
    EXPECT_EQ(DefaultRecordingFileName("/data", "Werte: 1/2", date, exists), "/data/Werte_ 1_2_5Mar26_1.csv");
}

TEST_F(CsvRecorderTest, DialogChecks)
{
    const std::string data = dir.string();
    // A bare file name resolves into the data folder.
    EXPECT_EQ(CheckRecordingPath("rec.csv", data).path, data + "/rec.csv");
    EXPECT_TRUE(CheckRecordingPath(data + "/x.csv", data).ok);
    EXPECT_FALSE(CheckRecordingPath(data + "/missing/x.csv", data).ok);
    // A path ending in '/' names no file and is refused, as is a name holding '?'.
    EXPECT_FALSE(CheckRecordingPath(data + "/", data).ok);
    EXPECT_FALSE(CheckRecordingPath("a?b.csv", data).ok);
    struct Case { const char* text; std::optional<int> value; };
    // Intervals must be positive whole numbers; text after the digits, as in "12s", is ignored,
    // and empty or non-numeric input gives nullopt.
    for (const Case& c : {Case{"5", 5}, Case{"12s", 12}, Case{"0", std::nullopt}, Case{"-3", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(ParseRecordingInterval(c.text), c.value) << c.text;
}

TEST_F(CsvRecorderTest, HeaderThenOneLinePerInterval)
{
    const std::string path = (dir / "rec.csv").string();
    CCsvRecorder recorder;
    ASSERT_EQ(recorder.Start(path, 5, ';', columns, "CP1252"), "");
    std::time_t t = 1'700'000'000;
    for (int tick = 1; tick <= 17; ++tick)
        ASSERT_EQ(recorder.Tick(t + tick, columns, {std::to_string(tick) + ".5", "80.1"}), "");
    recorder.Stop();
    std::string bytes;
    ASSERT_TRUE(readWholeFile(path, bytes));
    auto text = codePageToUtf8(bytes, "CP1252");
    ASSERT_TRUE(text);
    auto l = lines(*text);
    // Three header lines plus a line on ticks 5, 10 and 15 only, as the values 5.5 and 15.5 show,
    // make six lines with interval 5.
    ASSERT_EQ(l.size(), 6u);
    // The first cell of each header line belongs to the time column, headed "Zeit" on the second
    // line only.
    EXPECT_EQ(l[0], ";GC1;GC1");
    EXPECT_EQ(l[1], "Zeit;Brennwert;Säule");
    EXPECT_EQ(l[2], ";kWh/m³;°C");
    EXPECT_TRUE(l[3].ends_with(";5.5;80.1")) << l[3];
    EXPECT_TRUE(l[5].ends_with(";15.5;80.1")) << l[5];
    // Only the length is compared, since the local time zone changes the digits; the literal just
    // gives the 19-character date and time form.
    EXPECT_EQ(l[3].size(), std::string("2023-11-14 22:13:25;5.5;80.1").size());
}

TEST_F(CsvRecorderTest, RussianTextsGoOutInTheirCodePage)
{
    const std::string path = (dir / "ru.csv").string();
    CCsvRecorder recorder;
    // A tab separator and CP1251, with no Tick, so the file holds the header lines alone.
    ASSERT_EQ(recorder.Start(path, 1, '\t', {{"ГХ", "x", "Теплота", "кВт"}}, "CP1251"), "");
    recorder.Stop();
    std::string bytes;
    readWholeFile(path, bytes);
    EXPECT_EQ(*codePageToUtf8(bytes, "CP1251"), "\tГХ\r\nZeit\tТеплота\r\n\tкВт\r\n");
}

TEST_F(CsvRecorderTest, ChangedRowsStopTheRecordingInsteadOfMislabellingValues)
{
    const std::string path = (dir / "rec.csv").string();
    CCsvRecorder recorder;
    ASSERT_EQ(recorder.Start(path, 1, ';', columns, "CP1252"), "");
    EXPECT_EQ(recorder.Tick(1, columns, {"1", "2"}), "");
    auto other = columns;
    other[1].macro = "P_Col";
    // The second tick names another macro for column 2; Tick returns a message naming the file and
    // ends the recording rather than writing under the old headings.
    const std::string message = recorder.Tick(2, other, {"1", "2"});
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_FALSE(recorder.Recording());
}

TEST_F(CsvRecorderTest, FailuresAreReportedNotSwallowed)
{
    CCsvRecorder recorder;
    EXPECT_EQ(recorder.Start((dir / "no" / "such.csv").string(), 1, ';', columns, "CP1252"),
              "kann " + (dir / "no" / "such.csv").string() + " nicht öffnen");
    if (fs::exists("/dev/full")) {
        // /dev/full opens but fails every write for lack of space, so Start reports a write error
        // and leaves the recorder stopped; the check is skipped where the device does not exist.
        const std::string message = recorder.Start("/dev/full", 1, ';', columns, "CP1252");
        EXPECT_EQ(message.rfind("Schreibfehler in /dev/full", 0), 0u) << message;
        EXPECT_FALSE(recorder.Recording());
    }
}
