#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/comm/ModbusFrame.h"

namespace qrn {

// Outcomes of a queued write as handed to a notification target.
inline constexpr int kMbWriteOk = 0;
inline constexpr int kMbWriteFailed = 1;
inline constexpr int kMbWriteRefused = 2; // the device answered with exception code 3

// The register bytes of one write, shared (reference counted through std::shared_ptr) between
// the caller and the queue entry. `error` and `done` are set when the write completes.
struct sMbWriteData {
    std::array<std::uint8_t, modbus::kRegisterDataSize> data{};
    std::atomic<int> error{0};   // 0 success, 1 failure (a refusal with exception 3 included)
    std::atomic<bool> done{false};
};

// Receives the outcome of a queued write (kMbWriteOk, kMbWriteFailed, kMbWriteRefused) and the
// caller's tag. Called on the master's worker thread: an implementation hands it on to its own
// thread (the UI posts an event) and returns at once.
class IMbWriteResultTarget {
public:
    virtual ~IMbWriteResultTarget() = default;
    virtual void OnMbWriteResult(int outcome, int tag) = 0;
};

// One queued write (`CModbusMaster::sMbQueue`).
struct sMbQueue {
    int kind = 0; // 0 = write multiple registers, the only kind queued
    int start = 0;
    int count = 0;
    std::shared_ptr<sMbWriteData> data;
    // Without a target (`hasTarget` false) an exception 3 also goes to the pop-up list. A target
    // that has gone away by the time the write completes is simply not told.
    std::weak_ptr<IMbWriteResultTarget> target;
    bool hasTarget = false;
    int tag = 0;
};

} // namespace qrn
