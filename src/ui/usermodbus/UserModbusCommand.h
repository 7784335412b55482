#pragma once

#include "ui/shell/ShellTypes.h"
#include "ui/usermodbus/UsrMblDeviceAccess.h"

#include <functional>

namespace qrn::ui {

class CShellContext;

// What the editor's menu command takes from the program: the current device's matrix and web
// server; the file dialogs have defaults.
struct sUserModbusServices {
    std::function<sUsrMblDeviceAccess(DeviceHandle)> deviceAccess;
    sUsrMblFileDialogs dialogs;
};

// Sets the command "Benutzerdefinierte Modbusliste bearbeiten" (menu "Tools"), open at every
// access level; the editor itself asks for level 2 before it writes to the device.
void registerUserModbusCommand(CShellContext& shell, sUserModbusServices services);

} // namespace qrn::ui
