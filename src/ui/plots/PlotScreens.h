#pragma once

namespace qrn::ui {

class CShellContext;
struct sPlotScreenServices;

// Sets the factory of the plot screen (index 4).
void registerPlotScreens(CShellContext& shell, sPlotScreenServices& services);

} // namespace qrn::ui
