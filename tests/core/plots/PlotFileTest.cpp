/*
 * Tests reading and writing plot lists. ParsePlotFile reads a usrplot XML document into
 * sPlotReadResult, keeping plots whose entries all pass and adding one message per refused entry
 * to errors, while its return value is non-empty only when the whole document is refused.
 * WritePlotFile and WritePlotElement write XML that reads back to equal plots, and
 * ParseLegacyPlotIni reads the older line-based format. Macro names resolve through the PlotMacros
 * lookup of the test support.
 */
#include "core/plots/PlotFile.h"
#include "PlotTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace qrn {
namespace {

using test::PlotMacros;

// Spreads the document over several lines so that messages carry a real line number; the plist is
// named "P" unless attributes are given.
std::string doc(const std::string& entries, const std::string& plist = "name=\"P\"")
{
    return "<?xml version=\"1.0\"?>\n<usrplot>\n<plist " + plist + ">\n" + entries + "\n</plist>\n</usrplot>\n";
}

std::string entry(const std::string& attrs) { return "<entry " + attrs + "/>"; }

struct sEntryCase {
    const char* attributes;
    const char* message; // empty: the entry is read
};

class PlotEntryMessages : public ::testing::TestWithParam<sEntryCase> {};

// Every message of the entry checks, each with the file name and the entry's line (line 4).
TEST_P(PlotEntryMessages, ASkippedEntryNamesFileLineAndReason)
{
    PlotMacros macros;
    sPlotReadResult result;
    ASSERT_EQ(ParsePlotFile(doc("\n" + entry(GetParam().attributes)), "usrplot.xml", EPlotSource::User, macros.lookup(), 2,
                            result),
              "");
    EXPECT_EQ(result.errors, GetParam().message);
    // A refused entry leaves its plot with no entries and the plot is dropped; a good entry gives
    // one plot.
    EXPECT_EQ(result.plots.size(), std::string(GetParam().message).empty() ? 1u : 0u);
}

// wmin takes a decimal comma ("1,5"), but "1;2" is refused as a whole rather than read up to ';';
// linetype must lie from 1 to 6; device is a number or a keyword such as ALL_DEVICE, and other
// text is refused.
INSTANTIATE_TEST_SUITE_P(
    Plots, PlotEntryMessages,
    ::testing::Values(
        sEntryCase{"macro=\"Nix\" device=\"SELECTED_DEVICE\" wmin=\"0\" wmax=\"1\" linetype=\"1\"",
                   "usrplot.xml Zeile 5:Macro Nix nicht gefunden\n"},
        sEntryCase{"macro=\"CpSerialNumber\" device=\"SELECTED_DEVICE\" wmin=\"0\" wmax=\"1\" linetype=\"1\"",
                   "usrplot.xml Zeile 5:Macro CpSerialNumber nicht gut für Plot\n"},
        sEntryCase{"macro=\"Methan\" device=\"2\" wmin=\"0\" wmax=\"1\" linetype=\"1\"",
                   "usrplot.xml Zeile 5:ungültiger DEVICE 2\n"},
        sEntryCase{"macro=\"Methan\" device=\"-1\" wmin=\"0\" wmax=\"1\" linetype=\"1\"",
                   "usrplot.xml Zeile 5:ungültiger DEVICE -1\n"},
        sEntryCase{"macro=\"Methan\" device=\"any\" wmin=\"0\" wmax=\"1\" linetype=\"1\"",
                   "usrplot.xml Zeile 5:ungültiger DEVICE any\n"},
        sEntryCase{"macro=\"Methan\" device=\"1\" wmin=\"x\" wmax=\"1\" linetype=\"1\"",
                   "usrplot.xml Zeile 5:wmin x ungültig Methan\n"},
        sEntryCase{"macro=\"Methan\" device=\"1\" wmin=\"0\" wmax=\"1;2\" linetype=\"1\"",
                   "usrplot.xml Zeile 5:wmax 1;2 ungültig Methan\n"},
        sEntryCase{"macro=\"Methan\" device=\"1\" wmin=\"0\" wmax=\"1\" linetype=\"7\"",
                   "usrplot.xml Zeile 5:linetype 7 ungültig gültig: 1-6\n"},
        sEntryCase{"macro=\"Methan\" device=\"1\" wmin=\"0\" wmax=\"1\" linetype=\"0\"",
                   "usrplot.xml Zeile 5:linetype 0 ungültig gültig: 1-6\n"},
        sEntryCase{"macro=\"Methan\" device=\"ALL_DEVICE\" wmin=\"1,5\" wmax=\"2.5\" linetype=\"6\"", ""}));

TEST(PlotFile, ReadsEveryFieldAndTheDeviceModeFromTheEntries)
{
    PlotMacros macros;
    sPlotReadResult result;
    const std::string text =
        "<usrplot>"
        "<plist name=\"Druck\" name_de=\"Druck DE\" name_ru=\"Давление\" autoscale=\"true\">"
        "<entry macro=\"ColumnPressure_0\" device=\"SELECTED_DEVICE\" color=\"#ff8000\" wmin=\"1,5\" wmax=\"3.25\" linetype=\"4\"/>"
        "</plist>"
        "<plist name=\"Alle\" autoscale=\"TRUE\"><entry macro=\"Methan\" device=\"ALL_DEVICE\" color=\"bad\" wmin=\"0\" wmax=\"1\"/></plist>"
        "<plist name=\"Site\"><entry macro=\"Methan\" device=\"ALL_DEVICE\" wmin=\"0\" wmax=\"1\"/>"
        "<entry macro=\"Ethan\" device=\"1\" wmin=\"0\" wmax=\"1\"/></plist>"
        "<plist name=\"Leer\"><entry macro=\"Nix\" device=\"SELECTED_DEVICE\" wmin=\"0\" wmax=\"1\"/></plist>"
        "</usrplot>";
    // The whole document is one line, so the one message below names Zeile 1.
    ASSERT_EQ(ParsePlotFile(text, "f.xml", EPlotSource::Default, macros.lookup(), 3, result), "");
    ASSERT_EQ(result.plots.size(), 3u);
    const sPlotList& p = result.plots[0];
    EXPECT_EQ(p.source, EPlotSource::Default);
    EXPECT_EQ(p.name_de, "Druck DE");
    // ShownName picks by index: 0 the German name, 1 the plain one, 2 the Russian one; index 0
    // falls back to the plain name when there is no German one.
    EXPECT_EQ(p.ShownName(0), "Druck DE");
    EXPECT_EQ(p.ShownName(1), "Druck");
    EXPECT_EQ(p.ShownName(2), "Давление");
    EXPECT_TRUE(p.autoscale);
    // SELECTED_DEVICE in every entry gives Selected mode.
    EXPECT_EQ(p.deviceMode, EPlotDeviceMode::Selected);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].value, macros["ColumnPressure_0"]);
    // "#ff8000" is read as hex, 0xFF8000.
    EXPECT_EQ(p.entries[0].color, 0xFF8000u);
    EXPECT_DOUBLE_EQ(p.entries[0].wmin, 1.5);
    EXPECT_DOUBLE_EQ(p.entries[0].wmax, 3.25);
    EXPECT_EQ(p.entries[0].lineType, 4);
    // "TRUE" is not "true"; an unreadable colour is black; a missing line type is 1.
    EXPECT_FALSE(result.plots[1].autoscale);
    EXPECT_EQ(result.plots[1].entries[0].color, 0u);
    EXPECT_EQ(result.plots[1].entries[0].lineType, 1);
    EXPECT_EQ(result.plots[1].deviceMode, EPlotDeviceMode::All);
    // Plot "Site" mixes ALL_DEVICE with device 1 and comes out Specific.
    EXPECT_EQ(result.plots[2].deviceMode, EPlotDeviceMode::Specific);
    EXPECT_EQ(result.plots[1].ShownName(0), "Alle"); // no German name: the plain one
    // The plot whose only entry is unknown is not there, with one message.
    EXPECT_EQ(result.errors, "f.xml Zeile 1:Macro Nix nicht gefunden\n");
}

