#pragma once

#include <string>

namespace qrn {

// Writes AppDataFolder + "/XCrashReport.ini", the list of files a crash report collects. The
// site entries are written once a site is known. Returns an empty text on success.
std::string WriteCrashReportIni(const std::string& appDataFolder, const std::string& settingsFile,
                                const std::string& siteName, const std::string& siteFilePath);

// Installs the handler for fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL): it appends
// a crash log with the signal and a backtrace to `folder` + "/ERRORLOG.TXT" and then lets the
// signal end the process as it would have. Returns false when the handler could not be set.
bool ArmCrashHandler(const std::string& folder);

} // namespace qrn
