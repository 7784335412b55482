// The HTML and PDF parameter protocols from rows without a device: the HTML skeleton, escaping
// and page-break estimate; the PDF's pages, headings, columns and logo, read back with poppler.

#include "ReportsTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/reports/HtmlProtocol.h"
#include "core/reports/PdfProtocol.h"
#include "core/reports/ReportFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qrn {
namespace {

using test::countOf;
using test::groupRows;
using test::pageText;
using test::pdfInfoValue;
using test::pdfText;
using test::ScratchFolder;

std::string fixtureLogo()
{
    return std::string(QRN_SOURCE_DIR) + "/tests/core/pdf/fixtures/logo.jpg";
}

sPdfProtocolOptions options(const std::string& logo = {})
{
    return {"Parameterprotokoll", "Seite", logo, 1575504000}; // 5 Dec 2019
}

std::vector<sProtocolRow> smallSet()
{
    return {
        {"P1", "3.1.1", "Druck <Eingang> & Co", "1.5", "bar", 7, "3.1.0 Gas->\"Träger\"", "???"},
        {"P2", "3.1.2", "Modus", "Automatik", "", 7, "3.1.0 Gas->\"Träger\"", "???"},
        {"P3", "4.2.3", "Sollwert Säulentemperatur", "", "°C", 9, "4.2.0 Ofen", "???"},
    };
}

TEST(HtmlProtocol, SmallSetGivesTheGoldenDocumentWithEveryDeviceTextEscaped)
{
    const std::string expected =
        "\xEF\xBB\xBF<html><head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n"
        "</head><body>\r\n"
        "<p>\r\n"
        "<h3>3.1.0 Gas-&gt;&quot;Träger&quot;</h3>\r\n"
        "<table width=80% cellpadding=3 cellspacing=0 border=1>\r\n"
        "<colgroup><col width=15%><col width=35%><col width=40%><col width=10%></colgroup>\r\n"
        "<tr><td>Position</td><td>Name</td><td>Wert</td><td>Einheit</td></tr>\r\n"
        "<tr><td>3.1.1</td><td>Druck &lt;Eingang&gt; &amp; Co</td><td>1.5</td><td>bar</td></tr>\r\n"
        "<tr><td>3.1.2</td><td>Modus</td><td>Automatik</td><td>&nbsp;</td></tr>\r\n"
        "</table></p>\r\n"
        "<br><p>\r\n"
        "<h3>4.2.0 Ofen</h3>\r\n"
        "<table width=80% cellpadding=3 cellspacing=0 border=1>\r\n"
        "<colgroup><col width=15%><col width=35%><col width=40%><col width=10%></colgroup>\r\n"
        "<tr><td>Position</td><td>Name</td><td>Wert</td><td>Einheit</td></tr>\r\n"
        "<tr><td>4.2.3</td><td>Sollwert Säulentemperatur</td><td>&nbsp;</td><td>°C</td></tr>\r\n"
        "</table></p>\r\n"
        "</body></html>";
    EXPECT_EQ(ComposeHtmlProtocol(smallSet(), sProtocolTitles{}), expected);
}

TEST(HtmlProtocol, PageBreakOnlyWhenTheEstimateExceedsAPageAndNeverBeforeTheFirstGroup)
{
    // Group sizes and where a page break is asked for: the first group starts the estimate at
    // (n + 1) x 0.8 + 2.6; a later one adds 2 + (n + 1) x 0.8 and breaks above 27.5.
    const struct {
        std::vector<int> sizes;
        int breaks;
    } cases[] = {
        {{40}, 0},       // taller than a page, but the first group never breaks
        {{10, 16}, 0},   // 11.4 + 2 + 13.6 = 27.0
        {{10, 17}, 1},   // 11.4 + 2 + 14.4 = 27.8
        {{10, 17, 1}, 1}, // after the break 14.4 + 4.6 = 19.0; + 2 + 1.6 fits
    };
    for (const auto& c : cases) {
        std::vector<sProtocolRow> rows;
        for (std::size_t g = 0; g < c.sizes.size(); ++g) {
            const auto group = groupRows(static_cast<int>(g), "G" + std::to_string(g), c.sizes[g], "M");
            rows.insert(rows.end(), group.begin(), group.end());
        }
        const std::string html = ComposeHtmlProtocol(rows, sProtocolTitles{});
        EXPECT_EQ(countOf(html, "<p style=\"page-break-before: always;\">"), static_cast<std::size_t>(c.breaks))
            << c.sizes.size() << " groups, second " << (c.sizes.size() > 1 ? c.sizes[1] : 0);
        EXPECT_EQ(html.substr(html.find("</head><body>\r\n") + 15, 5), "<p>\r\n");
    }
}

TEST(HtmlProtocol, SitePictureBecomesAnEscapedImageAddress)
{
    const std::string html = ComposeHtmlProtocol(smallSet(), sProtocolTitles{}, "/srv/site pics/a\"b.jpg");
    EXPECT_NE(html.find("<img src=\"file:///srv/site%20pics/a%22b.jpg\""), std::string::npos) << html;
}

TEST(HtmlProtocol, AProtocolThatCannotBeWrittenSaysWhereAndWritesNothing)
{
    ScratchFolder dir;
    const std::string error = WriteHtmlProtocol(dir / "missing/p.html", smallSet(), sProtocolTitles{});
    EXPECT_NE(error.find(dir / "missing/p.html"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(PdfProtocol, A4PagesWithHeaderHeadingsAndRowsInOrder)
{
    ScratchFolder dir;
    const std::string pdf = dir / "p.pdf";
    ASSERT_EQ(WritePdfProtocol(pdf, smallSet(), options()), "");
    EXPECT_EQ(pdfInfoValue(pdf, "Pages"), "1");
    EXPECT_NE(pdfInfoValue(pdf, "Page size").find("(A4)"), std::string::npos) << pdfInfoValue(pdf, "Page size");
    const std::string text = pdfText(pdf);
    const std::vector<std::string> order = {"Parameterprotokoll", "Seite 1", "3.1.0 Gas->\"Träger\"",
                                            "3.1.1", "Druck <Eingang> & Co", "1.5", "bar", "3.1.2", "Automatik",
                                            "4.2.0 Ofen", "4.2.3", "Sollwert Säulentemperatur", "°C"};
    std::size_t at = 0;
    for (const std::string& piece : order) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after position " << at << " in\n" << text;
        at = found + piece.size();
    }
}

// Rows fill a page from 3 cm (plus 1.2 cm for the first heading) in steps of 0.4 cm; a group of
// 60 rows is taller than a page.
struct TallGroupCase {
    int rowsBefore;      // rows of the first group: sets where the tall group would start
    bool startsOnPageOne;
};

class TallGroup : public ::testing::TestWithParam<TallGroupCase> {};

TEST_P(TallGroup, StartsOnTheCurrentPageOnlyWhenThatIsFilledBelow18Point7Cm)
{
    ScratchFolder dir;
    const std::string pdf = dir / "tall.pdf";
    std::vector<sProtocolRow> rows = groupRows(1, "1.0.0 Erste", GetParam().rowsBefore, "A");
    const auto tall = groupRows(2, "2.0.0 Lange Gruppe", 60, "B");
    rows.insert(rows.end(), tall.begin(), tall.end());
    ASSERT_EQ(WritePdfProtocol(pdf, rows, options()), "");
    const std::string first = pageText(pdf, 1);
    EXPECT_EQ(first.find("2.0.0 Lange Gruppe") != std::string::npos, GetParam().startsOnPageOne) << first;
    // Every page that continues the group repeats its heading.
    const int pages = std::stoi(pdfInfoValue(pdf, "Pages"));
    for (int page = 2; page <= pages; ++page)
        EXPECT_NE(pageText(pdf, page).find("2.0.0 Lange Gruppe"), std::string::npos) << "page " << page;
    EXPECT_EQ(countOf(pdfText(pdf), "B Name 60"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Protocol, TallGroup,
                         ::testing::Values(TallGroupCase{15, false}, // starts at 10.2 cm: moved to a new page
                                           TallGroupCase{40, true})); // starts at 20.2 cm: stays, continues

TEST(PdfProtocol, AGroupThatDoesNotFitMovesToTheNextPage)
{
    ScratchFolder dir;
    const std::string pdf = dir / "fit.pdf";
    // 40 rows end at 20.2 cm; a group of 16 needs 1.2 + 15 x 0.4 = 7.2 cm: 27.4 > 26.7.
    std::vector<sProtocolRow> rows = groupRows(1, "1.0.0 Erste", 40, "A");
    const auto next = groupRows(2, "2.0.0 Zweite", 16, "B");
    rows.insert(rows.end(), next.begin(), next.end());
    ASSERT_EQ(WritePdfProtocol(pdf, rows, options()), "");
    EXPECT_EQ(pdfInfoValue(pdf, "Pages"), "2");
    EXPECT_EQ(pageText(pdf, 1).find("2.0.0 Zweite"), std::string::npos);
    EXPECT_NE(pageText(pdf, 2).find("Seite 2"), std::string::npos);
}

TEST(PdfProtocol, LogoIsAJpegOnEveryPageAndOtherPicturesGiveNone)
{
    ScratchFolder dir;
    const std::string png = dir / "site.png";
    test::writeFile(png, "\x89PNG\r\n\x1a\n");
    const std::string jpgCopy = dir / "site.JPG";
    std::filesystem::copy_file(fixtureLogo(), jpgCopy);
    const struct {
        std::string sitePicture;
        bool logo;
    } cases[] = {
        {"", true},                       // the program's own logo
        {jpgCopy, true},                  // extension compared in lower case
        {png, false},                     // not a JPEG: no logo
        {dir / "missing.jpg", false},     // named but not there
    };
    for (const auto& c : cases) {
        const std::string logo = ProtocolLogoPath(c.sitePicture, fixtureLogo());
        EXPECT_EQ(!logo.empty(), c.logo) << c.sitePicture;
        const std::string pdf = dir / "logo.pdf";
        std::vector<sProtocolRow> rows = groupRows(1, "1.0.0 Erste", 80, "A");
        ASSERT_EQ(WritePdfProtocol(pdf, rows, options(logo)), "");
        const std::string images = test::commandOutput("pdfimages -list '" + pdf + "'");
        EXPECT_EQ(countOf(images, " jpeg "), c.logo ? 2u : 0u) << c.sitePicture << "\n" << images;
    }
}

TEST(ReportFiles, TheWritableCheckLeavesAnExistingReportAsItWas)
{
    ScratchFolder dir;
    const std::string pdf = dir / "old.pdf";
    test::writeFile(pdf, "the old report");
    EXPECT_EQ(CheckReportWritable(pdf), "");
    EXPECT_EQ(CheckReportWritable(dir / "new.pdf"), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.pdf"));
    EXPECT_NE(CheckReportWritable(dir.path()), "");
    EXPECT_NE(CheckReportWritable(dir / "no/such/folder/x.pdf"), "");
    std::string text;
    ASSERT_TRUE(readWholeFile(pdf, text));
    EXPECT_EQ(text, "the old report");
    // A protocol that cannot be saved leaves the old one too.
    EXPECT_NE(WritePdfProtocol(dir / "no/such/folder/x.pdf", smallSet(), options()), "");
}

} // namespace
} // namespace qrn
