/*
 * Registers the plot screen's factory, which builds a CScreenPlots for the main frame's current
 * device, holding shell and services by reference.
 */
#include "ui/plots/PlotScreens.h"

#include "ui/plots/CScreenPlots.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

namespace qrn::ui {

void registerPlotScreens(CShellContext& shell, sPlotScreenServices& services)
{
    shell.setScreenFactory(kScreenPlots, [&shell, &services](CMainFrame& frame, QWidget* parent) -> CScreen* {
        return new CScreenPlots(shell, services, frame.currentDevice(), parent);
    });
}

} // namespace qrn::ui
