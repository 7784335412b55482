/*
 * Works out the program's folders on Linux from the XDG base-directory variables, with fallbacks
 * under the home folder, and adds small file system helpers. Environment reads go through an
 * EnvLookup, so callers can pass a fixed environment. MakeAppFolders combines the pieces into one
 * sAppFolders.
 */
#include "core/app/AppFolders.h"

#include "core/base/TextParsing.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qrn {

namespace {

std::string envOr(const EnvLookup& env, const std::string& name, const std::string& fallback)
{
    auto value = env(name);
    // The base-directory rules ignore relative paths.
    if (value && !value->empty() && value->front() == '/')
        return *value;
    return fallback;
}

std::string stripTrailingSlash(std::string path)
{
    // Keeps a lone "/" so the root is never reduced to an empty string, while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

EnvLookup SystemEnvironment()
{
    return [](const std::string& name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name.c_str()))
            return std::string(value);
        return std::nullopt;
    };
}

std::string HomeFolder(const EnvLookup& env)
{
    // An empty HOME counts as unset; next comes the password database entry of the real user id,
    // and last "/tmp".
    if (auto home = env("HOME"); home && !home->empty())
        return stripTrailingSlash(*home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return stripTrailingSlash(pw->pw_dir);
    return "/tmp";
}

std::string XdgDataHome(const EnvLookup& env)
{
    return stripTrailingSlash(envOr(env, "XDG_DATA_HOME", HomeFolder(env) + "/.local/share"));
}

std::string XdgConfigHome(const EnvLookup& env)
{
    return stripTrailingSlash(envOr(env, "XDG_CONFIG_HOME", HomeFolder(env) + "/.config"));
}

std::string DocumentsFolder(const EnvLookup& env)
{
    const std::string home = HomeFolder(env);
    std::ifstream in(XdgConfigHome(env) + "/user-dirs.dirs");
    std::string line;
    std::string found;
    // Lines look like XDG_DOCUMENTS_DIR="$HOME/Dokumente"; the value is either absolute or
    // relative to $HOME. The last assignment wins, as when the shell sources the file.
    while (std::getline(in, line)) {
        line = std::string(TrimWhiteSpace(line));
        const std::string prefix = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        // Only a value quoted at both ends is unquoted, and a leading "$HOME" has those five
        // characters replaced by the home folder; a value that is still not absolute is ignored.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (!value.empty() && value.front() == '/')
            found = stripTrailingSlash(value);
    }
    if (!found.empty())
        return found;
    // Without a file or a usable entry, the result is "Documents" under the home folder, for
    // example "/home/u/Documents".
    return home + "/Documents";
}

std::string SystemTempFolder(const EnvLookup& env)
{
    return stripTrailingSlash(envOr(env, "TMPDIR", "/tmp"));
}

std::string RuntimeFolder(const EnvLookup& env)
{
    // The shared temporary folder gets a folder per user, so that one user's instance locks
    // never stand in another user's way.
    return stripTrailingSlash(envOr(env, "XDG_RUNTIME_DIR",
                                    SystemTempFolder(env) + "/QRNViewGC2.0-" + std::to_string(::getuid())));
}

std::string ParentFolder(const std::string& path)
{
    std::string p = stripTrailingSlash(path);
    auto slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FindProgramFolder(const std::string& executablePath)
{
    const std::string folder = ParentFolder(executablePath);
    // Looks for the marker file beside the executable first and then one level up, so
    // ".../bin/prog" checks ".../bin" and then "..."; if neither has it, the executable's own
    // folder is returned.
    if (!IsFile(folder + "/" + kProgramFolderMarker)) {
        const std::string parent = ParentFolder(folder);
        if (IsFile(parent + "/" + kProgramFolderMarker))
            return parent;
    }
    return folder;
}

std::string CurrentExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from the returned length, and
    // a failure gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

sAppFolders MakeAppFolders(const EnvLookup& env, const std::string& executablePath)
{
    sAppFolders f;
    f.ProgramFolder = FindProgramFolder(executablePath);
    f.AppDataFolder = XdgDataHome(env) + "/" + kAppFolderName;
    f.TempFolder = SystemTempFolder(env) + "/" + kAppFolderName;
    f.MatrixFolder = f.AppDataFolder + "/zqx";
    f.RuntimeFolder = RuntimeFolder(env);
    f.SettingsFile = XdgConfigHome(env) + "/QRN/QRNViewGC.ini";
    return f;
}

std::string DefaultUserDataFolder(const EnvLookup& env)
{
    return DocumentsFolder(env) + "/" + kAppFolderName;
}

bool CreateFolderTree(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    if (IsFolder(path))
        return true;
    const std::string parent = ParentFolder(path);
    // Creates missing parents first, recursively; the parent != path test stops at "/" and ".",
    // whose parent is themselves.
    if (parent != path && !IsFolder(parent) && !CreateFolderTree(parent, mode))
        return false;
    // EEXIST is tolerated, so a folder made in the meantime counts, and the final IsFolder check
    // refuses a non-folder of that name.
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return false;
    return IsFolder(path);
}

std::string GetSiteFilePath(const std::string& appDataFolder, const std::string& name)
{
    std::string file(TrimWhiteSpace(name));
    // Each character of the set becomes '_' so the name stays one file inside the folder; " a/b "
    // gives "a_b.xml".
    for (char& c : file)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return appDataFolder + "/" + file + ".xml";
}

} // namespace qrn
