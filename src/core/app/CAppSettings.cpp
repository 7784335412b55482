/*
 * Maps each key of section "Settings" to a member of sSettings through a table of member pointers,
 * so Load and Save walk the same list in the same order and pick the CIni call by the member's
 * type with std::visit. Load fills m_values from the store and copies the result into m_stored.
 * Save writes only members that differ from that snapshot, inside one CIni batch, and refreshes
 * the snapshot only when the save succeeded. The remaining methods read and write the store
 * directly for the last-folders section and the last selected site, outside m_values and m_stored.
 */
#include "core/app/CAppSettings.h"

#include "core/app/AppFolders.h"

#include <sys/stat.h>
#include <variant>

namespace qrn {

namespace {

using FieldPointer = std::variant<std::string sSettings::*, int sSettings::*, bool sSettings::*,
                                  sWindowPlacement sSettings::*>;

// Pairs a key with the member it loads and saves; the active variant alternative decides which
// typed read or write the visitor uses.
struct FieldDef {
    const char* key;
    FieldPointer field;
};

// The keys of section "Settings" in load and save order.
const FieldDef kFields[] = {
    {"DefaultSite", &sSettings::DefaultSite},
    {"Winpos", &sSettings::Winpos},
    {"Sprache", &sSettings::Sprache},
    {"Startmaske", &sSettings::Startmaske},
    {"DefaultList", &sSettings::DefaultList},
    {"DefaultPlot", &sSettings::DefaultPlot},
    {"UserDataDir", &sSettings::UserDataDir},
    {"RememberUdLast", &sSettings::RememberUdLast},
    {"Tooltips", &sSettings::Tooltips},
    {"ModbusColumn", &sSettings::ModbusColumn},
    {"AdvancedMode", &sSettings::AdvancedMode},
    {"UseMacroForFiltering", &sSettings::UseMacroForFiltering},
    {"ProtTyp", &sSettings::ProtTyp},
    {"plotExportTyp", &sSettings::plotExportTyp},
    {"LogExportTyp", &sSettings::LogExportTyp},
    {"PEPrintBreite", &sSettings::PEPrintBreite},
    {"PEPrintHoehe", &sSettings::PEPrintHoehe},
    {"PEPrintRandLinks", &sSettings::PEPrintRandLinks},
    {"PEPrintRandOben", &sSettings::PEPrintRandOben},
    {"PEPrintOrientierung", &sSettings::PEPrintOrientierung},
    {"csvTrennzeichen", &sSettings::csvTrennzeichen},
    {"csvDezimalpunkt", &sSettings::csvDezimalpunkt},
    {"csvApp", &sSettings::csvApp},
    {"AufzAsMinitab", &sSettings::AufzAsMinitab},
    {"AufzCp", &sSettings::AufzCp},
    {"AufzMitNr", &sSettings::AufzMitNr},
    {"AufzHeader", &sSettings::AufzHeader},
    {"RawDataRecordDir", &sSettings::RawDataRecordDir},
    {"RawDataRecordPattern", &sSettings::RawDataRecordPattern},
    {"RawDataRecordOverwriteExistingFiles", &sSettings::RawDataRecordOverwriteExistingFiles},
    {"KennKorrWinpos", &sSettings::KennKorrWinpos},
    {"KennKorrMethodPwl", &sSettings::KennKorrMethodPwl},
    {"KennKorrInputAcfh", &sSettings::KennKorrInputAcfh},
    {"enable_ddeserver", &sSettings::enable_ddeserver},
};

// Removes only one trailing "/" and leaves a lone "/" as it is, so the root folder never becomes
// empty; "/data//" becomes "/data/".
std::string withoutTrailingSlash(std::string path)
{
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void CAppSettings::Load(int defaultLanguage, const std::vector<sScreenRect>& monitors)
{
    // A default-constructed sSettings supplies each key's fallback, so a missing key takes the
    // member initialiser, e.g. PEPrintBreite 200.
    const sSettings defaults;
    sSettings& v = m_values;
    for (const auto& def : kFields) {
        const std::string key = def.key;
        std::visit([&](auto member) {
            using T = std::remove_cvref_t<decltype(v.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                v.*member = m_ini.ReadString(kSettingsSection, key, defaults.*member);
            } else if constexpr (std::is_same_v<T, bool>) {
                // Booleans are stored as integers: any nonzero value reads as true, and the
                // fallback is passed as 1 or 0.
                v.*member = m_ini.ReadInt(kSettingsSection, key, defaults.*member ? 1 : 0) != 0;
            } else if constexpr (std::is_same_v<T, int>) {
                // Only "Sprache" takes its fallback from the caller; a missing Sprache with
                // defaultLanguage 2 gives 2 instead of the struct's 1.
                v.*member = m_ini.ReadInt(kSettingsSection, key, key == "Sprache" ? defaultLanguage : defaults.*member);
            } else {
                // The remaining alternative is sWindowPlacement: the raw bytes, or nullopt when
                // the key is missing or not binary, are fitted to the monitors, "Winpos" as the
                // main window and every other placement key as an auxiliary one.
                auto bytes = m_ini.ReadBinary(kSettingsSection, key);
                v.*member = key == "Winpos" ? MainWindowPlacement(bytes, monitors)
                                            : AuxiliaryWindowPlacement(bytes, monitors);
            }
        }, def.field);
    }
    v.UserDataDir = withoutTrailingSlash(v.UserDataDir);
    // The snapshot is taken after the trim, so trimming alone never makes the next Save write
    // UserDataDir.
    m_stored = v;
}

std::string CAppSettings::Save()
{
    // The batch holds back CIni's write-through, so all changed keys go out in one locked
    // read-merge-write whose error Finish returns.
    CIni::Batch batch(m_ini);
    const sSettings& v = m_values;
    for (const auto& def : kFields) {
        const std::string key = def.key;
        std::visit([&](auto member) {
            using T = std::remove_cvref_t<decltype(v.*member)>;
            // A member equal to its snapshot is not written, so it never becomes one of CIni's
            // pending changes.
            if (v.*member == m_stored.*member)
                return;
            if constexpr (std::is_same_v<T, std::string>)
                m_ini.WriteString(kSettingsSection, key, v.*member);
            else if constexpr (std::is_same_v<T, bool>)
                m_ini.WriteInt(kSettingsSection, key, v.*member ? 1 : 0);
            else if constexpr (std::is_same_v<T, int>)
                m_ini.WriteInt(kSettingsSection, key, v.*member);
            else
                m_ini.WriteBinary(kSettingsSection, key, (v.*member).ToBytes());
        }, def.field);
    }
    std::string error = batch.Finish();
    // On failure the old snapshot stays, so the same members still differ and are written again by
    // the next Save.
    if (error.empty())
        m_stored = v;
    return error;
}

bool CAppSettings::SetUserDataFolder(const std::string& folder, const std::vector<sDeviceUnitInfo>& devices)
{
    if (folder.empty())
        return false;
    // Only the last folder level is created; when its parent is missing, mkdir fails and the
    // folder is refused. A successful stat means some non-folder entry already occupies the path.
    if (!IsFolder(folder)) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0)
            return false; // exists, but is not a folder
        if (::mkdir(folder.c_str(), 0777) != 0 || !IsFolder(folder))
            return false;
    }
    // Compared with the raw argument, so "/data/" against a setting of "/data" is not caught here
    // and goes through the unit-number rule.
    if (folder == m_values.UserDataDir)
        return true;
    // The separator is dropped before the unit number is appended, so "/data/" gives
    // "/data/4711" rather than "/data//4711".
    std::string result = withoutTrailingSlash(folder);
    // Picks the device with the highest matrixVersion; on a tie the earlier device stays, as only
    // a strictly greater version replaces it.
    const sDeviceUnitInfo* newest = nullptr;
    for (const auto& d : devices)
        if (!newest || d.matrixVersion > newest->matrixVersion)
            newest = &d;
    if (newest) {
        const std::string number = std::to_string(newest->measuringUnitNumber);
        // The number is appended only when it occurs nowhere in the path: with unit 47,
        // "/data/4711" stays as it is, while "/data" becomes "/data/47".
        if (result.find(number) == std::string::npos)
            result += "/" + number;
    }
    m_values.UserDataDir = withoutTrailingSlash(result);
    return true;
}

std::optional<std::string> CAppSettings::InitialDialogFolder(const std::string& dialogName) const
{
    // A named dialog never falls back to the user data folder: an empty or missing entry gives
    // nullopt.
    if (!dialogName.empty()) {
        std::string stored = m_ini.ReadString(kLastFoldersSection, dialogName, {});
        if (stored.empty())
            return std::nullopt;
        return stored;
    }
    // With RememberUdLast set an unnamed dialog gets no folder and the system chooses; otherwise
    // it gets UserDataDir, which may itself be empty.
    if (m_values.RememberUdLast)
        return std::nullopt;
    return m_values.UserDataDir;
}

void CAppSettings::RememberDialogFolder(const std::string& dialogName, const std::string& chosenPath)
{
    if (dialogName.empty())
        return;
    // The parent of the chosen path is stored, and only when it exists as a folder, so an unusable
    // path leaves the previous entry in place.
    const std::string folder = ParentFolder(chosenPath);
    if (IsFolder(folder))
        m_ini.WriteString(kLastFoldersSection, dialogName, folder);
}

std::string CAppSettings::FolderOfName(const std::string& name) const
{
    std::string stored = m_ini.ReadString(kLastFoldersSection, name, {});
    // An empty stored entry counts as missing.
    return stored.empty() ? m_values.UserDataDir : stored;
}

void CAppSettings::StoreFolderOfName(const std::string& name, const std::string& folder)
{
    // Written through to the file at once unless a CIni batch is open.
    m_ini.WriteString(kLastFoldersSection, name, folder);
}

std::string CAppSettings::LastSelectedSite() const
{
    // This key is in section "Settings" but not in kFields, so Load and Save never touch it.
    return m_ini.ReadString(kSettingsSection, "LastSelectedSite", {});
}

void CAppSettings::SetLastSelectedSite(const std::string& site)
{
    m_ini.WriteString(kSettingsSection, "LastSelectedSite", site);
}

} // namespace qrn