TEST(PlotFile, DocumentsThatAreNoPlotFilesAreRefusedWithTheirName)
{
    PlotMacros macros;
    // Empty text, unclosed elements, a wrong root element and text starting with two bytes above
    // 0x7F are all refused.
    for (const char* text : {"", "<usrplot><plist>", "<usrlist/>", "\xff\xfe<"}) {
        sPlotReadResult result;
        const std::string error = ParsePlotFile(text, "bad.xml", EPlotSource::User, macros.lookup(), 0, result);
        // The refusal starts with the file name and "keine Plot-Datei".
        EXPECT_EQ(error.rfind("bad.xml: keine Plot-Datei", 0), 0u) << error;
        EXPECT_TRUE(result.plots.empty());
    }
}

// Writing and reading give the same plots, whatever the process's decimal separator; the
// German name is written as it is (not replaced by the plain name).
TEST(PlotFile, WritingAndReadingAgainKeepsEveryFieldUnderAnyLocale)
{
    PlotMacros macros;
    sPlotList plot;
    plot.name = "Pressure";
    plot.name_de = "Druck";
    plot.name_ru = "Давление";
    plot.autoscale = true;
    // Fields in order: macro value, macro name, device, colour, wmin, wmax, line type; the
    // negative, large and tiny limits test how numbers are written.
    plot.entries.push_back({macros["ColumnPressure_0"], "ColumnPressure_0", CPlotEntry::kSelectedDevice, 0x12ab09, -1.25,
                            1234567.5, 3});
    plot.entries.push_back({macros["Methan"], "Methan", 1, 0xffffff, 1e-7, 0.1, 6});
    plot.deviceMode = EPlotDeviceMode::Specific;
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it is copied first,
    // with "C" when no name comes back.
    const std::string saved = old ? old : "C";
    // de_DE writes decimals with a comma; where that locale is missing, setlocale fails and the
    // test runs in the current one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string text = WritePlotFile({&plot});
    // The old locale comes back right after writing, so parsing and the checks below run under it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_NE(text.find("color=\"#12ab09\""), std::string::npos);
    // The limit is written with a point although the writing locale uses a comma.
    EXPECT_NE(text.find("wmin=\"-1.25\""), std::string::npos);
    EXPECT_NE(text.find("name_de=\"Druck\""), std::string::npos);
    sPlotReadResult result;
    ASSERT_EQ(ParsePlotFile(text, "u.xml", EPlotSource::User, macros.lookup(), 2, result), "");
    EXPECT_EQ(result.errors, "");
    ASSERT_EQ(result.plots.size(), 1u);
    EXPECT_EQ(result.plots[0], plot);

    // WritePlotElement gives the usrplot element with no XML declaration in front; parsing it with
    // source Site marks its plots Site.
    const std::string element = WritePlotElement({&plot});
    EXPECT_EQ(element.rfind("<usrplot>", 0), 0u);
    ASSERT_EQ(ParsePlotFile(element, "site.xml", EPlotSource::Site, macros.lookup(), 2, result), "");
    ASSERT_EQ(result.plots.size(), 1u);
    EXPECT_EQ(result.plots[0].source, EPlotSource::Site);
}

