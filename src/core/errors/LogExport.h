#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

// A log as the log screen shows it: header cells and rows of cells. `rowTimes` (empty, or one
// entry per row) holds the time of each row, which the CSV export writes in ISO form.
struct sLogTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::optional<std::time_t>> rowTimes;
};

// The exports of the log screen. Each writes a temporary file beside `path` and renames it, so a
// failed export leaves an older file as it was; each returns an empty text on success, else why
// the file could not be written.

// Text: every cell left-aligned in 20 characters (the header row included), one row per line.
std::string ExportLogText(const std::string& path, const sLogTable& table);

// CSV (UTF-8): cells joined with ";", a cell holding ";", a quote or a line break quoted with
// doubled quotes; the first cell of a data row is its time as "%Y-%m-%d %H:%M:%S" in local time
// when the row's time is known.
std::string ExportLogCsv(const std::string& path, const sLogTable& table);

// The history as a PDF on landscape A4 pages: the title, the line with the print time and
// "<page word> <n>", the logo (a JPEG, when given and readable) at the top right, the header row
// and the rows in four columns, continued on further pages with the same title block.
struct sHistoryPdfLayout {
    std::string title;      // "<DEVICE_NAME> Historie" with the device word
    std::string printedAt;  // the current date and time as the user reads them
    std::string pageWord;   // "Seite"
    std::string logoJpeg;   // path of the logo, may be empty
};
std::string ExportHistoryPdf(const std::string& path, const sLogTable& table, const sHistoryPdfLayout& layout);

} // namespace qrn
