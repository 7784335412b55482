#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qrn {

struct sLogEntry {
    enum ELevel : int { kError = 0, kNotice = 1, kTrace = 2 };
    std::string text;
    int level = kNotice;
    bool operator==(const sLogEntry&) const = default;
};

// The client's recent messages (the newest 11), written by the receive thread and read by the
// user-interface thread. Each new entry is announced to the listener on the writing thread.
class CVncLog {
public:
    static constexpr std::size_t kMaxEntries = 11;

    void Add(std::string text, int level);
    std::vector<sLogEntry> Entries() const;
    void SetListener(std::function<void(const sLogEntry&)> listener);

private:
    mutable std::mutex m_lock;
    std::deque<sLogEntry> m_entries;
    std::function<void(const sLogEntry&)> m_listener;
};

} // namespace qrn
