/*
 * Appends to and reads back a semicolon-separated history file in the app data folder; every call
 * resolves the file through Path(), which first moves a log found only in the user data folder
 * into place. AddLine writes the byte-order mark and header only into an empty file, then one
 * sanitised line per call. Read loads the whole file for ParseHistory, and Delete hands the file
 * to the trash.
 */
#include "core/app/CHistoryLog.h"

#include "core/app/FreedesktopTrash.h"
#include "core/base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace qrn {

namespace {

// UTF-8 byte-order mark; it shares the first line with the header, which ParseHistory skips.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Keeps a text from adding fields or lines: "a;b\nc" becomes "a_b c".
std::string fieldText(std::string text)
{
    std::replace(text.begin(), text.end(), ';', '_');
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

bool moveFile(const std::string& from, const std::string& to)
{
    // rename fails with EXDEV across file systems; only then is the file copied atomically and the
    // original unlinked, while any other rename error gives false without copying.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    std::string bytes;
    if (!readWholeFile(from, bytes) || !writeFileAtomically(to, bytes).empty())
        return false;
    return ::unlink(from.c_str()) == 0;
}

} // namespace

CHistoryLog::CHistoryLog(std::string appDataFolder, std::string userDataFolder)
    : m_appDataFolder(std::move(appDataFolder)), m_userDataFolder(std::move(userDataFolder))
{
}

std::string CHistoryLog::Path() const
{
    const std::string path = m_appDataFolder + "/" + kFileName;
    // Migrates only when the new file is absent; a failed move is ignored and the new path is
    // returned anyway, so AddLine then starts a fresh file there.
    if (!IsFile(path) && !m_userDataFolder.empty()) {
        const std::string old = m_userDataFolder + "/" + kFileName;
        if (IsFile(old))
            moveFile(old, path);
    }
    return path;
}

void CHistoryLog::AddLine(const std::string& device, const std::string& message) const
{
    using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
    FilePtr file(std::fopen(Path().c_str(), "ab"), &std::fclose);
    if (!file)
        return;
    // Seeking to the end makes ftell give the file size; zero means a new or empty file that needs
    // the mark and header.
    std::fseek(file.get(), 0, SEEK_END);
    std::string text;
    if (std::ftell(file.get()) == 0)
        text = std::string(kBom) + kHeader + "\n";
    // Both hooks are optional: without now the system clock is used, without operatorName the
    // operator field stays empty.
    std::time_t t = now ? now() : std::time(nullptr);
    std::tm local {};
    ::localtime_r(&t, &local);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
    text += std::string(time) + ";" + fieldText(device) + ";" + fieldText(operatorName ? operatorName() : std::string())
        + ";" + fieldText(message) + "\n";
    std::fwrite(text.data(), 1, text.size(), file.get());
}

std::vector<sHistoryEntry> CHistoryLog::Read() const
{
    std::string content;
    if (!readWholeFile(Path(), content))
        return {};
    return ParseHistory(content);
}

std::string CHistoryLog::Delete(const EnvLookup& env) const
{
    const std::string path = Path();
    if (!IsFile(path))
        return {};
    return MoveToTrash(path, env);
}

std::vector<sHistoryEntry> ParseHistory(std::string_view content, std::size_t* skipped)
{
    std::vector<sHistoryEntry> entries;
    std::size_t bad = 0;
    bool first = true;
    while (!content.empty()) {
        auto nl = content.find('\n');
        std::string_view line = content.substr(0, nl);
        // When no newline is left the rest of the content is consumed, so a final line without
        // "\n" is still parsed.
        content.remove_prefix(nl == std::string_view::npos ? content.size() : nl + 1);
        if (first) {
            first = false;
            continue;
        }
        // Strips the carriage return of CRLF files so the last field does not keep it.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> fields;
        // A line with n semicolons gives n+1 fields; "t;d;o;m" gives four.
        for (size_t start = 0;;) {
            auto semi = line.find(';', start);
            fields.push_back(line.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
            if (semi == std::string_view::npos)
                break;
            start = semi + 1;
        }
        if (fields.size() != 4) {
            // Blank lines are skipped without being counted.
            if (!line.empty())
                ++bad;
            continue;
        }
        entries.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3])});
    }
    if (skipped)
        *skipped = bad;
    return entries;
}

} // namespace qrn
