/*
 * Keeps a bounded, mutex-guarded history of log entries and hands each new entry to an optional
 * listener. Add copies the listener under the lock and calls it afterwards, so the listener may
 * call Entries without deadlock.
 */
#include "core/remote/CVncLog.h"


namespace qrn {

void CVncLog::Add(std::string text, int level)
{
    std::function<void(const sLogEntry&)> listener;
    sLogEntry entry{std::move(text), level};
    {
        std::lock_guard lock(m_lock);
        m_entries.push_back(entry);
        // Dropping the oldest entry keeps at most kMaxEntries: the twelfth Add removes the first.
        if (m_entries.size() > kMaxEntries)
            m_entries.pop_front();
        listener = m_listener;
    }
    // Outside the lock: the listener may read the log.
    if (listener)
        listener(entry);
}

std::vector<sLogEntry> CVncLog::Entries() const
{
    std::lock_guard lock(m_lock);
    return {m_entries.begin(), m_entries.end()};
}

void CVncLog::SetListener(std::function<void(const sLogEntry&)> listener)
{
    std::lock_guard lock(m_lock);
    m_listener = std::move(listener);
}

} // namespace qrn
