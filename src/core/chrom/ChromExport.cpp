/*
 * Derives peak areas from a chromatogram's sampled traces and turns the traces and peak tables
 * into semicolon-separated CSV text. areaOf integrates one peak against a straight baseline, and
 * ChromPeakAreas collects those areas per channel with percentages. ChromPeakCsv formats that
 * result, and ChromTraceCsv writes the samples on a common time axis.
 */
#include "core/chrom/ChromExport.h"

#include "core/base/StringFormat.h"
#include "core/base/Texts.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

double areaOf(const sChromChannel& c, const sPeak& peak)
{
    if (c.points < 2 || c.frequency <= 0)
        return 0;
    const double last = c.points - 1;
    // Start rounds up and stop rounds down to sample indices inside the trace. At 10 Hz, a peak
    // from 1.23 s to 2.0 s covers samples 13 to 20.
    const double a = std::clamp(std::ceil(peak.start * c.frequency), 0.0, last);
    const double b = std::clamp(std::floor(peak.stop * c.frequency), 0.0, last);
    // A peak narrower than one sample interval, or lying wholly beyond one end, clamps to b <= a
    // and gets 0.
    if (!(b > a))
        return 0;
    const auto first = static_cast<int>(a);
    const auto end = static_cast<int>(b);
    const double startValue = c.sample(first);
    const double slope = (c.sample(end) - startValue) / (end - first);
    // Trapezoids over the samples, less the baseline drawn from the peak's start to its stop.
    double area = 0;
    for (int i = first; i < end; ++i) {
        const double y0 = c.sample(i) - (startValue + slope * (i - first));
        const double y1 = c.sample(i + 1) - (startValue + slope * (i + 1 - first));
        area += 0.5 * (y0 + y1);
    }
    // The trapezoid sums are in signal x samples; dividing by the frequency turns them into signal
    // x seconds.
    return area / c.frequency;
}

std::string number(double v, const char* format = "%.6g")
{
    return formatPrintf(format, v); // "C" numeric locale: "." as decimal separator
}

} // namespace

std::vector<sPeakArea> ChromPeakAreas(const CChrom& chrom)
{
    std::vector<sPeakArea> rows;
    for (const sChromChannel& c : chrom.channels) {
        const std::size_t first = rows.size();
        double total = 0;
        for (int p = 0; p < c.peakCount; ++p) {
            const double area = areaOf(c, c.peaks[p]);
            // Each row points at the chromatogram's own peak, so the rows are usable only while
            // chrom is alive and unchanged.
            rows.push_back({c.index, &c.peaks[p], area, 0});
            total += area;
        }
        // Percentages are per channel: areas 30 and 10 give 75 and 25. A channel whose areas sum
        // to zero keeps 0.
        if (total != 0)
            for (std::size_t r = first; r < rows.size(); ++r)
                rows[r].percent = 100.0 * rows[r].area / total;
    }
    return rows;
}

std::string ChromTraceCsv(const CChrom& chrom)
{
    std::string out = LoadText(25) + " [s]";
    int longest = 0;
    double frequency = 0;
    for (const sChromChannel& c : chrom.channels) {
        if (c.points == 0)
            continue;
        out += ";" + FillText(LoadText(3510), {std::to_string(c.index + 1)});
        if (c.points > longest) {
            longest = c.points;
            // The time axis follows the channel with the most points.
            frequency = c.frequency;
        }
    }
    out += "\r\n";
    for (int i = 0; i < longest; ++i) {
        const double t = i / frequency;
        out += number(t, "%.3f");
        for (const sChromChannel& c : chrom.channels) {
            if (c.points == 0)
                continue;
            out += ';';
            // A channel of another frequency is read at the same time.
            if (t < c.duration)
                out += number(c.valueAt(t), "%.10g");
        }
        out += "\r\n";
    }
    return out;
}

std::string ChromPeakCsv(const CChrom& chrom)
{
    std::string out = FillText(LoadText(3511), {}) + "\r\n";
    for (const sPeakArea& row : ChromPeakAreas(chrom)) {
        std::string name = row.peak->name;
        // A semicolon in a name would otherwise open an extra column.
        std::replace(name.begin(), name.end(), ';', ',');
        out += std::to_string(row.channel + 1) + ";" + name + ";" + number(row.peak->start, "%.3f") + ";"
               + number(row.peak->stop, "%.3f") + ";" + number(row.peak->retention, "%.3f") + ";"
               + number(row.area, "%.6g") + ";" + number(row.percent, "%.4f") + "\r\n";
    }
    return out;
}

} // namespace qrn
