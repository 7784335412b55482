#pragma once

#include <string>

namespace qrn::ui {

// True when a window can be shown: a display is named and Qt is not told to draw off-screen.
bool DisplayAvailable();

// SIGTERM and SIGINT end the event loop normally, so that the settings are still saved.
void QuitOnTerminationSignals();

// A command-line error before the application exists: the usage text on standard error and,
// with a display, in a message box. Returns the exit status.
int ReportCommandLineError(int argc, char* argv[], const std::string& programPath);

} // namespace qrn::ui
