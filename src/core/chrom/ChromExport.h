#pragma once

#include "core/chrom/CChrom.h"

#include <string>
#include <vector>

namespace qrn {

// One row of a peak table with what the trace says about it.
struct sPeakArea {
    int channel = 0; // 0..2
    const sPeak* peak = nullptr;
    double area = 0;    // signal x seconds above the straight line from start to stop
    double percent = 0; // share of the channel's total peak area
};

// The area of every peak of a loaded chromatogram, channel by channel, and each one's share of
// its channel's total (detectors of different channels are not comparable). A peak outside the
// run, or of zero width, has area 0.
std::vector<sPeakArea> ChromPeakAreas(const CChrom& chrom);

// The traces as CSV: the time in seconds and one column per channel with points (";"-separated,
// "." as decimal separator); a channel shorter than the longest one leaves its cells empty.
std::string ChromTraceCsv(const CChrom& chrom);
// The peak tables as CSV: channel, name, start, stop, retention, area, area %.
std::string ChromPeakCsv(const CChrom& chrom);

} // namespace qrn
