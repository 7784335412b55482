/*
 * Turns a log table into three kinds of file: fixed-width text, semicolon CSV and a paginated PDF.
 * The text and CSV exports build the whole file in a string and return what writeFileAtomically
 * returns. The PDF export draws through CPdfWriter and returns what Save returns. The helpers in
 * the anonymous namespace do the work for each cell: padding by code points, CSV quoting,
 * local-time formatting and shortening a cell to a column's width.
 */
#include "core/errors/LogExport.h"

#include "core/base/AtomicFile.h"
#include "core/base/TextCodec.h"
#include "core/pdf/CPdfWriter.h"

#include <algorithm>

namespace qrn {

namespace {

std::size_t codePoints(std::string_view utf8)
{
    // Counts one per DecodeUtf8 call. The loop relies on each call moving i past one sequence, so
    // a multibyte letter counts once.
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count)
        DecodeUtf8(utf8, i);
    return count;
}

// Padded to 20 characters (not bytes, so Cyrillic columns stay aligned); longer cells stay whole.
std::string padded(const std::string& cell)
{
    // Example: a Cyrillic word of 8 letters is 16 bytes but has a length of 8, so it gets 12
    // spaces and ends at column 20 like a Latin cell.
    const std::size_t length = codePoints(cell);
    return length >= 20 ? cell : cell + std::string(20 - length, ' ');
}

std::string csvCell(const std::string& cell)
{
    // Only cells that hold the separator, a quote or a line break are quoted; others pass
    // unchanged. Example: a"b becomes "a""b".
    if (cell.find_first_of(";\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string isoLocalTime(std::time_t time)
{
    std::tm tm{};
    // A time that localtime_r cannot convert gives an empty cell.
    if (!localtime_r(&time, &tm))
        return {};
    char buffer[32];
    // strftime returns the number of bytes written (0 if the text did not fit), so the string is
    // built from exactly that many.
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm));
}

// The page of the history export, in points on a landscape A4 page.
namespace history {
constexpr sPageSize kPage{842, 595};
constexpr double kLeft = 56.693;
constexpr double kTop = 28.3465;
constexpr double kTitleSize = 17.0079;
constexpr double kInfoOffset = 22.6772;
constexpr double kInfoSize = 9.921275;
constexpr double kLogoX = 683.15065;
constexpr double kLogoWidth = 73.7009;
constexpr double kFirstRow = 99.21275;
constexpr double kRowSize = 8.50395;
constexpr double kRowHeight = 11.3386;
constexpr double kLastRow = 552.75675;
// Left edges of the four columns. A cell's room ends 4 points before the next column's edge, or at
// kRightMargin for the last column.
constexpr double kColumns[] = {56.693, 155.90575, 209.7641, 300.4729};
constexpr double kRightMargin = 842 - 56.693;
constexpr const char* kFont = "Arial Unicode MS Standard";
} // namespace history

// The cell shortened with "…" until it fits `width` points, so that it never runs into the next
// column or off the page.
std::string fitted(const CPdfWriter& pdf, const std::string& cell, double width)
{
    if (pdf.TextWidth(cell) <= width)
        return cell;
    // Each pass cuts the last UTF-8 sequence and measures the rest with the ellipsis appended, so
    // the first fit is the longest prefix that fits.
    std::string text = cell;
    while (!text.empty()) {
        // Drop whole UTF-8 sequences from the end.
        std::size_t cut = text.size() - 1;
        // Continuation bytes have the form 10xxxxxx. Stepping back over them lands on the lead
        // byte, so erase never splits a sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.erase(cut);
        if (pdf.TextWidth(text + "…") <= width)
            return text + "…";
    }
    // Reached when not even the ellipsis alone fits the width; the cell is then left blank.
    return {};
}

} // namespace

std::string ExportLogText(const std::string& path, const sLogTable& table)
{
    std::string text;
    auto addRow = [&](const std::vector<std::string>& cells) {
        for (const std::string& cell : cells)
            text += padded(cell);
        text += '\n';
    };
    // The header row is padded the same way as the data rows, so headers line up with their
    // columns.
    addRow(table.header);
    for (const auto& row : table.rows)
        addRow(row);
    return writeFileAtomically(path, text);
}

std::string ExportLogCsv(const std::string& path, const sLogTable& table)
{
    std::string text;
    auto addRow = [&](const std::vector<std::string>& cells, const std::optional<std::time_t>& time) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += ';';
            // Only the first cell of a row with a known time is replaced by the ISO local time.
            // The header passes nullopt and keeps its own text.
            text += csvCell(i == 0 && time ? isoLocalTime(*time) : cells[i]);
        }
        text += '\n';
    };
    addRow(table.header, std::nullopt);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        addRow(table.rows[r], r < table.rowTimes.size() ? table.rowTimes[r] : std::nullopt);
    return writeFileAtomically(path, text);
}

std::string ExportHistoryPdf(const std::string& path, const sLogTable& table, const sHistoryPdfLayout& layout)
{
    using namespace history;
    CPdfWriter pdf(kPage);
    double y = kFirstRow;
    auto titleBlock = [&] {
        pdf.SetFont(kFont, kTitleSize);
        pdf.Text(kLeft, kTop, layout.title);
        pdf.SetFont(kFont, kInfoSize);
        pdf.Text(kLeft, kTop + kInfoOffset,
                 layout.printedAt + "     " + layout.pageWord + " " + std::to_string(pdf.PageNumber()));
        // The logo file is read and measured again for every page. An unreadable file, or one
        // whose size JpegImageSize cannot give, leaves the logo out. The logo's height is
        // kLogoWidth scaled by the second value of the size over the first.
        if (!layout.logoJpeg.empty()) {
            std::string bytes;
            if (readWholeFile(layout.logoJpeg, bytes))
                if (auto size = JpegImageSize(bytes))
                    pdf.Jpeg(layout.logoJpeg, kLogoX, kTop, kLogoWidth, kLogoWidth * size->second / size->first);
        }
        pdf.SetFont(kFont, kRowSize);
        // Resetting y here makes every page, not only the first, lay out its rows from kFirstRow.
        y = kFirstRow;
    };
    auto row = [&](const std::vector<std::string>& cells) {
        constexpr std::size_t kColumnCount = std::size(kColumns);
        for (std::size_t c = 0; c < cells.size() && c < kColumnCount; ++c) {
            // Example: column 0 runs from 56.693 to 155.90575 - 4, a room of 95.21275 points.
            // Cells beyond the fourth column are not drawn.
            const double right = c + 1 < kColumnCount ? kColumns[c + 1] - 4 : kRightMargin;
            pdf.Text(kColumns[c], y, fitted(pdf, cells[c], right - kColumns[c]));
        }
        y += kRowHeight;
    };
    // Every page starts with the title block and the header row, then one empty line.
    auto pageStart = [&] {
        titleBlock();
        row(table.header);
        // The first data row thus sits two row heights below kFirstRow.
        y += kRowHeight;
    };
    pageStart();
    for (const auto& cells : table.rows) {
        // The test runs before each data row, so a row whose y is at most kLastRow is still drawn
        // on the current page. An empty table gives one page with the title block and the header
        // only.
        if (y > kLastRow) {
            pdf.NewPage();
            pageStart();
        }
        row(cells);
    }
    return pdf.Save(path);
}

} // namespace qrn
