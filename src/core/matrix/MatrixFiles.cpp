/*
 * Names, finds and inspects matrix files of one edition in a folder. A matrix file name is "GC_",
 * a version number and an edition letter, followed by ".zqx", and it can be composed from a number
 * or parsed back into one. A folder scan keeps one file per version. The resulting list feeds the
 * newest-modification-time query and the CRC over the version numbers. Filesystem errors never
 * throw: they end a scan early, skip a file or count as time 0.
 */
#include "core/matrix/MatrixFiles.h"

#include "core/matrix/CBitValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <zlib.h>

namespace fs = std::filesystem;

namespace qrn {

// "%3.3d" pads to at least three digits: version 7, edition 's' gives "GC_007s.zqx", and 1234
// gives "GC_1234s.zqx".
std::string matrixFileName(int versionNumber, char edition)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "GC_%3.3d%c%s", versionNumber, edition, ".zqx");
    return buffer;
}

bool parseMatrixFileName(const std::string& name, char edition, int& versionNumber)
{
    int number = 0;
    char letter = 0;
    int consumed = 0;
    // %d takes the longest digit run, so `letter` is the first character after it; %n stores how
    // many characters were consumed and is not counted in the return value of 2.
    if (std::sscanf(name.c_str(), "GC_%d%c%n", &number, &letter, &consumed) != 2)
        return false;
    // The rest of the name must be exactly ".zqx": "GC_012s.zqx.bak" and "GC_012s.zq" are
    // rejected.
    if (name.compare(static_cast<std::size_t>(consumed), std::string::npos, ".zqx") != 0)
        return false;
    if (letter != edition)
        return false;
    versionNumber = number;
    return true;
}

std::vector<sMatrixFile> findMatrixFiles(const std::string& folder, char edition)
{
    // Two names can scan to the same number ("GC_12s.zqx", "GC_012s.zqx"); one version
    // each, preferring the name the program writes itself.
    std::map<int, std::string> byNumber;
    std::error_code ec;
    // A missing or unreadable folder ends the loop at once and yields an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = it->path().filename().string();
        int number = 0;
        if (!parseMatrixFileName(name, edition, number))
            continue;
        auto found = byNumber.find(number);
        // The canonical name always wins; among non-canonical names the lexicographically smallest
        // wins. Example: "GC_12s.zqx" and then "GC_012s.zqx" keeps the second, and the reverse
        // order keeps "GC_012s.zqx" as well.
        if (found == byNumber.end() || name == matrixFileName(number, edition)
            || (found->second != matrixFileName(number, edition) && name < found->second))
            byNumber[number] = name;
    }
    // The map is ordered, so the list is ascending by version number.
    std::vector<sMatrixFile> files;
    for (auto& [number, name] : byNumber)
        files.push_back({number, name});
    return files;
}

void copyMissingFiles(const std::string& from, const std::string& to, const std::string& suffix)
{
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = it->path().filename().string();
        if (name.size() < suffix.size()
            || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        fs::path target = fs::path(to) / name;
        std::error_code copyError;
        // Files already present in `to` are left untouched, and copy errors are ignored, so a
        // failed copy leaves the file missing without any report.
        if (!fs::exists(target, copyError))
            fs::copy_file(it->path(), target, fs::copy_options::skip_existing, copyError);
    }
}

namespace {
// Seconds since the Unix epoch of the last write, or 0 when the time cannot be read.
std::int64_t modificationTime(const fs::path& path)
{
    std::error_code ec;
    auto time = fs::last_write_time(path, ec);
    if (ec)
        return 0;
    auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}
} // namespace

std::int64_t newestMatrixFileTime(const std::string& folder, const std::vector<sMatrixFile>& files)
{
    std::int64_t newest = 0;
    for (const sMatrixFile& file : files) {
        fs::path path = fs::path(folder) / file.fileName;
        newest = std::max(newest, modificationTime(path));
        std::string companion = path.string();
        // The last four characters are the ".zqx" that parsing guaranteed: "GC_007s.zqx" becomes
        // "GC_007s_ru.zqx".
        companion.replace(companion.size() - 4, 4, "_ru.zqx");
        std::error_code ec;
        if (fs::exists(companion, ec))
            newest = std::max(newest, modificationTime(companion));
    }
    // Each name in CBitValues::kFileNames counts only if it exists in the folder. The result is 0
    // when nothing could be read.
    for (const char* name : CBitValues::kFileNames) {
        fs::path path = fs::path(folder) / name;
        std::error_code ec;
        if (fs::exists(path, ec))
            newest = std::max(newest, modificationTime(path));
    }
    return newest;
}

// The order of the list matters. Version 7 contributes the bytes 07 00 00 00, and an empty list
// gives the zlib start value 0.
std::uint32_t versionListCheck(const std::vector<sMatrixFile>& files)
{
    std::string bytes;
    for (const sMatrixFile& file : files) {
        auto v = static_cast<std::uint32_t>(file.versionNumber);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    uLong crc = ::crc32(0L, Z_NULL, 0);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<std::uint32_t>(crc);
}

} // namespace qrn
