#pragma once

#include <set>
#include <string>
#include <vector>

namespace qrn {

// What a user of the lists needs to read one by its base title, such as the parameter writer,
// which takes lists as blacklists of macros it must not write.
class ICustomLists {
public:
    virtual ~ICustomLists() = default;
    // The macro names of the first list with this base title (exact); false when there is none.
    virtual bool MacrosOfList(const std::string& title, std::set<std::string>& macros) const = 0;
    // Base titles of the lists the user made (user and site lists), in collection order.
    virtual std::vector<std::string> UserListTitles() const = 0;
};

} // namespace qrn
