/*
 * Implements the atomic whole-file write and the whole-file read declared beside it.
 * writeFileAtomically creates a unique temporary file next to the target, sets its mode, writes
 * all bytes, syncs and closes it, then renames it over the target. Every failure after the
 * temporary file exists removes that file and returns a text naming the step, the path and the
 * errno message.
 */
#include "core/base/AtomicFile.h"

#include "core/base/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qrn {

namespace {

// Must be called right after the failing call, before anything else can change errno.
std::string errnoText(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}


} // namespace

std::string writeFileAtomically(const std::string& path, std::string_view bytes,
                                const AtomicWriteOptions& options)
{
    std::string tmpl = path + ".tmpXXXXXX";
    // mkstemp replaces the six X characters in place, so tmpl holds the real name afterwards;
    // creating it beside the target keeps the final rename inside one file system.
    UniqueFd fd(::mkstemp(tmpl.data()));
    if (fd.get() < 0)
        return errnoText("cannot create", tmpl);
    const std::string tmpPath = tmpl;
    // The reason is formatted before unlink runs, because unlink may overwrite errno.
    auto fail = [&](const char* what) {
        std::string reason = errnoText(what, tmpPath);
        ::unlink(tmpPath.c_str());
        return reason;
    };
    // Keep the mode of an existing target; a new file gets the requested mode.
    struct stat st {};
    mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : options.mode;
    if (::fchmod(fd.get(), mode) != 0)
        return fail("cannot set mode of");
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was written and
        // retries when interrupted by a signal (EINTR).
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return fail("cannot flush");
    // release hands the descriptor over, so UniqueFd does not close it a second time after this
    // explicit close.
    if (::close(fd.release()) != 0)
        return fail("cannot close");
    if (::rename(tmpPath.c_str(), path.c_str()) != 0)
        return fail("cannot rename");
    return {};
}

bool readWholeFile(const std::string& path, std::string& out)
{
    // A file that cannot be opened leaves out empty.
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

} // namespace qrn
