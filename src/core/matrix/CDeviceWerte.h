#pragma once

#include "core/matrix/CTreeItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

struct CDeviceValue;

// One installed matrix version (one matrix file). Holds non-owning pointers into the matrix.
struct CDeviceWerte {
    std::vector<const CDeviceValue*> descriptors; // valid in this version, by coordinate
    int versionNumber = 0;
    std::vector<CTreeItem> headGroups;            // one per Head, by coordinate
    std::string filePath;
    std::uint32_t versionBit = 0;                 // 1 << position in the version list
};

// What a matrix lookup needs to know about a device: the version it uses (none before
// identification picks one), the number the device reported, and its alternate-access flag.
struct sMatrixDevice {
    const CDeviceWerte* version = nullptr;
    int versionNumber = -1;
    bool alternateAccess = false;
};

} // namespace qrn
