/*
 * Builds an HTML parameter protocol as one string and writes it through writeFileAtomically.
 * ComposeHtmlProtocol walks the rows in order and opens a new heading and table each time a row's
 * group differs from the previous row's, so each group's rows must be adjacent. groupSize counts
 * that run of rows to estimate the table's height for page breaks. Cell texts are HTML-escaped,
 * and FileUrl turns the logo path into an address.
 */
#include "core/reports/HtmlProtocol.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"

#include <cstdio>

namespace qrn {

namespace {

// The UTF-8 byte order mark.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string cell(const std::string& text)
{
    // An empty text gets a non-breaking space, so no cell is left empty.
    return "<td>" + (text.empty() ? std::string("&nbsp;") : EscapeHtml(text)) + "</td>";
}

// Number of rows after `from` that belong to the same group without a break in between.
std::size_t groupSize(const std::vector<sProtocolRow>& rows, std::size_t from)
{
    // The count includes `from` itself: a group with a single row gives 1.
    std::size_t end = from + 1;
    while (end < rows.size() && rows[end].group == rows[from].group)
        ++end;
    return end - from;
}

} // namespace

sProtocolTitles ProtocolTitles()
{
    return {LoadText(3609), LoadText(3610), LoadText(3611), LoadText(2303)};
}

std::string FileUrl(const std::string& path)
{
    std::string url = "file://";
    for (unsigned char c : path) {
        // Only letters, digits, the slash and - _ . ~ stay as they are; every other byte,
        // including each byte of a multi-byte UTF-8 character, becomes %XX: a space gives %20.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            char hex[4];
            // hex holds the three characters plus the terminator.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

std::string ComposeHtmlProtocol(const std::vector<sProtocolRow>& rows, const sProtocolTitles& titles,
                                const std::string& logoPath)
{
    std::string html(kBom);
    html += "<html><head>\r\n";
    html += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n";
    html += "</head><body>\r\n";
    if (!logoPath.empty())
        html += "<img src=\"" + EscapeHtml(FileUrl(logoPath)) + "\" align=\"right\" style=\"width: 2.6cm;\">\r\n";
    // A running estimate of the printed page's filling (rows count 0.8, a heading 2) decides
    // where a printer is asked to start a new page: before a group that would not fit.
    double filling = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool groupStarts = i == 0 || rows[i].group != rows[i - 1].group;
        if (groupStarts) {
            if (i > 0)
                html += "</table></p>\r\n";
            // A group of 3 rows plus its title row is estimated at (3 + 1) x 0.8 = 3.2.
            const double height = (static_cast<double>(groupSize(rows, i)) + 1) * 0.8;
            if (filling == 0) {
                // The first group also counts 2.6 for the top of the first page.
                filling = height + 2.6;
                html += "<p>\r\n";
            } else if (filling + 2 + height > 27.5) {
                filling = height + 4.6;
                html += "<p style=\"page-break-before: always;\">\r\n";
            } else {
                filling += 2 + height;
                html += "<br><p>\r\n";
            }
            html += "<h3>" + EscapeHtml(rows[i].groupHeading) + "</h3>\r\n";
            html += "<table width=80% cellpadding=3 cellspacing=0 border=1>\r\n";
            html += "<colgroup><col width=15%><col width=35%><col width=40%><col width=10%></colgroup>\r\n";
            html += "<tr>" + cell(titles.position) + cell(titles.name) + cell(titles.value) + cell(titles.unit)
                + "</tr>\r\n";
        }
        const sProtocolRow& row = rows[i];
        html += "<tr>" + cell(row.coordinate) + cell(row.name) + cell(row.value) + cell(row.unit) + "</tr>\r\n";
    }
    // Closes the last group's table; with no rows, none was opened.
    if (!rows.empty())
        html += "</table></p>\r\n";
    html += "</body></html>";
    return html;
}

std::string WriteHtmlProtocol(const std::string& path, const std::vector<sProtocolRow>& rows,
                              const sProtocolTitles& titles, const std::string& logoPath)
{
    // On failure, the message is text 28 filled with the path, then the writer's own error on a
    // new line.
    if (const std::string error = writeFileAtomically(path, ComposeHtmlProtocol(rows, titles, logoPath));
        !error.empty())
        return FillText(LoadText(28), {path}) + "\n" + error;
    return {};
}

} // namespace qrn
