#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qrn {

class CDevice;
struct CDeviceValue;

// Where a custom list comes from; the kind decides where it is saved.
enum EListKind : int {
    kListPredefined = 0, // "deflist.xml" beside the program; never edited, never saved
    kListUser = 1,       // "usrlist.xml" in the per-user folder; valid for every site
    kListSite = 2,       // the site file's "usrlist" element; entries may name devices
};

// Which devices a list's entries are read from.
enum EListMode : int {
    kModeSelectedDevice = 0, // every entry from the device chosen in the main window
    kModeAllDevices = 1,     // at least one entry from every device of the site
    kModeSiteDevices = 2,    // entries name particular devices of the site
    kModeUpgrade = 3,        // new parameters of a software upgrade, from the chosen device
    kModeWritable = 4,       // computed: every writable variable of the chosen device
};

// One entry: a variable (a matrix descriptor, not owned) and the device it is read from.
struct CListEntry {
    static constexpr int kSelectedDevice = -1;
    static constexpr int kAllDevices = -2;
    static constexpr int kParticularDevice = 0;
    int key = kSelectedDevice;
    // With kParticularDevice: the device of the site. Entries naming a device are removed
    // before the device goes (CCustomLists::DeviceRemoved), so this never dangles.
    CDevice* device = nullptr;
    const CDeviceValue* variable = nullptr;
    bool operator==(const CListEntry&) const = default;
};

// One custom value list. Lists are immutable once in the collection: an edit makes a new list
// and replaces the old one, and whoever still holds the old one keeps it alive.
struct sValueList {
    int kind = kListUser;
    int mode = kModeSelectedDevice;
    std::string title;    // base title: lists are found, compared and made default by it
    std::string title_de; // German display title (may be empty)
    std::string title_ru; // Russian display title (may be empty)
    std::vector<CListEntry> entries;
    bool operator==(const sValueList&) const = default;

    // The title shown for a UI language (0 German, 1 English, 2 Russian).
    std::string DisplayTitle(int language) const;
    // An entry reads from all devices, or the entries name two different devices.
    bool SeveralDevices() const;
    // Shown under "Anlagenspezifisch" rather than "Universell".
    bool SiteSpecific() const { return mode == kModeSiteDevices; }
};

using ListPtr = std::shared_ptr<const sValueList>;

} // namespace qrn
