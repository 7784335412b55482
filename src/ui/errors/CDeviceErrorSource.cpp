/*
 * Returns a device's active error numbers. The device's error monitor is created on the first
 * request and is evaluated again on every call.
 */
#include "ui/errors/CDeviceErrorSource.h"

#include "ui/devices/DeviceHandles.h"

namespace qrn::ui {

std::vector<int> CDeviceErrorSource::activeErrors(DeviceHandle device)
{
    qrn::CDevice* d = deviceOf(device);
    if (!d)
        return {};
    auto& monitor = m_monitors[device];
    if (!monitor)
        monitor = std::make_unique<qrn::CDeviceErrorMonitor>(*d, m_table);
    monitor->Evaluate();
    return monitor->ActiveErrors();
}

} // namespace qrn::ui
