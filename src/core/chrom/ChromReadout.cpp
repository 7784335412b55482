#include "core/chrom/ChromReadout.h"

#include <cstdio>

namespace qrn {

namespace {

std::string printed(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

std::string ChromValueText(double value)
{
    if (value > 1000000)
        return printed("%.3fM", value / 1000000);
    if (value > 1000)
        return printed("%.3fk", value / 1000);
    return printed("%.3f", value);
}

sChromReadout ChromReadoutAt(const sChromChannel& channel, double t)
{
    // The curve is drawn moved by its shift: what lies under t is the trace at t - shift.
    const double local = t - channel.timeShift;
    sChromReadout r;
    r.time = printed("%.2f s", t);
    r.value = ChromValueText(channel.valueAt(local));
    if (const sPeak* peak = channel.peakAt(local)) {
        r.peak = peak->name;
        r.retention = printed("RT %.2f", peak->retention);
    }
    return r;
}

} // namespace qrn
