#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qrn::ui {

// What the settings dialog needs from a freedesktop.org desktop entry file: the program's name,
// its command line without field codes ("%f", "%U", ...) and the file types it opens. Only the
// "[Desktop Entry]" group counts; other groups, comments and localized keys are skipped.
struct sDesktopEntry {
    std::string name;
    std::string command;
    std::vector<std::string> mimeTypes;
    bool hidden = false; // "NoDisplay=true" or "Hidden=true"
    bool operator==(const sDesktopEntry&) const = default;

    bool opens(std::string_view mimeType) const;
};

sDesktopEntry parseDesktopEntry(std::string_view text);

} // namespace qrn::ui
