#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "core/comm/CWakeEvent.h"
#include "core/comm/ModbusSettings.h"

namespace qrn {

// What a transport shares with its master: where messages go, the master's reconnect request
// (set on a broken connection, cleared by a successful open), the stop event that ends any
// wait at once, and the time limits.
struct sTransportContext {
    std::function<void(const std::string&)> log;
    std::atomic<bool>* reconnect = nullptr;
    const CWakeEvent* stop = nullptr;
    const sModbusTimings* timings = nullptr;
};

// The system's words for an error number.
std::string SystemErrorText(int error);

// Milliseconds left until `deadline`, never negative.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline);

} // namespace qrn
