/*
 * Turns a plot timeline into CSV text with three header lines and one row per timeline index, and
 * writes that text through the atomic file writer, returning a message to show when writing fails.
 */
#include "core/plots/PlotCsvExport.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/plots/PlotFile.h"

#include <ctime>

namespace qrn {

namespace {
constexpr int kTextTime = 897;         // "Zeit"
constexpr int kTextWriteFailed = 3407; // "Die Datei %s konnte nicht geschrieben werden: %s"
} // namespace

std::string LocalTimeText(std::int64_t utcSeconds)
{
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    // localtime_r uses the process's time zone; the 32-byte buffer holds the 19 characters of the
    // format.
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

std::string BuildPlotCsv(const CPlotTimeline& timeline, const std::vector<sPlotCsvColumn>& columns,
                         const sPlotCsvOptions& options, const std::function<std::string(std::int64_t)>& timeText)
{
    const std::string sep(1, options.separator);
    auto text = [&](const std::string& s) { return options.minitab ? "\"" + s + "\"" : s; };
    const std::string missing = text("null");
    // With numbering, each header line starts with an empty field; with Minitab quoting that field
    // is "", so for ';' the first header reads "";"Zeit".
    const std::string lead = options.numbered ? text("") + sep : std::string();
    std::string out = "\xEF\xBB\xBF";
    out += lead + text(LoadText(kTextTime));
    for (const auto& c : columns)
        out += sep + text(c.device);
    out += "\r\n" + lead;
    for (const auto& c : columns)
        out += sep + text(c.text);
    out += "\r\n" + lead;
    for (const auto& c : columns)
        out += sep + text(c.unit);
    out += "\r\n";
    const auto first = timeline.FirstValueTime();
    const auto newest = timeline.NewestPoint();
    if (!first || !newest)
        return out;
    const auto firstIndex = timeline.IndexAt(static_cast<double>(*first));
    int number = 1;
    // Rows run from the index of the first value time, or 0 when that index is not found, through
    // the newest point inclusive; without either time only the headers are written.
    for (int i = firstIndex.value_or(0); i <= *newest; ++i) {
        if (options.numbered)
            out += std::to_string(number++) + sep;
        out += text(timeText(timeline.TimeOf(i)));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A column beyond the timeline's curves is written as the missing value; numbers are
            // never quoted, only the time and the texts.
            const double v = static_cast<int>(c) < timeline.CurveCount() ? timeline.Raw(static_cast<int>(c), i)
                                                                          : CPlotTimeline::kNoValue;
            out += sep;
            if (v == CPlotTimeline::kNoValue)
                out += missing;
            else
                out += columns[c].format ? columns[c].format(v) : FormatPlotNumber(v);
        }
        out += "\r\n";
    }
    return out;
}

std::string WritePlotCsv(const std::string& path, const std::string& csv)
{
    if (std::string error = writeFileAtomically(path, csv); !error.empty())
        return FillText(LoadText(kTextWriteFailed), {path, error});
    return {};
}

} // namespace qrn