TEST(LegacyPlotIni, ReadsMarkersEntriesAndStyles)
{
    PlotMacros macros;
    // A line at the start names a plot and an indented line is "macro wmin wmax colour style"; the
    // first name line has control bytes before the name, and lines may end with CR LF or LF and
    // carry trailing blanks.
    const std::string ini = "\x01\x02\x03" "1f;\x04" "a0;Erster Plot\r\n"
                            " ColumnPressure_0 0,5 2 255 9\r\n"
                            " Methan 0 100 65280 7   \n"
                            " Ethan 0 1 16711680\n"
                            " Ethan 0 1\n"
                            " Unbekannt 0 1 0 0\n"
                            "Zweiter\n"
                            " ColumnTemp_0 20 80 0 11\n"
                            "Ohne Einträge\n"
                            "Zweiter\n"
                            " Methan 0 1 0 0\n";
    // The last argument lists names already present; a plot with one of them is dropped.
    sPlotReadResult result = ParseLegacyPlotIni(ini, "usrplot.ini", macros.lookup(), {});
    ASSERT_EQ(result.plots.size(), 2u);
    const sPlotList& first = result.plots[0];
    EXPECT_EQ(first.name, "Erster Plot");
    EXPECT_TRUE(first.autoscale);
    EXPECT_EQ(first.source, EPlotSource::User);
    // Three entries: the " Ethan 0 1" line, lacking a colour, gives neither an entry nor a
    // message, and Unbekannt is reported instead of added.
    ASSERT_EQ(first.entries.size(), 3u);
    EXPECT_DOUBLE_EQ(first.entries[0].wmin, 0.5);
    EXPECT_EQ(first.entries[0].color, 0xFF0000u); // COLORREF 255 is red
    EXPECT_EQ(first.entries[0].lineType, 4);      // style 9
    // Colours come low byte first and are turned round: 255 gives 0xFF0000, 16711680 gives
    // 0x0000FF, and 65280 stays 0x00FF00.
    EXPECT_EQ(first.entries[1].color, 0x00FF00u);
    EXPECT_EQ(first.entries[1].lineType, 1);      // style 7 is no style of ours
    EXPECT_EQ(first.entries[2].color, 0x0000FFu);
    EXPECT_EQ(first.entries[2].lineType, 1);      // no style given
    EXPECT_EQ(first.entries[0].device, CPlotEntry::kSelectedDevice);
    // "Ohne Einträge" has no entries and the second "Zweiter" repeats a name, so just two plots
    // remain.
    EXPECT_EQ(result.plots[1].name, "Zweiter");
    EXPECT_EQ(result.plots[1].entries[0].lineType, 6);
    // Legacy messages say "Makro" and carry neither file nor line, unlike the XML ones.
    EXPECT_EQ(result.errors, "Makro Unbekannt nicht gefunden\n");

    // A plot whose name exists already is dropped.
    result = ParseLegacyPlotIni(ini, "usrplot.ini", macros.lookup(), {"Zweiter"});
    ASSERT_EQ(result.plots.size(), 1u);
}

// A macro far longer than any buffer is just a macro that is not found.
TEST(LegacyPlotIni, AnOverlongMacroIsReportedNotOverrun)
{
    PlotMacros macros;
    const std::string macro(100000, 'M');
    sPlotReadResult result = ParseLegacyPlotIni("P\n " + macro + " 0 1 0 0\n", "usrplot.ini", macros.lookup(), {});
    EXPECT_TRUE(result.plots.empty());
    // The message holds the whole macro name.
    EXPECT_EQ(result.errors, "Makro " + macro + " nicht gefunden\n");
}

} // namespace
} // namespace qrn
