#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "core/comm/CWakeEvent.h"
#include "core/comm/ModbusSettings.h"

namespace qrn {

// What a transport shares with its master: where messages go, the master's reconnect request
// (set on a broken connection), the stop event that ends any wait at once, the time limits, and
// the event that new connection settings were applied, which ends a pending connect so that
// the next attempt uses them.
struct sTransportContext {
    std::function<void(const std::string&)> log;
    std::atomic<bool>* reconnect = nullptr;
    const CWakeEvent* stop = nullptr;
    const sModbusTimings* timings = nullptr;
    const CWakeEvent* newSettings = nullptr;
};

// The system's words for an error number.
std::string SystemErrorText(int error);

// Milliseconds left until `deadline`, never negative.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline);

} // namespace qrn
