#pragma once

#include "ui/shell/ShellTypes.h"

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// In the program a window's device handle is the address of the site's device object; it stays
// valid while the device is in the site's list (screens drop handles on the device-list change).
inline DeviceHandle handleOf(const qrn::CDevice* device)
{
    return reinterpret_cast<DeviceHandle>(device);
}

inline qrn::CDevice* deviceOf(DeviceHandle handle)
{
    return reinterpret_cast<qrn::CDevice*>(handle);
}

} // namespace qrn::ui
