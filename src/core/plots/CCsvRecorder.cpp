/*
 * Records a list's values as CSV lines in the file's code page, one line per interval. Start opens
 * and truncates the file and writes three header lines. Each later Tick counts one call and writes
 * a time-stamped line whenever the count reaches a multiple of the interval. A write failure or a
 * change of the list's columns ends the recording through Stop, and the returned text says why; an
 * empty text means success. The helper functions propose a dated file name, check a typed path and
 * parse the interval.
 */
#include "core/plots/CCsvRecorder.h"

#include "core/base/CMessageLists.h"
#include "core/base/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrn {

namespace {

constexpr const char* kUnsafe = "\\/:*?\"<>|";
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string DefaultRecordingFileName(const std::string& folder, const std::string& listName, const std::tm& date,
                                     const std::function<bool(const std::string&)>& fileExists)
{
    std::string name = listName;
    // strchr also matches the terminating zero of kUnsafe, so without the explicit test a zero
    // byte would count as unsafe.
    for (char& c : name)
        if (std::strchr(kUnsafe, c) && c != '\0')
            c = '_';
    const int month = (date.tm_mon >= 0 && date.tm_mon < 12) ? date.tm_mon : 0;
    // tm_mday 5, tm_mon 11 and tm_year 119 give "5Dec19", so the first choice is
    // "<folder>/<list>_5Dec19.csv". A month outside 0 to 11 falls back to January.
    const std::string day = formatPrintf("%d%s%02d", date.tm_mday, kMonths[month], date.tm_year % 100);
    std::string path = formatPrintf("%s/%s_%s.csv", folder.c_str(), name.c_str(), day.c_str());
    for (int n = 1; fileExists && fileExists(path); ++n)
        path = formatPrintf("%s/%s_%s_%d.csv", folder.c_str(), name.c_str(), day.c_str(), n);
    return path;
}

sRecordingPathCheck CheckRecordingPath(const std::string& typed, const std::string& userDataFolder)
{
    std::string path = typed;
    if (path.find_first_of("\\/") == std::string::npos)
        path = userDataFolder + "/" + path;
    const size_t slash = path.find_last_of('/');
    // A file directly under the root has its slash at index 0, so its folder is "/".
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string file = path.substr(slash + 1);
    if (file.empty() || file.find_first_of(kUnsafe) != std::string::npos || !isFolder(folder))
        return {};
    return {true, path};
}

std::optional<int> ParseRecordingInterval(const std::string& typed)
{
    int value = 0;
    // sscanf reads leading digits only, so "5s" gives 5. Zero, negative values and text with no
    // number are rejected.
    if (std::sscanf(typed.c_str(), "%d", &value) != 1 || value < 1)
        return std::nullopt;
    return value;
}

CCsvRecorder::~CCsvRecorder()
{
    Stop();
}

std::string CCsvRecorder::Start(const std::string& path, int intervalSeconds, char separator,
                                const std::vector<sRecordedColumn>& columns, const std::string& codePage)
{
    Stop();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return formatPrintf("kann %s nicht öffnen", path.c_str());
    m_path = path;
    m_codePage = codePage.empty() ? "CP1252" : codePage;
    // An interval below 1 becomes 1. The columns are copied so Tick can compare the list against
    // them.
    m_interval = intervalSeconds < 1 ? 1 : intervalSeconds;
    m_separator = separator;
    m_columns = columns;
    m_ticks = 0;
    std::string devices, texts, units;
    // Each header field is preceded by the separator, which leaves the first column for the time;
    // the second line names that column "Zeit".
    for (const auto& c : columns) {
        devices += separator + c.device;
        texts += separator + c.text;
        units += separator + c.unit;
    }
    if (!writeLine(devices) || !writeLine("Zeit" + texts) || !writeLine(units)) {
        const std::string reason = std::strerror(errno);
        Stop();
        return formatPrintf("Schreibfehler in %s: %s", path.c_str(), reason.c_str());
    }
    return {};
}

std::string CCsvRecorder::Tick(std::time_t now, const std::vector<sRecordedColumn>& columns,
                               const std::vector<std::string>& valueTexts)
{
    if (!Recording())
        return {};
    ++m_ticks;
    // With interval 5, the 5th, 10th, 15th, ... calls write a line; the other calls only count.
    if (m_ticks % m_interval == 0) {
        if (columns != m_columns) {
            const std::string path = m_path;
            Stop();
            return formatPrintf("Die Zeilen der Liste haben sich geändert.\nDie Aufzeichnung in %s wurde beendet.",
                                path.c_str());
        }
        std::tm local {};
        ::localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::string line = stamp;
        for (size_t i = 0; i < columns.size(); ++i)
            line += m_separator + (i < valueTexts.size() ? valueTexts[i] : std::string());
        if (!writeLine(line)) {
            const std::string reason = std::strerror(errno);
            const std::string path = m_path;
            Stop();
            return formatPrintf("Schreibfehler in %s: %s\nDie Aufzeichnung wurde beendet.", path.c_str(), reason.c_str());
        }
    }
    // Every 20th call pushes the data to the disk, whatever the interval. EINVAL, which is
    // reported for files that cannot be synchronised, does not count as a failure.
    if (m_ticks % 20 == 0 && ::fdatasync(m_fd) != 0 && errno != EINVAL) {
        const std::string reason = std::strerror(errno);
        const std::string path = m_path;
        Stop();
        return formatPrintf("Schreibfehler in %s: %s\nDie Aufzeichnung wurde beendet.", path.c_str(), reason.c_str());
    }
    return {};
}

bool CCsvRecorder::writeLine(std::string line)
{
    line += "\r\n";
    const std::string target = m_codePage + "//TRANSLIT";
    // The line is converted from UTF-8 to the code page, with characters the code page lacks
    // transliterated. If the conversion fails, the UTF-8 bytes are written unchanged.
    std::string bytes = convertText(line, "UTF-8", target.c_str()).value_or(line);
    const char* p = bytes.data();
    size_t left = bytes.size();
    // A full disk or a file size limit can take part of a line: it is cut off again, so the file
    // ends with whole lines however the recording ends.
    const off_t lineStart = ::lseek(m_fd, 0, SEEK_CUR);
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no byte is reported as EIO, so the caller's strerror still has a
            // reason to show.
            if (n == 0)
                errno = EIO;
            const int error = errno;
            if (lineStart >= 0 && ::ftruncate(m_fd, lineStart) == 0)
                ::lseek(m_fd, lineStart, SEEK_SET);
            errno = error;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void CCsvRecorder::Stop()
{
    if (m_fd >= 0) {
        ::fdatasync(m_fd);
        ::close(m_fd);
        // A closed recorder has m_fd set to -1, so a second Stop or the destructor does nothing.
        m_fd = -1;
    }
}

} // namespace qrn
