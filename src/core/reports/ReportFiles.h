#pragma once

#include <string>

namespace qrn {

// Whether a report can be written to `path`: its folder takes a new file and an existing file can
// be opened for writing (another program holding it open refuses that on some systems). Unlike a
// trial "create, close and delete", an existing report is neither emptied nor removed, so a run
// that fails later keeps it. Returns an empty text when writable, else the reason.
std::string CheckReportWritable(const std::string& path);

// The logo of the PDF protocol: the site's picture when it is set, exists and is a ".jpg" file
// (any other kind gives none), the program's own logo when the site names none. Empty: no logo.
std::string ProtocolLogoPath(const std::string& sitePicture, const std::string& defaultLogo);

} // namespace qrn
