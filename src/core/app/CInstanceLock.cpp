/*
 * Holds one process-wide lock per name by opening a file in a given folder and taking a
 * non-blocking exclusive flock on it, keeping the descriptor in m_fd while held. LockFileName
 * turns an arbitrary name into one file name. Acquire creates the folder, opens that file and
 * locks it, and Release closes the descriptor, which drops the lock. Moves hand the descriptor
 * over and leave the source at -1, so only one object closes it.
 */
#include "core/app/CInstanceLock.h"

#include "core/app/AppFolders.h"
#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace qrn {

CInstanceLock::~CInstanceLock()
{
    Release();
}

CInstanceLock::CInstanceLock(CInstanceLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

CInstanceLock& CInstanceLock::operator=(CInstanceLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// Closing the descriptor frees the flock; resetting to -1 makes a second call, and the destructor
// after it, do nothing.
void CInstanceLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::string CInstanceLock::LockFileName(const std::string& name)
{
    std::string safe;
    // '%' is not in the kept set, so it becomes "%25": "a/b" gives "a%2Fb", while a literal
    // "a%2Fb" gives "a%252Fb", and the two never share a file.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ' ' || c >= 0x80)
            safe += static_cast<char>(c);
        else
            safe += formatPrintf("%%%02X", c);
    }
    // File names are limited to 255 bytes; a long name keeps its start and gets a digest of
    // the whole name, so that it still names one lock.
    constexpr size_t kMaxSafe = 180;
    // The kept part is 180 bytes plus "~" and 16 hex digits, 197 bytes before the prefix and
    // ".lock" are added.
    if (safe.size() > kMaxSafe) {
        std::uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : name)
            hash = (hash ^ c) * 1099511628211ull;
        safe = safe.substr(0, kMaxSafe) + formatPrintf("~%016llx", static_cast<unsigned long long>(hash));
    }
    return std::string(kPrefix) + safe + ".lock";
}

CInstanceLock::Result CInstanceLock::Acquire(const std::string& folder, const std::string& name, std::string* error)
{
    // A lock this object already held is dropped first, even when the new attempt then fails.
    Release();
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return Result::Failed;
    };
    if (!CreateFolderTree(folder, 0700))
        return fail("cannot create the folder " + folder + ": " + std::strerror(errno));
    const std::string path = folder + "/" + LockFileName(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // As with a named mutex whose access is denied: some other user's instance holds it.
        if (errno == EACCES)
            return Result::HeldElsewhere;
        return fail("cannot open " + path + ": " + std::strerror(errno));
    }
    // EINTR retries the call; EWOULDBLOCK means another process holds the lock; any other error
    // closes the file and is reported.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EINTR)
            continue;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::HeldElsewhere;
        return fail("cannot lock " + path + ": " + std::strerror(err));
    }
    m_fd = fd;
    return Result::Acquired;
}

std::string InstanceRunningMessage(const std::string& name, bool commandLineDevice)
{
    std::string text = LoadText(755);
    if (!name.empty())
        text += formatPrintf("\n(%s: %s)", LoadText(commandLineDevice ? 756 : 845).c_str(), name.c_str());
    return text;
}

} // namespace qrn
