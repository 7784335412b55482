#pragma once

#include "core/plots/sPlotList.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// The descriptor of a macro (looked up without a device), or none.
using PlotMacroLookup = std::function<const CDeviceValue*(std::string_view macro)>;

// What the plot readers found: the plots they could read and one line per skipped entry.
struct sPlotReadResult {
    std::vector<sPlotList> plots;
    std::string errors; // lines ending in "\n", shown once after loading
};

// Reads a plot document (root "usrplot", one "plist" per plot) such as "usrplot.xml",
// "defplot.xml" or a site file's "usrplot" element. `fileName` names the file in the messages;
// `deviceCount` is the number of devices of the site (device indexes must be below it). Returns
// an empty string, or why the document cannot be used at all (then `out` holds nothing).
std::string ParsePlotFile(std::string_view bytes, const std::string& fileName, EPlotSource source,
                          const PlotMacroLookup& lookup, int deviceCount, sPlotReadResult& out);

// The plot document for the given plots: UTF-8 with declaration and indentation.
std::string WritePlotFile(const std::vector<const sPlotList*>& plots);
// The same as a bare "usrplot" element, as the site file keeps it.
std::string WritePlotElement(const std::vector<const sPlotList*>& plots);

// Reads the older plain-text "usrplot.ini". Plots whose name is in `existingNames`, or that read
// as a name already used earlier in the file, are dropped; so are plots without entries.
sPlotReadResult ParseLegacyPlotIni(std::string_view text, const std::string& fileName, const PlotMacroLookup& lookup,
                                   const std::vector<std::string>& existingNames);

// Number texts of the plot files: "%g"-like and locale-free on writing, with the shortest digits
// that read back to the same value; "," or "." accepted on reading.
std::string FormatPlotNumber(double value);
// "#rrggbb"; reading accepts "#" and any hex digits, anything else reads as black.
std::string FormatPlotColor(std::uint32_t rgb);
std::uint32_t ParsePlotColor(std::string_view text);

} // namespace qrn
