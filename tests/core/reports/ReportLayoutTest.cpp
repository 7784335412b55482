// Report layouts: the token and placeholder language, positions, both file encodings, ask
// fields, the error lines of rendering and the layout lists.

#include "ReportsTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/reports/LayoutLists.h"
#include "core/reports/LayoutRenderer.h"
#include "core/reports/PdfProtocol.h"
#include "core/reports/ReportLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

namespace qrn {
namespace {

using test::pdfInfoValue;
using test::pdfText;
using test::ScratchFolder;
using test::wordTops;

// Points per centimetre: 72 / 2.54.
constexpr double kCm = 28.3465;

struct TokenCase {
    const char* text;
    // Selects kLineKeywords or kPlaceholderKeywords; keyword -1 means no token may match.
    bool line; // line tokens, else placeholders
    int keyword;
    const char* argument;
    // Counted in bytes up to and including the closing parenthesis: "$(A:Prüfer)" is 12 because ü
    // takes two bytes in UTF-8.
    std::size_t length;
};

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, MatchInTableOrderWithArgumentUpToTheFirstClosingParenthesis)
{
    const TokenCase& c = GetParam();
    const auto token = c.line ? MatchToken(c.text, 0, kLineKeywords) : MatchToken(c.text, 0, kPlaceholderKeywords);
    if (c.keyword < 0) {
        EXPECT_FALSE(token.has_value()) << c.text;
        return;
    }
    ASSERT_TRUE(token.has_value()) << c.text;
    EXPECT_EQ(token->keyword, c.keyword) << c.text;
    EXPECT_EQ(token->argument, c.argument) << c.text;
    EXPECT_EQ(token->length, c.length) << c.text;
}

// "$(KK:Druck)" gives the two-letter keyword, not K; the argument keeps everything up to the first
// ")", so "$(A:a:b)" yields ":a:b", and text after ")" is not part of the token.
INSTANTIATE_TEST_SUITE_P(
    Layout, Tokens,
    ::testing::Values(TokenCase{"$(TEXT:x=2)abc", true, kLineText, ":x=2", 11},
                      TokenCase{"$(TEXT)", true, kLineText, "", 7},
                      TokenCase{"$(JPG:h=3)logo.jpg", true, kLineJpg, ":h=3", 10},
                      TokenCase{"$(FF)", true, kLinePageBreak, "", 5},
                      TokenCase{"$(TEXTX)", true, -1, "", 0},       // keyword followed by a letter
                      TokenCase{"$(TEXT:x=2", true, -1, "", 0},     // ":" without ")"
                      TokenCase{" $(TEXT)", true, -1, "", 0},       // not at the start
                      TokenCase{"$(text)", true, -1, "", 0},        // keywords are capitals
                      TokenCase{"$(KK:Druck)", false, kPhCoordinate2, ":Druck", 11},
                      TokenCase{"$(K:Druck)", false, kPhCoordinate, ":Druck", 10},
                      TokenCase{"$(N:Druck)", false, kPhName, ":Druck", 10},
                      TokenCase{"$(W:Druck)x", false, kPhValue, ":Druck", 10},
                      TokenCase{"$(E:Druck)", false, kPhUnit, ":Druck", 10},
                      TokenCase{"$(Z:Druck)", false, kPhRow, ":Druck", 10},
                      TokenCase{"$(U:Druck)", false, kPhChapter, ":Druck", 10},
                      TokenCase{"$(S)", false, kPhPage, "", 4},
                      TokenCase{"$(D)", false, kPhDate, "", 4},
                      TokenCase{"$(A:Prüfer)", false, kPhAsk, ":Prüfer", 12},
                      TokenCase{"$(W)", false, kPhValue, "", 4},
                      TokenCase{"$(A:a:b)", false, kPhAsk, ":a:b", 8},
                      TokenCase{"$(KX)", false, -1, "", 0},
                      TokenCase{"$(X:1)", false, -1, "", 0},
                      TokenCase{"$", false, -1, "", 0},
                      TokenCase{"$(", false, -1, "", 0},
                      TokenCase{"$(K", false, -1, "", 0}));

TEST(LayoutPosition, ItemsInAnyOrderWithCommaOrPointAndOthersIgnored)
{
    const struct {
        const char* argument;
        // Fields in the order x, y, h, t, each unset unless its item parses:
        // ":h=1:x=3,25:q=7:t=0.3" gives x 3.25, h 1, t 0.3, and q is ignored.
        sLayoutPosition expected;
    } cases[] = {
        {"", {}},
        {":x=2", {2.0, {}, {}, {}}},
        {":t=0,6:y=27.5", {{}, 27.5, {}, 0.6}},
        {":h=1:x=3,25:q=7:t=0.3", {3.25, {}, 1.0, 0.3}},
        {":x=abc:y=", {}},
        {":y=2cm", {{}, 2.0, {}, {}}}, // what follows the number does not matter
        {":x", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePosition(c.argument), c.expected) << c.argument;
    // Only set fields are written, in x, y, t order here, with a point as decimal sign.
    EXPECT_EQ(FormatPosition({3.0, 27.5, {}, 0.6}), ":x=3:y=27.5:t=0.6");
}

TEST(LayoutFile, BothEncodingsAndALastLineWithoutLineFeedIsRead)
{
    // UTF-16 little endian with byte order mark, CR LF, a blank line, no line feed at the end.
    const std::string utf16 = EncodeLayoutFile({"$(TEXT)Prüfschein №1\r", "", "  $(FF)  ", "$(TEXT)Ende"});
    // Drops the final UTF-16 unit, the closing line feed, so the last line ends without one.
    std::string withoutLastFeed = utf16.substr(0, utf16.size() - 2);
    const auto text = DecodeLayoutText(withoutLastFeed);
    ASSERT_TRUE(text.has_value());
    // Rendering trims each line, drops blank ones and removes the stray carriage return left in
    // the first line.
    EXPECT_EQ(LayoutLinesForRendering(*text),
              (std::vector<std::string>{"$(TEXT)Prüfschein №1", "$(FF)", "$(TEXT)Ende"}));
    // ANSI: code page bytes, no byte order mark.
    const auto ansi = DecodeLayoutText("$(TEXT)Pr\xFC" "fer\n$(FF)", "CP1252");
    ASSERT_TRUE(ansi.has_value());
    // The single code-page byte comes out as a two-byte UTF-8 sequence.
    EXPECT_EQ(SplitLayoutLines(*ansi), (std::vector<std::string>{"$(TEXT)Pr\xC3\xBC" "fer", "$(FF)"}));
    // The editor's rows are kept as they are, untrimmed.
    EXPECT_EQ(SplitLayoutLines(*DecodeLayoutText(EncodeLayoutFile({"  a ", "b"}))),
              (std::vector<std::string>{"  a ", "b"}));
}

TEST(AskFields, EachNameOnceInOrderOfFirstAppearanceWithControlNumbers)
{
    const std::vector<std::string> lines = {"$(TEXT)Prüfer: $(A:Prüfer) am $(A:Datum)", "$(JPG)$(A:Bild)",
                                            "$(TEXT)$(A:Prüfer) $(A)$(A:Auftrag)", "$(A:Nicht am Anfang)"};
    // Numbers start at 9000 and rise in order of first appearance; the repeated Prüfer and the
    // nameless $(A) add nothing, and the $(JPG) line and the line with no leading token contribute
    // no fields.
    EXPECT_EQ(CollectAskFields(lines), (std::vector<CAskField>{{"Prüfer", "", 9000},
                                                                {"Datum", "", 9001},
                                                                {"Auftrag", "", 9002}}));
}

sLayoutData fixtureData()
{
    sLayoutData data;
    // Only "Druck" and "Alt" resolve to rows; every other macro name is not found.
    data.find = [](const std::string& macro) -> std::optional<sProtocolRow> {
        if (macro == "Druck")
            return sProtocolRow{"Druck", "3.1.1", "Trägergasdruck", "1.5", "bar", 7, "3.1.0 Gas", "3: Gas"};
        if (macro == "Alt")
            return sProtocolRow{"Alt", "9.9.9", "Alter Wert", "(version)", "", -1, "", "???"};
        return std::nullopt;
    };
    // An ask field with an empty answer, to show how empty answers are printed.
    data.askFields = {{"Prüfer", "Anna", 9000}, {"Leer", "", 9001}};
    data.now = 1575504000;
    return data;
}

TEST(LayoutText, EveryPlaceholderKindIsReplaced)
{
    const sLayoutData data = fixtureData();
    const struct {
        const char* text;
        const char* expected;
        // The callback receives the item of each unresolved placeholder; "Fehlt|" means "Fehlt"
        // and then an empty item from the argument-less $(W), each printed as "###".
        const char* missing; // items logged as macro not found, joined by "|"
    } cases[] = {
        {"$(K:Druck)", "3.1.1", ""},
        {"$(KK:Druck)", "3.1.1", ""},
        {"$(N:Druck) = $(W:Druck) $(E:Druck)", "Trägergasdruck = 1.5 bar", ""},
        {"$(U:Druck)", "3: Gas", ""},
        {"$(W:Alt)", "(version)", ""},
        {"Seite $(S)", "Seite 4", ""},
        {"$(A:Prüfer)/$(A:Leer)/$(A:Unbekannt)", "Anna/ /Unbekannt", ""},
        {"$(W:Fehlt) $(W)", "### ###", "Fehlt|"},
        {"$ $( $(X:1) $(KX) 50$", "$ $( $(X:1) $(KX) 50$", ""},
        {"a$(Z:Druck)b", "ab", ""},
    };
    for (const auto& c : cases) {
        std::string missing;
        int rows = 0;
        // Page number 4 is what $(S) prints.
        const std::string out = ExpandLayoutText(
            c.text, data, 4, [&](const std::string& item) { missing += (missing.empty() ? "" : "|") + item; },
            [&](const sProtocolRow& row) { rows += row.macro == "Druck"; });
        EXPECT_EQ(out, c.expected) << c.text;
        EXPECT_EQ(missing, c.missing) << c.text;
        EXPECT_EQ(rows, std::string(c.text).find("$(Z:") != std::string::npos ? 1 : 0) << c.text;
    }
    // Without callbacks; $(D) prints the layout time formatted by ReportDateText.
    EXPECT_EQ(ExpandLayoutText("$(D)", data, 1), ReportDateText(data.now));
}

TEST(LayoutRendering, MissingContentIsMarkedAndEveryErrorGetsItsLine)
{
    ScratchFolder dir;
    const std::string pdf = dir / "r.pdf";
    sLayoutData data = fixtureData();
    data.layoutFolder = dir.path();
    const std::vector<std::string> lines = {
        "$(TEXT:t=0,6)Prüfschein",                  // 1
        "$(TEXT)Druck: $(W:Druck) $(E:Druck)",      // 2
        "$(TEXT)Temperatur: $(W:NoSuchMacro)",      // 3
        "$(JPG:x=12:h=2)logo.jpg",                  // 4
        "Freitext ohne Token",                      // 5
        "$(FF)",                                    // 6
        "$(TEXT)$(Z:Druck)",                        // 7
    };
    // Errors do not stop the report; each is logged with its 1-based line number and the report is
    // still written.
    const sLayoutReport report = WriteLayoutReport(pdf, lines, data, sLayoutMessages{});
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.outcome.pages, 2);
    EXPECT_EQ(report.outcome.errorLog, "Zeile 3: NoSuchMacro: Macro nicht gefunden\n"
                                       "Zeile 4: logo.jpg: File nicht gefunden\n"
                                       "Zeile 5: Freitext ohne Token: invalid token\n");
    EXPECT_EQ(pdfInfoValue(pdf, "Pages"), "2");
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Druck: 1.5 bar"), std::string::npos) << text;
    EXPECT_NE(text.find("Temperatur: ###"), std::string::npos) << text;
    EXPECT_EQ(test::countOf(text, "###"), 3u) << text;
    // The "$(Z:" row on page 2: coordinate, name, value, unit in their columns.
    const std::string page2 = test::pageText(pdf, 2);
    EXPECT_NE(page2.find("3.1.1"), std::string::npos);
    EXPECT_LT(page2.find("3.1.1"), page2.find("Trägergasdruck"));
    EXPECT_LT(page2.find("Trägergasdruck"), page2.find("1.5"));

    // With the image in the layout's folder the line draws it and logs nothing.
    std::filesystem::copy_file(std::string(QRN_SOURCE_DIR) + "/tests/core/pdf/fixtures/logo.jpg", dir / "logo.jpg");
    // A bare file name is looked up in layoutFolder; with the copy there, the same line logs
    // nothing and embeds a JPEG.
    const sLayoutReport withImage = WriteLayoutReport(pdf, {"$(JPG:x=12:h=2)logo.jpg"}, data, sLayoutMessages{});
    EXPECT_EQ(withImage.outcome.errorLog, "");
    EXPECT_NE(test::commandOutput("pdfimages -list '" + pdf + "'").find("jpeg"), std::string::npos);
}

TEST(LayoutRendering, PositionsLineHeightsAndThePageNumberAtTheBottom)
{
    ScratchFolder dir;
    const std::string pdf = dir / "pos.pdf";
    const std::vector<std::string> lines = {
        "$(TEXT:t=0.6)Alpha", // t above the default height: h = 0.6 x 4 / 3 = 0.8 cm
        "$(TEXT)Beta",        // 0.4 cm
        "$(TEXT)",            // only advances by the line height
        "$(TEXT)Gamma",
        "$(TEXT:y=2)$(S)",    // 2 cm above the bottom edge
    };
    // Page positions as measured top-down: text starts at 3 cm, and y=2 places the page number 2
    // cm above the bottom of a 29.7 cm page, 27.7 cm from the top.
    ASSERT_EQ(WriteLayoutReport(pdf, lines, fixtureData(), sLayoutMessages{}).error, "");
    auto top = [&](const char* word) {
        const auto tops = wordTops(pdf, word);
        return tops.empty() ? -1.0 : tops.front();
    };
    // "1" is the only text $(S) prints on this single page, so its first top is the page number.
    const double alpha = top("Alpha"), beta = top("Beta"), gamma = top("Gamma"), page = top("1");
    ASSERT_GT(alpha, 0);
    // Top edges of glyphs differ with the size by a point or two; the steps are far apart.
    EXPECT_NEAR(beta - alpha, 0.8 * kCm, 3.0);
    // Beta's 0.4 cm plus 0.4 cm for the empty $(TEXT) line, so Gamma is 0.8 cm below Beta.
    EXPECT_NEAR(gamma - beta, 0.8 * kCm, 1.0);
    EXPECT_NEAR(page, (29.7 - 2) * kCm, 4.0);
    EXPECT_NEAR(alpha, 3 * kCm, 4.0);
}

TEST(LayoutLists, RprFilesOfTheFolderByNameAndANewFileAppearsAtTheNextLook)
{
    ScratchFolder dir;
    const std::string folder = dir / "rpr_cust_de";
    test::writeFile(folder + "/b.rpr", "");
    test::writeFile(folder + "/A.rpr", "");
    test::writeFile(folder + "/notes.txt", "");
    std::filesystem::create_directories(folder + "/sub.rpr");
    // Test certificates and predefined layouts live under the program folder with the language
    // appended; user layouts use the user folder as given.
    EXPECT_EQ(LayoutFolder(kTestCertificates, "/u", "/p", "ru"), "/p/rpr_test_cert_ru");
    EXPECT_EQ(LayoutFolder(kPredefinedLayouts, "/u", "/p", "en"), "/p/rpr_cust_en");
    EXPECT_EQ(LayoutFolder(kUserLayouts, "/u", "/p", "en"), "/u");
    // Only the predefined list has a folder; the empty string for every other list gives an empty
    // list.
    CLayoutLists lists([&](int list) { return list == kPredefinedLayouts ? folder : std::string(); });
    auto names = [&] {
        std::vector<std::string> out;
        for (const sRpr& r : lists.Get(kPredefinedLayouts))
            out.push_back(r.name);
        return out;
    };
    // Only regular files ending in .rpr, sorted by byte value, so capitals come before lower case;
    // the folder sub.rpr and notes.txt are left out.
    EXPECT_EQ(names(), (std::vector<std::string>{"A.rpr", "b.rpr"}));
    EXPECT_EQ(lists.Get(kPredefinedLayouts).front().path, folder + "/A.rpr");
    EXPECT_TRUE(lists.Get(kUserLayouts).empty());
    // The folder's time moves with the new file (set forward: file systems with coarse times).
    test::writeFile(folder + "/C.rpr", "");
    // The list is only re-read when the folder's time changes, so the time is pushed 2 s ahead to
    // make that change certain.
    std::filesystem::last_write_time(folder, std::filesystem::last_write_time(folder) + std::chrono::seconds(2));
    // C.rpr now appears between A.rpr and b.rpr.
    EXPECT_EQ(names(), (std::vector<std::string>{"A.rpr", "C.rpr", "b.rpr"}));
}

TEST(LayoutLoad, AFileThatCannotBeReadGivesNothing)
{
    // A missing file gives no lines rather than an empty list.
    EXPECT_FALSE(LoadLayoutLines("/no/such/layout.rpr").has_value());
}

} // namespace
} // namespace qrn
