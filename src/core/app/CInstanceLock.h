#pragma once

#include <string>

namespace qrn {

// One program instance per site (or command-line device): an exclusive lock (flock) on a file
// named after the site in the per-user runtime folder. The lock goes with the process, so a
// crashed instance never blocks the next start.
class CInstanceLock {
public:
    static constexpr const char* kPrefix = "QRNViewGC-{8836a6f6-7665-4f2e-807a-e48394d500b3}_";

    enum class Result { Acquired, HeldElsewhere, Failed };

    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(CInstanceLock&& other) noexcept;
    CInstanceLock& operator=(CInstanceLock&& other) noexcept;
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Releases any lock held, then tries to take the one of `name` in `folder`. On Failed,
    // `error` says why.
    Result Acquire(const std::string& folder, const std::string& name, std::string* error = nullptr);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // The lock file's name: the prefix and the name with every byte that is not safe in a file
    // name written as %XX, so that different names never share a file.
    static std::string LockFileName(const std::string& name);

private:
    int m_fd = -1;
};

// Text 755 ("<APP_NAME> läuft schon") and, for a non-empty name, "\n(GC: name)" in
// command-line-device mode or "\n(Anlage: name)" in site mode.
std::string InstanceRunningMessage(const std::string& name, bool commandLineDevice);

} // namespace qrn
