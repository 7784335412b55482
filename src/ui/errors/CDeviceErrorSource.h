#pragma once

#include "core/errors/CDeviceErrorMonitor.h"
#include "ui/shell/ShellTypes.h"

#include <map>
#include <memory>
#include <vector>

namespace qrn::ui {

// The active errors of the site's devices for the error screen: one error monitor per device,
// made when the device is first asked for, dropped when the device list changes.
class CDeviceErrorSource {
public:
    explicit CDeviceErrorSource(const qrn::CErrorTable& table) : m_table(table) {}

    const qrn::CErrorTable& table() const { return m_table; }
    // Active errors now, ascending; 9999 alone when the device gives no data.
    std::vector<int> activeErrors(DeviceHandle device);
    void forget(DeviceHandle device) { m_monitors.erase(device); }
    void forgetAll() { m_monitors.clear(); }

private:
    const qrn::CErrorTable& m_table;
    std::map<DeviceHandle, std::unique_ptr<qrn::CDeviceErrorMonitor>> m_monitors;
};

} // namespace qrn::ui
