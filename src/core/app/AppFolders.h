#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qrn {

// Reads one environment variable; tests pass their own table instead of the process's.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup SystemEnvironment();

// The program's folders (all with "/" separators, no trailing "/").
struct sAppFolders {
    std::string ProgramFolder;  // shipped data: the folder holding "fehtab.csv"
    std::string AppDataFolder;  // per-user data: XDG data home + "/QRNViewGC2.0"
    std::string TempFolder;     // system temporary folder + "/QRNViewGC2.0"
    std::string MatrixFolder;   // AppDataFolder + "/zqx"
    std::string RuntimeFolder;  // $XDG_RUNTIME_DIR, else a per-user folder in the temp folder
    std::string SettingsFile;   // XDG config home + "/QRN/QRNViewGC.ini"
    std::string MachineSettingsFile = "/etc/xdg/QRN/QRNViewGC2.0.ini";
    bool operator==(const sAppFolders&) const = default;
};

inline constexpr const char* kAppFolderName = "QRNViewGC2.0";
inline constexpr const char* kProgramFolderMarker = "fehtab.csv";

std::string HomeFolder(const EnvLookup& env);
std::string XdgDataHome(const EnvLookup& env);
std::string XdgConfigHome(const EnvLookup& env);
// The documents folder as `xdg-user-dir DOCUMENTS` finds it (user-dirs.dirs), else ~/Documents.
std::string DocumentsFolder(const EnvLookup& env);
std::string SystemTempFolder(const EnvLookup& env);
std::string RuntimeFolder(const EnvLookup& env);

// The folder of the program file, or its parent when only the parent holds "fehtab.csv"
// (a program in bin/ beside its shipped data).
std::string FindProgramFolder(const std::string& executablePath);
std::string CurrentExecutablePath();

// The folders that do not depend on settings (the user data folder does: DefaultUserDataFolder).
sAppFolders MakeAppFolders(const EnvLookup& env, const std::string& executablePath);
std::string DefaultUserDataFolder(const EnvLookup& env);

// Creates a folder with all missing parents; true when it exists as a folder afterwards.
bool CreateFolderTree(const std::string& path, unsigned mode = 0777);
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);

// Site file of a site or command-line device name: blanks trimmed, the characters \ / : * ? " < > |
// replaced by "_", in AppDataFolder with ".xml".
std::string GetSiteFilePath(const std::string& appDataFolder, const std::string& name);

std::string ParentFolder(const std::string& path);

} // namespace qrn
