#pragma once

#include <vector>

namespace qrn {

struct CDeviceValue;

// One Head of a version and the non-Head descriptors of that version whose first two
// coordinate parts equal the Head's (the value tree shows them under it).
struct CTreeItem {
    const CDeviceValue* head = nullptr;
    std::vector<const CDeviceValue*> members;
    bool operator==(const CTreeItem&) const = default;
};

} // namespace qrn
