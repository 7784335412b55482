#pragma once

#include "core/chrom/CChrom.h"

#include <string>

namespace qrn {

// A chromatogram value as the cursor read-out shows it: millions with "M" above 1000000,
// thousands with "k" above 1000, else as it is, always with three decimals.
std::string ChromValueText(double value);

// The read-out columns of one curve at the time `t` (seconds on the chart's time axis): the time
// ("%.2f s"), the curve's value as drawn there (the channel's shift taken into account), and the
// name and retention ("RT %.2f") of the peak whose start..stop contains it (both empty without).
struct sChromReadout {
    std::string time;
    std::string value;
    std::string peak;
    std::string retention;
    bool operator==(const sChromReadout&) const = default;
};
sChromReadout ChromReadoutAt(const sChromChannel& channel, double t);

} // namespace qrn
