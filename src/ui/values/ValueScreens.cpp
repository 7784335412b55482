/*
 * Registers the value screen's factory with the shell; each call builds a CScreenValues for the
 * frame's current device under the given parent.
 */
#include "ui/values/ValueScreens.h"

#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/values/CScreenValues.h"

namespace qrn::ui {

void registerValueScreens(CShellContext& shell, sValueScreenServices&)
{
    shell.setScreenFactory(kScreenValues, [&shell](CMainFrame& frame, QWidget* parent) -> CScreen* {
        return new CScreenValues(shell, frame.currentDevice(), parent);
    });
}

} // namespace qrn::ui
