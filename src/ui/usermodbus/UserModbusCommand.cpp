/*
 * Registers the menu command that opens the user Modbus list editor as a modal dialog on the
 * frame's current device, unless no device access function was given.
 */
#include "ui/usermodbus/UserModbusCommand.h"

#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/usermodbus/CEditUsrMbl.h"

namespace qrn::ui {

void registerUserModbusCommand(CShellContext& shell, sUserModbusServices services)
{
    if (!services.deviceAccess)
        return;
    shell.commands().setCommand(cmd::kUserModbusList, [&shell, services](CMainFrame& frame) {
        CEditUsrMbl editor(shell, services.deviceAccess(frame.currentDevice()), services.dialogs, &frame);
        editor.exec();
    });
}

} // namespace qrn::ui
