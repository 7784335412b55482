#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace qrn {

// A device name as part of a file name: the characters \ / : * ? " < > |, control characters
// and the names "." and ".." would leave the folder or make no file, so they become "_".
std::string DeviceFileStem(const std::string& deviceName);

// Per-device files in the application data folder.
std::string ConfigurationFilePath(const std::string& appDataFolder, const std::string& deviceName); // ".par.cfg"
std::string ReferenceFilePath(const std::string& appDataFolder, const std::string& deviceName);     // ".ref.csv"

// Default protocol name: folder, prefix, device, "_", day without leading zero, English month
// abbreviation, two-digit year, extension (".pdf"): "GC1_5Dec19.pdf"; "_1", "_2", ... before the
// extension while such a file exists.
std::string DefaultProtocolFileName(const std::string& folder, const std::string& prefix,
                                    const std::string& deviceName, const std::string& extension, std::time_t when,
                                    const std::function<bool(const std::string&)>& exists);

// Folder part and name part of a path ("/" or "\" separated).
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

} // namespace qrn
