/*
 * Checks whether a report file can be written and picks the logo of the PDF protocol, both by
 * looking at the file system without changing it.
 */
#include "core/reports/ReportFiles.h"

#include "core/params/DeviceFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace qrn {

std::string CheckReportWritable(const std::string& path)
{
    const std::string parent = FolderOfPath(path);
    // A path without a folder is checked in the current folder.
    const std::string folder = parent.empty() ? std::string(".") : parent;
    // The report is written beside the target and renamed over it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return folder + ": " + std::strerror(errno);
    std::error_code ec;
    // A folder standing at the path cannot be replaced by the file.
    if (std::filesystem::is_directory(path, ec))
        return path + ": " + std::strerror(EISDIR);
    if (std::filesystem::exists(path, ec)) {
        // Opened without O_TRUNC or O_CREAT and closed at once, so an existing report keeps its
        // content.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return {};
}

std::string ProtocolLogoPath(const std::string& sitePicture, const std::string& defaultLogo)
{
    if (sitePicture.empty())
        return defaultLogo;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sitePicture, ec))
        return {};
    // Searching for slashes too keeps a dot in a folder name from counting: "dir.x/logo" has no
    // extension and gives no logo.
    const auto dot = sitePicture.find_last_of("./\\");
    if (dot == std::string::npos || sitePicture[dot] != '.')
        return {};
    std::string extension = sitePicture.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Case is ignored, so ".JPG" is accepted, while ".jpeg" is not.
    return extension == "jpg" ? sitePicture : std::string();
}

} // namespace qrn
