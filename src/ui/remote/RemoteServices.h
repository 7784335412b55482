#pragma once

#include "ui/devices/DeviceHandles.h"
#include "ui/shell/IDeviceList.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// What the remote-control screen takes from the program.
struct sRemoteServices {
    IDeviceList* devices = nullptr;
    std::function<qrn::CDevice*(DeviceHandle)> device = [](DeviceHandle h) { return deviceOf(h); };
    // Asks the user for the panel password; nothing when cancelled. Unset: the password dialog.
    std::function<std::optional<QString>(QWidget* parent)> askPassword;
};

} // namespace qrn::ui
