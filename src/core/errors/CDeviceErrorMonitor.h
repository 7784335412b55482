#pragma once

#include "core/comm/CMbId.h"
#include "core/errors/CErrorTable.h"

#include <string>
#include <vector>

namespace qrn {

class CDevice;
class CVariableMatrix;
struct CDeviceValue;
struct CDeviceWerte;
struct sMatrixDevice;

// Number of consecutive "ErrorTab_0", "ErrorTab_1", ... that the device's matrix version has,
// at most `limit` (96 for the global table).
int CountErrorRegisters(const CVariableMatrix& matrix, const sMatrixDevice& device,
                        int limit = CErrorTable::kGlobalSize / 16);

// Loads "gcfeh.csv" of the program folder into the global table.
sErrorTableLoad LoadGlobalErrorTable(CErrorTable& table, const std::string& programFolder);

// Watches the error registers of one device through its own subscription to the device's register
// cache and answers which errors are active now. Lives on the main thread.
class CDeviceErrorMonitor {
public:
    CDeviceErrorMonitor(CDevice& device, const CErrorTable& table);
    ~CDeviceErrorMonitor();
    CDeviceErrorMonitor(const CDeviceErrorMonitor&) = delete;
    CDeviceErrorMonitor& operator=(const CDeviceErrorMonitor&) = delete;

    // Reads the registers from the cache and evaluates them. The registers follow the device's
    // matrix version: a changed version registers the new set first. A register that has no
    // valid data counts as no data at all, so the list shows the communication error.
    void Evaluate();
    // The active and defined errors of the last evaluation in ascending order; 9999 alone when
    // the device gave no data.
    std::vector<int> ActiveErrors() const { return m_active.All(m_table); }

    int RegisterCount() const { return static_cast<int>(m_registers.size()); }
    CDevice& Device() const { return m_device; }

private:
    void subscribe();

    CDevice& m_device;
    const CErrorTable& m_table;
    CMbId m_subscriber;
    const CDeviceWerte* m_subscribedVersion = nullptr;
    bool m_subscribed = false;
    std::vector<const CDeviceValue*> m_registers;
    CActiveErrors m_active;
};

} // namespace qrn
