#include "ui/shell/UserDataFolderRule.h"

#include <filesystem>
#include <system_error>

namespace qrn::ui {

namespace {

std::string withoutTrailingSeparator(std::string path)
{
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

char separatorOf(const std::string& path)
{
    return path.find('\\') != std::string::npos && path.find('/') == std::string::npos ? '\\' : '/';
}

} // namespace

std::optional<std::string> applyUserDataFolder(const std::string& current, const std::string& folder,
                                               const std::string& unitNumber)
{
    if (folder.empty())
        return std::nullopt;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(folder);
    if (!fs::exists(path, ec))
        fs::create_directory(path, ec);
    if (!fs::is_directory(path, ec))
        return std::nullopt;
    if (folder == current)
        return withoutTrailingSeparator(current);
    std::string result = folder;
    if (!unitNumber.empty() && folder.find(unitNumber) == std::string::npos) {
        if (result.back() != '/' && result.back() != '\\')
            result += separatorOf(result);
        result += unitNumber;
        // The appended subfolder is where output goes from now on; made at once so that the
        // first recording or report does not fail on a missing folder.
        fs::create_directory(fs::path(result), ec);
    }
    return withoutTrailingSeparator(result);
}

} // namespace qrn::ui
