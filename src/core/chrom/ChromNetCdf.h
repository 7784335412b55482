#pragma once

#include "core/chrom/CChrom.h"

#include <string>

namespace qrn {

// Whether this build can write netCDF files (libnetcdf was found).
bool ChromNetCdfAvailable();

// Writes one channel (0..2) of a loaded chromatogram as an AIA/ANDI chromatography file (ASTM
// E1947, netCDF classic): the detector trace in "ordinate_values" with its sampling interval and
// run length, and the peak table ("peak_retention_time", "peak_start_time", "peak_end_time",
// "peak_area", "peak_area_percent", "peak_name"), so that other chromatography software can read
// the analysis. The file is written beside the target and renamed over it when complete.
// Returns an empty text on success, else the reason.
std::string ExportChromNetCdf(const std::string& path, const CChrom& chrom, int channel);

} // namespace qrn
