/*
 * Tests building the CSV text of a plot timeline and writing it to a file. BuildPlotCsv walks the
 * timeline's ticks and writes three header lines from the columns, then one line per tick with a
 * time from the given function and a value per curve, in the form the options choose. WritePlotCsv
 * and LocalTimeText are checked on their own.
 */
#include "core/base/AtomicFile.h"
#include "core/plots/PlotCsvExport.h"
#include "PlotTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qrn {
namespace {

constexpr std::int64_t kStart = 1774745970;

CPlotTimeline twoCurves()
{
    CPlotTimeline t;
    // Two curves; the first tick has a value for the first curve only.
    t.Reset(kStart, 600, {{0, 1}, {0, 1}}, false, false);
    CPlotTimeline::sTickInput in;
    in.shownUnits = in.matrixUnits = {"bar", "mol%"};
    in.values = {1.5, std::nullopt};
    t.Tick(kStart, in);
    in.values = {2.0, 0.25};
    t.Tick(kStart + 1, in);
    return t;
}

struct sCsvCase {
    sPlotCsvOptions options;
    const char* expected;
};

class PlotCsv : public ::testing::TestWithParam<sCsvCase> {};

TEST_P(PlotCsv, WritesHeadersTimesAndValuesInTheChosenForm)
{
    const CPlotTimeline t = twoCurves();
    // The first column formats through its own function, int(v * 10), so 1.5 gives 15 and 2.0
    // gives 20; the second has none and writes 0.25, and "null" where no value was recorded.
    std::vector<sPlotCsvColumn> columns = {
        {"GC 1", "Druck", "bar", [](double v) { return std::to_string(int(v * 10)); }},
        {"GC 2", "Methan", "mol%", {}}};
    const std::string csv = BuildPlotCsv(t, columns, GetParam().options,
                                         [](std::int64_t s) { return "T" + std::to_string(s - kStart); });
    EXPECT_EQ(csv, std::string("\xEF\xBB\xBF") + GetParam().expected);
}

// Options are separator, quoting of text cells and a number column. Quoting puts quotes round text
// cells, "null" included, but not round numbers; the empty time cells of the second and third
// header lines stay unquoted while the empty number-column heading is written as "".
INSTANTIATE_TEST_SUITE_P(
    Plots, PlotCsv,
    ::testing::Values(
        sCsvCase{{';', false, false},
                 "Zeit;GC 1;GC 2\r\n;Druck;Methan\r\n;bar;mol%\r\nT0;15;null\r\nT1;20;0.25\r\n"},
        sCsvCase{{'\t', true, false},
                 "\"Zeit\"\t\"GC 1\"\t\"GC 2\"\r\n\t\"Druck\"\t\"Methan\"\r\n\t\"bar\"\t\"mol%\"\r\n"
                 "\"T0\"\t15\t\"null\"\r\n\"T1\"\t20\t0.25\r\n"},
        // The number column is in the header lines too, so the headings stay above their values.
        sCsvCase{{';', false, true},
                 ";Zeit;GC 1;GC 2\r\n;;Druck;Methan\r\n;;bar;mol%\r\n1;T0;15;null\r\n2;T1;20;0.25\r\n"},
        sCsvCase{{';', true, true},
                 "\"\";\"Zeit\";\"GC 1\";\"GC 2\"\r\n\"\";;\"Druck\";\"Methan\"\r\n\"\";;\"bar\";\"mol%\"\r\n"
                 "1;\"T0\";15;\"null\"\r\n2;\"T1\";20;0.25\r\n"}));

TEST(PlotCsvFile, AFileThatCannotBeWrittenIsReported)
{
    test::TempFolder folder;
    EXPECT_EQ(WritePlotCsv(folder.file("ok.csv"), "x"), "");
    std::string back;
    ASSERT_TRUE(readWholeFile(folder.file("ok.csv"), back));
    EXPECT_EQ(back, "x");
    const std::string error = WritePlotCsv(folder.file("missing/dir/x.csv"), "x");
    // The message goes on with the system's reason, so only its start is compared.
    EXPECT_EQ(error.rfind("Die Datei " + folder.file("missing/dir/x.csv") + " konnte nicht geschrieben werden: ", 0), 0u)
        << error;
}

TEST(PlotCsvFile, LocalTimeTextHasTheExportForm)
{
    const std::string text = LocalTimeText(kStart);
    // Only the length and the separators are checked, since the digits depend on the local time
    // zone.
    ASSERT_EQ(text.size(), 19u);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], ' ');
    EXPECT_EQ(text[16], ':');
}

} // namespace
} // namespace qrn
