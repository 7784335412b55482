/*
 * Derives per-device file names from a device name. DeviceFileStem turns the name into one usable
 * path component, and the path builders put it under a folder with a fixed suffix. Protocol names
 * add a date and a counter, chosen through the caller's existence test.
 */
#include "core/params/DeviceFiles.h"

#include <cstring>

namespace qrn {

std::string DeviceFileStem(const std::string& deviceName)
{
    std::string stem;
    for (char c : deviceName) {
        const unsigned char u = static_cast<unsigned char>(c);
        stem += (u < 0x20 || u == 0x7F || std::strchr("\\/:*?\"<>|", c)) ? '_' : c;
    }
    // After the replacement a name can still be empty, "." or "..". Each becomes one more
    // underscore than it has characters: "" gives "_", "." gives "__" and ".." gives "___".
    if (stem.empty() || stem == "." || stem == "..")
        stem = std::string(stem.size() + 1, '_');
    return stem;
}

std::string ConfigurationFilePath(const std::string& appDataFolder, const std::string& deviceName)
{
    return appDataFolder + "/" + DeviceFileStem(deviceName) + ".par.cfg";
}

std::string ReferenceFilePath(const std::string& appDataFolder, const std::string& deviceName)
{
    return appDataFolder + "/" + DeviceFileStem(deviceName) + ".ref.csv";
}

std::string DefaultProtocolFileName(const std::string& folder, const std::string& prefix,
                                    const std::string& deviceName, const std::string& extension, std::time_t when,
                                    const std::function<bool(const std::string&)>& exists)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&when, &tm);
    // Day 5, tm_mon 11 and tm_year 119 give "5Dec19". A year such as 2005 (tm_year 105) gives "05"
    // through the added zero.
    const std::string date = std::to_string(tm.tm_mday) + kMonths[tm.tm_mon % 12]
        + (tm.tm_year % 100 < 10 ? "0" : "") + std::to_string(tm.tm_year % 100);
    // An extension without a dot gets one, so "pdf" gives ".pdf"; an empty extension adds nothing.
    const std::string ext = extension.empty() || extension[0] == '.' ? extension : "." + extension;
    const std::string base = folder + "/" + prefix + DeviceFileStem(deviceName) + "_" + date;
    std::string path = base + ext;
    // Without an `exists` callback the first name is taken unchecked; otherwise "_1", "_2", ...
    // are tried in turn.
    for (int n = 1; exists && exists(path); ++n)
        path = base + "_" + std::to_string(n) + ext;
    return path;
}

std::string FolderOfPath(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace qrn
