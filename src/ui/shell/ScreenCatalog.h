#pragma once

#include <QString>

namespace qrn::ui {

// The fixed facts of the nine screens: tab text number, tab icon and the class name under which
// a screen keeps its settings in the window configuration.
struct sScreenInfo {
    int textId = 0;
    const char* icon = "";
    const char* className = "";
};

const sScreenInfo& screenInfo(int index);
QString screenTabText(int index); // LoadText of the tab text

} // namespace qrn::ui
