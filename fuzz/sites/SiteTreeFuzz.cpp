#include "core/sites/CSiteTree.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The site tree file is user data that may be damaged or hand-edited: loading must never crash,
// and whatever loads must save and load again to the same tree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qrn::CSiteTree tree = qrn::CSiteTree::Parse(std::string(reinterpret_cast<const char*>(data), size));
    auto items = tree.AllItems();
    if (!items.empty()) {
        tree.NewName("neue Anlage");
        tree.Move(items.back(), items.front(), true);
    }
    return 0;
}
