/*
 * Checks the export of a log table to text, CSV and PDF; each export takes a path and an sLogTable
 * and returns an empty string on success or a message saying why it failed. The text export pads
 * every cell to twenty characters, the CSV export quotes what would break a field, and the PDF
 * export carries a title block and page footer onto each page. Results are checked through outside
 * readers: Python's csv module and the poppler tools, through the test support's command helpers.
 */
#include "core/errors/LogExport.h"

#include "PdfTestSupport.h"
#include "core/base/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qrn {
namespace {

using test::ScratchFolder;

// The cells hold a separator, quotes, Cyrillic text and a line break; the first row carries a
// time, the second none.
sLogTable eventTable()
{
    sLogTable t;
    t.header = {"Zeit", "Typ", "Info"};
    t.rows = {{"2024-01-01 01:00:00", "+ W", "Trägergas; Druck \"niedrig\""},
              {"2024-01-01 01:05:00", "- W", "Давление\nнизкое"}};
    t.rowTimes = {1704067200, std::nullopt};
    return t;
}

TEST(LogExport, TextPadsEveryCellToTwentyCharacters)
{
    ScratchFolder dir;
    ASSERT_EQ(ExportLogText(dir / "log.txt", eventTable()), "");
    std::string text;
    ASSERT_TRUE(readWholeFile(dir / "log.txt", text));
    const std::string firstLine = text.substr(0, text.find('\n'));
    // Every cell, the last included, is padded to twenty characters.
    EXPECT_EQ(firstLine, "Zeit                Typ                 Info                ");
    // The Cyrillic cell follows after "- W" plus seventeen spaces, so padding counts characters,
    // not UTF-8 bytes.
    EXPECT_NE(text.find("- W                 Давление"), std::string::npos) << "padded by characters, not bytes";
}

TEST(LogExport, CsvQuotesSeparatorsQuotesAndLineBreaksAndWritesIsoTimes)
{
    ScratchFolder dir;
    // TZ is fixed to a known rule for the export and restored afterwards, so the row time converts
    // the same on every machine and other tests keep their zone.
    const char* savedTz = std::getenv("TZ");
    const std::string saved = savedTz ? savedTz : "";
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    const std::string error = ExportLogCsv(dir / "log.csv", eventTable());
    savedTz ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(error, "");
    std::string text;
    ASSERT_TRUE(readWholeFile(dir / "log.csv", text));
    // Embedded quotes are doubled, and fields with ';' or a line break are enclosed in quotes.
    EXPECT_EQ(text, "Zeit;Typ;Info\n"
                    "2024-01-01 01:00:00;+ W;\"Trägergas; Druck \"\"niedrig\"\"\"\n"
                    "2024-01-01 01:05:00;- W;\"Давление\nнизкое\"\n");
    // An independent reader takes the file back into the same cells.
    const std::string parsed = test::commandOutput(
        "python3 -c \"import csv,sys; [print(len(r), r[2].replace(chr(10), '|')) for r in "
        "csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), delimiter=';')]\" '" + dir / "log.csv" + "'");
    EXPECT_EQ(parsed, "3 Info\n3 Trägergas; Druck \"niedrig\"\n3 Давление|низкое\n");
}

TEST(LogExport, AnExportThatCannotBeWrittenSaysWhy)
{
    ScratchFolder dir;
    // The subfolder does not exist, so each export fails and must return a reason.
    EXPECT_NE(ExportLogCsv(dir / "missing/log.csv", eventTable()), "");
    EXPECT_NE(ExportLogText(dir / "missing/log.txt", eventTable()), "");
    EXPECT_NE(ExportHistoryPdf(dir / "missing/log.pdf", eventTable(), {}), "");
}

TEST(LogExport, ALongHistoryContinuesOnPageTwoWithTheTitleBlock)
{
    ScratchFolder dir;
    sLogTable history;
    history.header = {"Zeit", "GC", "Benutzer", "Ereignis"};
    // Sixty rows alternating two GC names, one in Cyrillic, are more than one page holds.
    for (int i = 0; i < 60; ++i)
        history.rows.push_back({"01.02.2024 10:" + std::to_string(10 + i % 50), i % 2 ? "GC-Nord" : "ГХ-Юг",
                                "QRN Konfigurator", "Eintrag " + std::to_string(i) + ": Säule 1 Solltemperatur 80 -> 95"});
    sHistoryPdfLayout layout{"GC Historie", "12.12.2026 10:00", "Seite",
                             std::string(QRN_SOURCE_DIR) + "/tests/core/pdf/fixtures/logo.jpg"};
    ASSERT_EQ(ExportHistoryPdf(dir / "history.pdf", history, layout), "");

    EXPECT_EQ(test::pdfInfoValue(dir / "history.pdf", "Pages"), "2");
    // The second page is A4 in landscape, 842 by 595 points.
    EXPECT_EQ(test::pdfInfoValue(dir / "history.pdf", "Page 2 size", 2), "842 x 595 pts (A4)");
    const std::string page1 = test::commandOutput("pdftotext -layout -f 1 -l 1 '" + dir / "history.pdf" + "' -");
    const std::string page2 = test::commandOutput("pdftotext -layout -f 2 -l 2 '" + dir / "history.pdf" + "' -");
    for (const std::string* page : {&page1, &page2}) {
        EXPECT_NE(page->find("GC Historie"), std::string::npos) << *page;
        EXPECT_NE(page->find("Ereignis"), std::string::npos) << *page;
    }
    // Returns the whole line holding text, or an empty string; on the first line rfind gives npos
    // and the unsigned wrap in the length still ends at the line break.
    auto lineWith = [](const std::string& page, const std::string& text) {
        const std::size_t at = page.find(text);
        if (at == std::string::npos)
            return std::string();
        const std::size_t begin = page.rfind('\n', at);
        return page.substr(begin == std::string::npos ? 0 : begin + 1, page.find('\n', at) - begin - 1);
    };
    // The footer line with the page number also carries the layout's time text on both pages.
    EXPECT_NE(lineWith(page1, "Seite 1").find("12.12.2026 10:00"), std::string::npos) << page1;
    EXPECT_NE(lineWith(page2, "Seite 2").find("12.12.2026 10:00"), std::string::npos) << page2;
    EXPECT_NE(page1.find("ГХ-Юг"), std::string::npos);
    EXPECT_NE(page1.find("Eintrag 0:"), std::string::npos);
    // The last row appears only on page two.
    EXPECT_EQ(page1.find("Eintrag 59:"), std::string::npos);
    EXPECT_NE(page2.find("Eintrag 59:"), std::string::npos);
}

} // namespace
} // namespace qrn
