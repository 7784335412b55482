#pragma once

#include "tools/cli/CliOptions.h"

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>

namespace qrn {
class CVariableMatrix;
}

namespace qrn::cli {

// Where the program finds its data: the staged or installed program folder (shipped matrix
// files) and the per-user folder (matrix copy and cache, history log).
struct sCliFolders {
    std::string programFolder;
    std::string appDataFolder;
    std::string settingsFile; // the program's settings: the user password list (may be empty)
};
sCliFolders DefaultCliFolders();

// Runs one command of the command line against one device on the program's own core (matrix,
// value model, device reader, write gate). Output goes to `out`, errors to `err`.
int RunCli(const sCliOptions& options, const sCliFolders& folders, std::ostream& out, std::ostream& err,
           const std::atomic<bool>& interrupted);

} // namespace qrn::cli
