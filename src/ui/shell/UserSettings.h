#pragma once

#include <string>

namespace qrn::ui {

// The settings the user settings dialog edits (section "Settings" keys in brackets). The program
// copies them from and back into its settings store.
struct sUserSettings {
    std::string userDataFolder;          // "UserDataDir"
    bool rememberUdLast = false;         // "RememberUdLast"
    int startScreen = 1;                 // "Startmaske"
    int language = 0;                    // "Sprache"
    bool tooltips = false;               // "Tooltips"
    bool modbusColumn = false;           // "ModbusColumn"
    bool advancedMode = false;           // "AdvancedMode"
    bool useMacroForFiltering = false;   // "UseMacroForFiltering"
    bool ddeServer = false;              // "enable_ddeserver"
    std::string defaultSite;             // "DefaultSite"
    int csvSeparator = 0;                // "csvTrennzeichen": 0 ";", 1 tab
    int csvDecimalPoint = 0;             // "csvDezimalpunkt": 0 ".", 1 ","
    std::string csvApp;                  // "csvApp"
    bool quoteStrings = false;           // "AufzAsMinitab"
    int codePage = 0;                    // "AufzCp": 0 UTF-8, 1 ASCII, 2 system code page
    bool runningNumber = false;          // "AufzMitNr"
    std::string columnHeader = "%t\\n%e"; // "AufzHeader"
    bool operator==(const sUserSettings&) const = default;
};

} // namespace qrn::ui
