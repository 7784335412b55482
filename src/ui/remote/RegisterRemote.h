#pragma once

#include "ui/remote/RemoteServices.h"

namespace qrn::ui {

class CShellContext;

// Sets the factory of screen 8, the remote-control screen, on the window's current device.
void registerRemoteScreen(CShellContext& shell, const sRemoteServices& services);

} // namespace qrn::ui
