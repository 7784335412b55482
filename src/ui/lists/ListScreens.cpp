/*
 * Registers the lists screen's factory with the shell, but only when a notifier is supplied.
 */
#include "ui/lists/ListScreens.h"

#include "ui/lists/CScreenLists.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

namespace qrn::ui {

void registerListScreens(CShellContext& shell, sListScreenServices& services)
{
    if (!services.notifier)
        return;
    // The factory captures shell and services by reference, so both must outlive every call of it.
    shell.setScreenFactory(kScreenLists, [&shell, &services](CMainFrame& frame, QWidget* parent) -> CScreen* {
        return new CScreenLists(shell, *services.notifier, frame.currentDevice(), parent);
    });
}

} // namespace qrn::ui
