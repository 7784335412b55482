#pragma once

#include <QString>
#include <vector>

namespace qrn::ui {

// The four logs of the log screen, by their index in the list.
enum ELogType {
    kLogHistory = 0,    // the program's history of the device
    kLogParameters = 1, // the device's parameter archive
    kLogEvents = 2,     // the device's event archive
    kLogMessages = 3,   // the program's Modbus message log, all devices
    kLogNone = 4,       // a list text that names none of them: nothing shown
};
inline constexpr int kLogTypeCount = 4;

QString logListText(int type); // "<DEVICE_NAME> Historie", ...
int logTypeOfListText(const QString& text); // kLogNone when no list text matches

// Fixed widths of the leading columns; the others share the rest, each at least 30 pixels.
struct sLogColumns {
    std::vector<int> fixed;
    int shared = 0;
};
sLogColumns logColumns(int type);
std::vector<int> logColumnWidths(int type, int totalWidth);

} // namespace qrn::ui
