/*
 * Moves a file into the per-user trash: it resolves the file's absolute path, makes sure the
 * files/ and info/ folders exist, reserves a free name by creating a .trashinfo file exclusively,
 * and then moves the file under that same name. The info file holds the percent-encoded absolute
 * path and the local deletion time. Whenever the move fails or the name is already taken in
 * files/, the reserved info file is unlinked again. Any error comes back as text, and success as
 * an empty text.
 */
#include "core/app/FreedesktopTrash.h"

#include "core/base/CMessageLists.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qrn {

namespace {

// Keeps bytes that std::isalnum accepts and the bytes "/-_.~" as they are, and writes every other
// byte as %XX in upper-case hex; "a b" becomes "a%20b".
std::string percentEncodePath(const std::string& path)
{
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c))
            out += static_cast<char>(c);
        else
            out += formatPrintf("%%%02X", c);
    }
    return out;
}

// Returns the text after the last slash, or the whole path when it has none; "/a/b.txt" gives
// "b.txt".
std::string baseName(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Truncates any existing target. Success means both streams opened and the output stream is still
// good after the flush.
bool copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out)
        return false;
    out << in.rdbuf();
    out.flush();
    return static_cast<bool>(out);
}

} // namespace

std::string MoveToTrash(const std::string& path, const EnvLookup& env, std::time_t now)
{
    // realpath both checks that the file exists and yields the absolute path the info file must
    // record.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return "cannot find " + path + ": " + std::strerror(errno);
    const std::string absolute = resolved;
    const std::string trash = XdgDataHome(env) + "/Trash";
    if (!CreateFolderTree(trash + "/files", 0700) || !CreateFolderTree(trash + "/info", 0700))
        return "cannot create the trash folder " + trash;

    std::tm local {};
    ::localtime_r(&now, &local);
    char date[32];
    // The deletion date is local time with no zone, in the form YYYY-MM-DDThh:mm:ss.
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string info = "[Trash Info]\nPath=" + percentEncodePath(absolute) + "\nDeletionDate=" + date + "\n";

    // The info file is created exclusively first: it reserves the name in the trash.
    const std::string base = baseName(absolute);
    // Candidate names are base, base.2, base.3 and so on up to base.9999. A name whose info file
    // already exists is skipped.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoPath = trash + "/info/" + name + ".trashinfo";
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return "cannot write " + infoPath + ": " + std::strerror(errno);
        }
        bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
        ::close(fd);
        const std::string target = trash + "/files/" + name;
        struct stat st {};
        // The move goes ahead only when lstat fails, meaning nothing is stored under this name in
        // files/, so no trashed file is overwritten. Otherwise the info file is dropped and the
        // next name is tried.
        if (written && ::lstat(target.c_str(), &st) != 0) {
            if (::rename(absolute.c_str(), target.c_str()) == 0)
                return {};
            // Another file system: copy, then remove the original only once the copy is whole.
            if (errno == EXDEV && copyFile(absolute, target) && ::unlink(absolute.c_str()) == 0)
                return {};
            std::string reason = "cannot move " + absolute + " to the trash: " + std::strerror(errno);
            ::unlink(infoPath.c_str());
            return reason;
        }
        ::unlink(infoPath.c_str());
        if (!written)
            return "cannot write " + infoPath;
    }
    return "no free name in the trash for " + base;
}

} // namespace qrn
