#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qrn::sim {

// The two archives a device keeps, bounded as on a device: the event ring (what came and went)
// and the list of parameter changes (oldest dropped when full), and their binary forms as the
// device's web server hands them out (little endian; times in seconds since 1970; texts UTF-16
// in fixed fields, zero-terminated when shorter).
class SimArchives {
public:
    static constexpr int kEventCapacity = 100;
    static constexpr int kParameterCapacity = 100;

    // `text` is the whole message, state mark included ("+W Carrier gas 1 pressure low").
    void addEvent(std::int64_t time, const std::string& text);
    void addParameterChange(std::int64_t time, int reg, const std::string& oldValue, const std::string& newValue);

    std::vector<std::uint8_t> eventArchive() const;
    std::vector<std::uint8_t> parameterArchive() const;

    std::size_t eventCount() const { return m_eventsWritten < kEventCapacity ? m_eventsWritten : kEventCapacity; }
    std::size_t parameterCount() const { return m_parameters.size(); }

private:
    struct Event {
        std::int64_t time = 0;
        std::string text;
    };
    struct Change {
        std::int64_t time = 0;
        int reg = 0;
        std::string oldValue;
        std::string newValue;
    };
    // The ring as the device holds it: slot i, the next slot to write, and how many were written.
    std::vector<Event> m_slots = std::vector<Event>(kEventCapacity);
    std::size_t m_next = 0;
    std::size_t m_eventsWritten = 0;
    std::deque<Change> m_parameters;
};

} // namespace qrn::sim
