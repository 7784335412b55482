#pragma once

#include "core/lists/sValueList.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// Finds a variable by its exact macro name among all installed versions; null when unknown.
using MacroLookup = std::function<const CDeviceValue*(std::string_view macro)>;

// What a list file gave: its lists, and why nothing could be read (not XML, wrong root).
struct sListFileRead {
    std::vector<sValueList> lists;
    std::string error; // empty when the file was read
    int skippedEntries = 0; // unknown macros and device keys that name no device of the site
};

// The XML form of custom lists ("usrlist" root, one "vlist" per list, one "entry" per entry),
// shared by "deflist.xml", "usrlist.xml" and the site file's "usrlist" element. Every list gets
// `kind`. Device keys "SELECTED_DEVICE", "ALL_DEVICE" or a position below the number of
// `devices`; the mode follows the keys (all devices 1, particular devices 2), and the attribute
// "type" ("varunits" 4, "upgrade" 3) gives the starting mode.
sListFileRead ParseValueListFile(std::string_view bytes, int kind, const MacroLookup& lookup,
                                 const std::vector<CDevice*>& devices);

// The file text for every list of `kind` in `lists`, UTF-8 with declaration, indented. A device
// is written as its position in `devices`; an entry whose device is not there is left out.
std::string WriteValueListFile(const std::vector<ListPtr>& lists, int kind, const std::vector<CDevice*>& devices);

// The older text form "usrlist.ini" (8-bit text, CP1252): a line starting with a blank names a
// macro of the current list, any other line starts a new list with that title (a leading 0x01
// dropped). Lists without entries, with an empty title, or whose title is in `existingTitles`
// or already imported are dropped. Entries read from the selected device.
std::vector<sValueList> ImportUsrlistIni(std::string_view bytes, const MacroLookup& lookup,
                                         const std::vector<std::string>& existingTitles);

// The "type" attribute that keeps a list's mode across a save ("" when the entries tell it).
const char* ListTypeAttribute(int mode);

} // namespace qrn
