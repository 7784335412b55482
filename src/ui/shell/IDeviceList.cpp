/*
 * Finds a device's list index by a linear scan over the derived class's count() and deviceAt().
 * kNoDevice is never found.
 */
#include "ui/shell/IDeviceList.h"

namespace qrn::ui {

int IDeviceList::indexOf(DeviceHandle device) const
{
    if (device == kNoDevice)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (deviceAt(i) == device)
            return i;
    return -1;
}

} // namespace qrn::ui
