#pragma once

#include <optional>
#include <string>

namespace qrn::ui {

// Setting the user data folder from the dialog. Refused (nothing) for an empty text or a path
// that is not a folder and cannot be created (one level). When the folder differs from the
// current setting, the measuring unit number of the device with the newest matrix version is
// appended as a subfolder unless its decimal text already occurs in the folder text; one
// trailing separator is removed; the appended subfolder is created. Returns the new setting.
std::optional<std::string> applyUserDataFolder(const std::string& current, const std::string& folder,
                                               const std::string& unitNumber);

} // namespace qrn::ui
