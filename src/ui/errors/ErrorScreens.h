#pragma once

#include <memory>
#include <string>

namespace qrn {
class CErrorTable;
}

namespace qrn::ui {

class CDeviceErrorSource;
class CShellContext;

// What the error screen takes from the program: the global error table, loaded when the first
// device is created (LoadGlobalErrorTable in core/errors/CDeviceErrorMonitor.h). The source
// of active errors is made by the registration and shared by every window's error screen.
struct sErrorScreenServices {
    const qrn::CErrorTable* table = nullptr;
    std::shared_ptr<CDeviceErrorSource> source; // set by registerErrorScreens
};

// Sets the factory of the error screen (index 7).
void registerErrorScreens(CShellContext& shell, sErrorScreenServices& services);

} // namespace qrn::ui
