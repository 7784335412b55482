#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

struct CDeviceValue;

// Where a plot is kept.
enum class EPlotSource : int {
    Default = 0, // "defplot.xml" beside the program; never written, never deleted
    User = 1,    // "usrplot.xml" in the user data folder
    Site = 2,    // the site file's "usrplot" element
};

// How the entries of a plot choose their devices.
enum class EPlotDeviceMode : int {
    Selected = 0, // every entry follows the device selected on the screen
    All = 1,      // some entries are for all devices of the site
    Specific = 2, // some entries name a device of the site
};

// One curve definition of a plot.
struct CPlotEntry {
    static constexpr int kSelectedDevice = -1;
    static constexpr int kAllDevices = -2;
    static constexpr int kMinLineType = 1;
    static constexpr int kMaxLineType = 6;

    const CDeviceValue* value = nullptr; // looked up by macro without device
    std::string macro;
    int device = kSelectedDevice; // kSelectedDevice, kAllDevices, or an index in the site's device table
    std::uint32_t color = 0;      // 0xRRGGBB
    double wmin = 0;
    double wmax = 1;
    int lineType = 1; // 1..6, the line width
    bool operator==(const CPlotEntry&) const = default;
};

// One plot: a named set of device variables drawn as curves over time.
struct sPlotList {
    EPlotSource source = EPlotSource::User;
    EPlotDeviceMode deviceMode = EPlotDeviceMode::Selected;
    std::string name; // also the English name
    std::string name_de;
    std::string name_ru;
    bool autoscale = false;
    std::vector<CPlotEntry> entries;
    bool operator==(const sPlotList&) const = default;

    // The name shown in a UI language (0 German, 1 English, 2 Russian); the plain name when the
    // language's own is empty.
    const std::string& ShownName(int language) const;
};

// The device mode a set of entries calls for: a named device makes it site-specific, else an
// entry for all devices makes it "all devices".
EPlotDeviceMode DeviceModeOf(const std::vector<CPlotEntry>& entries);

// Only numeric values can be drawn over time.
bool IsPlottable(const CDeviceValue& value);

} // namespace qrn
