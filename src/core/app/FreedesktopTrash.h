#pragma once

#include "core/app/AppFolders.h"

#include <ctime>
#include <string>

namespace qrn {

// Moves a file into the user's trash ($XDG_DATA_HOME/Trash, with its files/ and info/ folders
// as freedesktop.org lays them out), so that a file manager can restore it. Returns an empty text on
// success, else the reason.
std::string MoveToTrash(const std::string& path, const EnvLookup& env, std::time_t now = std::time(nullptr));

} // namespace qrn
