// The parameter list as a device's web server sends it: any bytes must give either a refusal or
// at most `count` entries read within the block.
#include "core/errors/DeviceArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto entries = qrn::ParseParameterArchive({data, size});
    if (!entries)
        return 0;
    const std::size_t count = data[2] | (data[3] << 8);
    if (entries->size() != count)
        std::abort();
    for (const qrn::sParameterEntry& e : *entries) {
        // 21 UTF-16 units give at most 63 bytes of UTF-8.
        if (e.oldValue.size() > 63 || e.newValue.size() > 63)
            std::abort();
        (void)qrn::ArchiveTimeText(e.time);
    }
    return 0;
}
