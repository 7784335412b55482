#pragma once

#include <string>
#include <vector>

namespace qrn {

class CDevice;
class CValueModel;
struct CDeviceValue;

// One variable as a protocol shows it: the texts of its table row, the group it is listed under
// and the chapter it belongs to. Built once from the read set, so the renderers need neither the
// device nor the matrix.
struct sProtocolRow {
    std::string macro;
    std::string coordinate;   // dotted menu coordinate
    std::string name;         // in the user-interface language
    std::string value;        // display text; "???" without data, "(version)" outside the firmware
    std::string unit;
    int group = -1;           // rows of one group share the number (the matrix index of its Head)
    std::string groupHeading; // the group's coordinate, a blank and the Head names joined by "->"
    std::string chapter;      // "$(U:" text: "%s: %s" chapter label and title, "???" without title
    bool operator==(const sProtocolRow&) const = default;
};

// The row of one variable for the device, from the values its master holds.
sProtocolRow ProtocolRowFor(const CValueModel& model, const CDevice& device, const CDeviceValue& value);
std::vector<sProtocolRow> ProtocolRowsFor(const CValueModel& model, const CDevice& device,
                                          const std::vector<const CDeviceValue*>& variables);

// Chapter number of the letters of a letter coordinate, in spreadsheet-column order: "A" 0 ...
// "Z" 25, "AA" 26 ... "ZZ" 701; -1 for anything else.
int ChapterNumber(const std::string& letters);

} // namespace qrn
