/*
 * Implements the two message lists, each guarded by its own mutex, so neither producers on any
 * thread nor the UI timer ever hold both at once. Device messages are formatted and flattened to
 * one line. One equal to the previous text of the same device is dropped; any other is appended
 * with a time. Pop-ups are queued without filtering. TimerStep reads the changed flag under the
 * log lock and pops pop-ups one at a time, so its callbacks run with no lock held.
 */
#include "core/base/CMessageLists.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace qrn {

std::int64_t CMessageLists::currentTime() const
{
    // The injected clock wins when set; otherwise wall-clock seconds from time().
    return now ? now() : static_cast<std::int64_t>(std::time(nullptr));
}

void CMessageLists::AddDeviceMessage(const std::string& device, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddDeviceMessageV(device, format, args);
    va_end(args);
}

void CMessageLists::AddDeviceMessageV(const std::string& device, const char* format, va_list args)
{
    std::string text = formatPrintf(format, args);
    // Line breaks become blanks so each entry shows as one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::lock_guard lock(m_logLock);
    // Trimming happens before the addition, so the log briefly holds 101 entries.
    while (m_log.size() > kMaxDeviceMessages) {
        m_log.pop_front();
        m_changed = true;
    }
    // The comparison is with the last text this device logged, even if other devices logged in
    // between; a repeat adds nothing and leaves m_changed as the trimming set it.
    auto last = m_lastTextOfDevice.find(device);
    if (last != m_lastTextOfDevice.end() && last->second == text)
        return;
    m_lastTextOfDevice[device] = text;
    m_log.push_back({device, currentTime(), std::move(text)});
    m_changed = true;
}

void CMessageLists::AddPopupMessage(const std::string& device, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddPopupMessageV(device, format, args);
    va_end(args);
}

void CMessageLists::AddPopupMessageV(const std::string& device, const char* format, va_list args)
{
    std::string text = formatPrintf(format, args);
    std::lock_guard lock(m_popupLock);
    // Trimming to three before the push leaves at most four queued; older pop-ups are dropped
    // unseen.
    while (m_popups.size() > kMaxKeptPopups)
        m_popups.pop_front();
    m_popups.push_back({device, currentTime(), std::move(text)});
}

std::vector<sMessageEntry> CMessageLists::ReadDeviceMessages() const
{
    std::lock_guard lock(m_logLock);
    // A copy, so the caller can read it while other threads keep adding.
    return {m_log.begin(), m_log.end()};
}

std::size_t CMessageLists::PendingPopupCount() const
{
    std::lock_guard lock(m_popupLock);
    return m_popups.size();
}

void CMessageLists::TimerStep(const std::function<void()>& listChanged,
                              const std::function<void(const sMessageEntry&)>& showPopup)
{
    bool changed = false;
    {
        std::lock_guard lock(m_logLock);
        changed = m_changed;
        m_changed = false;
    }
    if (changed && listChanged)
        listChanged();
    while (true) {
        sMessageEntry entry;
        {
            std::lock_guard lock(m_popupLock);
            if (m_popups.empty())
                break;
            // The entry is moved out and the lock released before showPopup, so a callback that
            // adds a pop-up does not deadlock, and that pop-up is shown in the same step.
            entry = std::move(m_popups.front());
            m_popups.pop_front();
        }
        if (showPopup)
            showPopup(entry);
    }
}

void CMessageLists::Clear()
{
    {
        std::lock_guard lock(m_logLock);
        m_log.clear();
        // m_lastTextOfDevice is kept, so after Clear a device's repeat of its last text is still
        // dropped.
        m_changed = false;
    }
    std::lock_guard lock(m_popupLock);
    m_popups.clear();
}

} // namespace qrn
