#pragma once

#include "core/comm/CMbId.h"
#include "core/device/CDeviceStatusTable.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qrn {

class CDevice;

// Identification registers and the device type codes of register 16.
inline constexpr int kIdentBlockStart = 10;
inline constexpr int kIdentBlockCount = 10;
inline constexpr int kMatrixVersionRegister = 200;
inline constexpr int kByteOrderRegister = 2017;
inline constexpr int kTypeCodeOwnKind = 1002;

// Name shown for a type code of another device of the family ("UTK", "FCQ4000TS",
// "unknown QRN device").
std::string DeviceTypeName(int typeCode);

// Result of looking at the identification block (registers 10..19, wire bytes).
struct sIdentBlock {
    bool signature = false; // registers 12..14 read "Q", "R", "N"
    int typeCode = 0;       // register 16
    bool operator==(const sIdentBlock&) const = default;
};
sIdentBlock ReadIdentBlock(const std::uint8_t* wire20);

class CVariableMatrix;
// The question asked once when the first main window opens: text 300 and the names the
// screens looked up but the device's version lacks (empty when none are missing). Clears the
// collection.
std::string MissingValuesQuestion(CVariableMatrix& matrix);

// The device reader: finds out what is connected (identification) and then keeps the status
// table registered and sampled. A state machine stepped from the main thread (once a second); it
// never blocks, it registers blocks with the master and looks at them on later steps.
class sDeviceReader {
public:
    explicit sDeviceReader(CDevice& device);

    // State 0, then one step.
    int Start();
    // Runs the current state and returns the next one.
    int Step();
    int State() const { return m_state; }
    bool Ready() const { return m_ready; }
    bool Foreign() const { return m_foreign; }
    std::int64_t IdentificationTime() const { return m_identificationTime; }

    CDeviceStatusTable& Table() { return m_table; }
    const CDeviceStatusTable& Table() const { return m_table; }
    CMbId& Subscription() { return m_subscription; }

    // Clock in seconds; tests drive it.
    std::function<std::int64_t()> now;

    // Runs the measuring unit number check with the number the device reported.
    void CheckMesswerkNr(std::uint32_t reported);

private:
    bool blocksValid();
    bool identify();
    void dropBlocks();
    void registerTable();
    bool readSettingMacro(const char* macro, int& value);
    void readTextModeAndByteOrder(bool textMode, bool byteOrder);
    void afterSample();

    CDevice& m_device;
    int m_state = 0;
    CMbId m_subscription;
    bool m_foreign = false;
    bool m_ready = false;
    bool m_codingRegistered = false;
    std::int64_t m_identificationTime = 0;
    CDeviceStatusTable m_table;
};

} // namespace qrn
