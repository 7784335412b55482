#pragma once

#include "core/device/CSampleRing.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace qrn {

class CDevice;
class CMbId;
struct CDeviceValue;

// One of the 176 values the overview screens need all the time.
struct sStatusSlot {
    int index = 0;
    const CDeviceValue* descriptor = nullptr; // none when the device's version lacks the macro
    CDevice* device = nullptr;
    std::string macro;
    bool inactive = false;
    bool hasHistory = false;
    bool registered = false;
    std::unique_ptr<CSampleRing> history; // one-second samples; only for numeric entries of the version
    std::string textValue;                // Text entries
    std::string unit;
    std::string fileUnit;
};

// A recorded raw data file standing in for the device (newest value of an entry by age).
using StatusReplaySource = std::function<double(int index, int age)>;

// The device status table: 176 fixed entries, numeric ones with a ring of 14400 samples (four
// hours at one per second, each in the narrowest type that holds the entry's values), sampled
// once per second by the device reader, and the active error flags computed from the error
// registers. Main thread only.
class CDeviceStatusTable {
public:
    static constexpr int kEntryCount = 176;
    static constexpr int kHistorySize = 14400;
    static constexpr double kNoValue = CSampleRing::kNoValue;
    static constexpr int kErrorFlagCount = 1536;
    static constexpr int kFirstErrorEntry = 65; // "ErrorTab_0"
    static constexpr int kErrorEntryCount = 48; // "ErrorTab_0" .. "ErrorTab_47"
    static constexpr int kStatusEntry = 3;      // "GC5820Status"
    static constexpr int kGasAnalyzerNoEntry = 121;
    // Behind the clock by more than this, missed seconds are not made up.
    static constexpr std::int64_t kMaxCatchUpSeconds = 10;

    explicit CDeviceStatusTable(CDevice& device) : m_device(device) {}

    // The fixed macro of an entry.
    static const std::string& MacroOf(int index);

    // Looks up every entry's descriptor; creates each numeric entry's ring once (later set-ups
    // keep it, so the history continues across reconnections) and frees the ring of an entry
    // the device's version no longer has.
    void SetUp(int historySize = kHistorySize);
    // Registers every entry that has a descriptor with the subscription.
    void Register(CMbId& subscription);
    void ClearRegistered();
    // Takes the samples due at `now` (seconds): none when not later than the last one, at most
    // one after a pause of more than 10 s. `afterSample` runs after each sample.
    int Sample(std::int64_t now, const std::function<void()>& afterSample = {});

    // Sample `age` seconds before the newest; kNoValue when there is none.
    double Value(int index, int age) const;
    std::string ValueText(int index, int age) const;
    // The newest out.size() samples of an entry, oldest first, as Value() gives them one by one.
    void CopyHistory(int index, std::span<double> out) const;
    const sStatusSlot& Slot(int index) const { return m_slots[static_cast<std::size_t>(index)]; }
    sStatusSlot& Slot(int index) { return m_slots[static_cast<std::size_t>(index)]; }

    void RecomputeActiveErrors();
    bool ErrorActive(int number) const { return number >= 0 && number < kErrorFlagCount && m_errors[static_cast<std::size_t>(number)]; }
    // First active error at or after `position` (−1 when none).
    int NextActiveError(int position) const;
    bool NoData() const { return m_noData; }

    int SamplesTaken() const { return m_samplesTaken; }
    std::int64_t LastSampleTime() const { return m_lastSampleTime; }
    void SetReplaySource(StatusReplaySource source) { m_replay = std::move(source); }
    // Bytes held by the rings.
    std::size_t HistoryBytes() const;

private:
    void takeOneSample();
    double newest(int index) const;

    CDevice& m_device;
    std::array<sStatusSlot, kEntryCount> m_slots;
    int m_samplesTaken = 0;
    std::int64_t m_lastSampleTime = 0;
    std::bitset<kErrorFlagCount> m_errors;
    bool m_noData = false;
    StatusReplaySource m_replay;
};

} // namespace qrn
