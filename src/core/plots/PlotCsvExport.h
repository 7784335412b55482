#pragma once

#include "core/plots/CPlotTimeline.h"

#include <functional>
#include <string>
#include <vector>

namespace qrn {

// One curve's column of a plot export.
struct sPlotCsvColumn {
    std::string device;
    std::string text; // the variable's text in the UI language
    std::string unit;
    // The value in the variable's display format for files; unset: shortest round-trip digits.
    std::function<std::string(double)> format;
};

struct sPlotCsvOptions {
    char separator = ';';
    bool minitab = false;  // texts and the missing value inside double quotes
    bool numbered = false; // a running number before each data line
};

// The CSV text of a plot: UTF-8 with a byte-order mark, three header lines (devices, variable
// texts, units; "Zeit" above the time column), then one line per second from the first value
// to the newest point, times as local times by `timeText`. Percentages are written as the values
// they stand for. With numbering every line, the header lines too, has the number column first,
// so the columns stay under their headings. Lines end with CR LF.
std::string BuildPlotCsv(const CPlotTimeline& timeline, const std::vector<sPlotCsvColumn>& columns,
                         const sPlotCsvOptions& options, const std::function<std::string(std::int64_t)>& timeText);

// "%Y-%m-%d %H:%M:%S" in local time.
std::string LocalTimeText(std::int64_t utcSeconds);

// Writes the export file (atomically). Returns an empty string, or the text to show.
std::string WritePlotCsv(const std::string& path, const std::string& csv);

} // namespace qrn
