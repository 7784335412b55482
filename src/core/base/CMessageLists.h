#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/StringFormat.h"

namespace qrn {

// One entry of the device message log or of the pop-up list.
struct sMessageEntry {
    std::string device;
    std::int64_t time = 0; // seconds since 1970, taken when the entry was added
    std::string text;
    bool operator==(const sMessageEntry&) const = default;
};

// The device message log (the last 100 communication messages, a device's repeated message
// dropped) and the pop-up list (at most 4 queued, 3 kept when a new one comes). Filled from any
// thread; drained on the UI thread by the one-second timer.
class CMessageLists {
public:
    static constexpr std::size_t kMaxDeviceMessages = 100;
    static constexpr std::size_t kMaxKeptPopups = 3;

    void AddDeviceMessage(const std::string& device, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void AddDeviceMessageV(const std::string& device, const char* format, va_list args);
    void AddPopupMessage(const std::string& device, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void AddPopupMessageV(const std::string& device, const char* format, va_list args);

    std::vector<sMessageEntry> ReadDeviceMessages() const;
    std::size_t PendingPopupCount() const;

    // The timer step: calls `listChanged` when the device log changed since the last step, then
    // hands each queued pop-up (oldest first) to `showPopup`, outside the lock.
    void TimerStep(const std::function<void()>& listChanged,
                   const std::function<void(const sMessageEntry&)>& showPopup);

    // Empties both lists (at exit).
    void Clear();

    // Clock used for entry times; tests may replace it.
    std::function<std::int64_t()> now;

private:
    std::int64_t currentTime() const;

    mutable std::mutex m_logLock;
    std::deque<sMessageEntry> m_log;
    std::map<std::string, std::string> m_lastTextOfDevice;
    bool m_changed = false;

    mutable std::mutex m_popupLock;
    std::deque<sMessageEntry> m_popups;
};

} // namespace qrn
