#pragma once

#include "core/errors/CLog_Base.h"

namespace qrn {

struct CDeviceWerte;

// Finds the variable a parameter archive entry names by its register: the variable of the
// device's matrix version whose first register it is (headings have none), with its coordinate
// and its name in `language` (0 German, 1 English, 2 Russian). Without a version nothing is
// found. The version must outlive the lookup (the matrix lives until exit).
CParLog::RegisterLookup ArchiveRegisterLookup(const CDeviceWerte* version, int language);

} // namespace qrn
