#pragma once

#include "core/app/WindowPlacement.h"

#include <vector>

namespace qrn {
struct sStartupUi;
}

namespace qrn::ui {

class CShellContext;
class CWindowManager;

// Fills the application's front-end functions with the program's dialogs: warnings and OK/Cancel
// questions in the program's message boxes (owned by the application's main window when one is
// open), the folder chooser, the splash screen and the monitors (primary first). Without a
// display, warnings go to standard error and questions count as cancelled.
void bindStartupUi(qrn::sStartupUi& ui, const CWindowManager* windows);

// The available areas of the monitors, the primary one first.
std::vector<qrn::sScreenRect> monitorRects();

// The application's broadcast messages as the context's notifications (language changed:
// `language` is the index now in force). Device-list changes come from the device list itself.
void dispatchBroadcast(CShellContext& context, unsigned message, int language);

} // namespace qrn::ui
