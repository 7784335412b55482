// The device's listing answers: any bytes give entries whose fields are bounded and contain no
// separator or line end, and file names that enter the list model without harm.
#include "core/chrom/CChromList.h"
#include "core/chrom/ChromListing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const qrn::sChromFileListing files = qrn::ParseChromFileListing(answer);
    qrn::CChromList list(true);
    for (const auto& f : files.files) {
        if (f.fileName.empty() || f.fileName.size() > qrn::kMaxChromListingField || f.size < 0
            || f.fileName.find_first_of(";\n") != std::string::npos)
            std::abort();
        list.enterFile(f.fileName, f.folder, f.size);
    }
    const qrn::sChromDateListing dates = qrn::ParseChromDateListing(answer);
    for (const auto& g : dates.groups) {
        if (g.empty() || g.find_first_of(";\n") != std::string::npos)
            std::abort();
        list.findOrCreateGroup(g);
    }
    list.purgeAndSort();
    return 0;
}
