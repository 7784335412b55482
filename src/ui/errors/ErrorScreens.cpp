/*
 * Registers the factory that builds error screens in the shell. It needs the global error table;
 * the error source is made once, stored back into the services and shared by every screen the
 * factory creates.
 */
#include "ui/errors/ErrorScreens.h"

#include "ui/errors/CDeviceErrorSource.h"
#include "ui/errors/CScreenErrors.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

namespace qrn::ui {

void registerErrorScreens(CShellContext& shell, sErrorScreenServices& services)
{
    if (!services.table)
        return;
    if (!services.source)
        services.source = std::make_shared<CDeviceErrorSource>(*services.table);
    std::shared_ptr<CDeviceErrorSource> source = services.source;
    // The shell is captured by reference and must outlive the factory; the shared pointer keeps
    // the source alive for as long as the factory exists.
    shell.setScreenFactory(kScreenErrors, [&shell, source](CMainFrame& frame, QWidget* parent) -> CScreen* {
        return new CScreenErrors(shell, *source, frame.selectedDevice(), parent);
    });
}

} // namespace qrn::ui
