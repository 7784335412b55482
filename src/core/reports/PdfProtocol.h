#pragma once

#include "core/reports/ProtocolRows.h"

#include <ctime>
#include <string>
#include <vector>

namespace qrn {

class CPdfWriter;

// Page geometry of the reports: A4 portrait, positions in centimetres from the top-left corner.
inline constexpr double kReportPageTopCm = 3.0;     // first line below the page header
inline constexpr double kReportPageBottomCm = 26.7; // no row below this line
inline constexpr double kReportPageHeightCm = 29.7;

double CmToPoints(double cm);

// What the PDF parameter protocol shows besides the rows.
struct sPdfProtocolOptions {
    std::string title;    // "Parameterprotokoll"
    std::string pageWord; // "Seite"
    std::string logoPath; // a JPEG drawn at the top right of every page; empty: none
    std::time_t created = 0;
};

// The options with the catalog's texts, the given logo and the current time.
sPdfProtocolOptions PdfProtocolOptions(const std::string& logoPath);

// Draws one table row (coordinate, name, value, unit at 2, 4, 11 and 18 cm) at `yCm`; the row of
// the protocol and of a layout's "$(Z:" placeholder.
void DrawProtocolRow(CPdfWriter& writer, const sProtocolRow& row, double yCm);

// Draws the PDF parameter protocol into `writer` (its first page is the protocol's first page):
// a page header with title, date, page number and logo, a heading before each group, repeated
// at the top of each page that continues a group. Returns the number of pages.
int DrawPdfProtocol(CPdfWriter& writer, const std::vector<sProtocolRow>& rows, const sPdfProtocolOptions& options);

// Draws and saves the protocol. The file is written as a whole at the end (renamed over an older
// one). Returns an empty text on success, else the message for the user.
std::string WritePdfProtocol(const std::string& path, const std::vector<sProtocolRow>& rows,
                             const sPdfProtocolOptions& options);

// The local date and time in the locale's standard form ("%c").
std::string ReportDateText(std::time_t when);

} // namespace qrn
