#pragma once

#include "core/app/CIni.h"
#include "core/app/WindowPlacement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kLastFoldersSection = "lastselecteddirs";
inline constexpr const char* kPasswordsSection = "passwords";

// The fixed settings of section "Settings", named by their keys, with their defaults.
struct sSettings {
    std::string DefaultSite;
    sWindowPlacement Winpos;
    int Sprache = 1;
    int Startmaske = 1;
    std::string DefaultList;
    std::string DefaultPlot;
    std::string UserDataDir;
    bool RememberUdLast = false;
    bool Tooltips = false;
    bool ModbusColumn = false;
    bool AdvancedMode = false;
    bool UseMacroForFiltering = false;
    int ProtTyp = 1;
    int plotExportTyp = 0;
    int LogExportTyp = 0;
    int PEPrintBreite = 200;
    int PEPrintHoehe = 100;
    int PEPrintRandLinks = 0;
    int PEPrintRandOben = 0;
    int PEPrintOrientierung = 0;
    int csvTrennzeichen = 0;
    int csvDezimalpunkt = 0;
    std::string csvApp;
    bool AufzAsMinitab = false;
    int AufzCp = 0;
    bool AufzMitNr = false;
    std::string AufzHeader = "%t\\n%e";
    std::string RawDataRecordDir;
    std::string RawDataRecordPattern = "%u_%H_%M_%S";
    bool RawDataRecordOverwriteExistingFiles = true;
    sWindowPlacement KennKorrWinpos;
    bool KennKorrMethodPwl = false;
    bool KennKorrInputAcfh = false;
    bool enable_ddeserver = false;
    bool operator==(const sSettings&) const = default;
};

// What a device contributes to the user data folder rule.
struct sDeviceUnitInfo {
    int matrixVersion = 0;
    std::uint32_t measuringUnitNumber = 0;
};

// The application's settings over the settings store: load once, save once, plus the rules
// that read or write the store directly (last folders, last selected site).
class CAppSettings {
public:
    explicit CAppSettings(CIni& ini) : m_ini(ini) {}

    sSettings& Values() { return m_values; }
    const sSettings& Values() const { return m_values; }

    // Loads every key in table order. `defaultLanguage` is used when "Sprache" is missing;
    // `monitors` (primary first) fit the window placements.
    void Load(int defaultLanguage, const std::vector<sScreenRect>& monitors);
    // Writes the keys whose values changed since they were loaded (or last saved), in table
    // order, as one save of the store: a key that another instance or the user changed in the
    // file meanwhile keeps that change unless this instance changed it too.
    std::string Save();

    // The dialog's user data folder rule. False when refused (empty, or not a folder and not
    // creatable); otherwise the setting may have changed.
    bool SetUserDataFolder(const std::string& folder, const std::vector<sDeviceUnitInfo>& devices);

    // Folder a file dialog starts in: for a named dialog the folder stored under its name, for
    // an unnamed one the user data folder (nothing = let the system propose one).
    std::optional<std::string> InitialDialogFolder(const std::string& dialogName) const;
    // After a confirmed named dialog: stores the chosen path's folder, if it exists.
    void RememberDialogFolder(const std::string& dialogName, const std::string& chosenPath);
    // The stored folder of a name, else the user data folder (the recording dialog's rule).
    std::string FolderOfName(const std::string& name) const;
    void StoreFolderOfName(const std::string& name, const std::string& folder);

    std::string LastSelectedSite() const;
    void SetLastSelectedSite(const std::string& site);

    char SeparatorChar() const { return m_values.csvTrennzeichen == 1 ? '\t' : ';'; }
    char DecimalChar() const { return m_values.csvDezimalpunkt == 1 ? ',' : '.'; }

private:
    CIni& m_ini;
    sSettings m_values;
    sSettings m_stored; // the values as the store holds them after the last load or save
};

} // namespace qrn
