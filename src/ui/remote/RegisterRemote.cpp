/*
 * Registers the remote-control screen's factory; each screen it builds gets the services, captured
 * by value, and the frame's current device.
 */
#include "ui/remote/RegisterRemote.h"

#include "ui/remote/CScreenRemoteControl.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

namespace qrn::ui {

void registerRemoteScreen(CShellContext& shell, const sRemoteServices& services)
{
    shell.setScreenFactory(kScreenRemoteControl, [services](CMainFrame& frame, QWidget* parent) -> CScreen* {
        auto* screen = new CScreenRemoteControl(services, parent);
        screen->setDevice(frame.currentDevice());
        return screen;
    });
}

} // namespace qrn::ui
