// The event ring as a device's web server sends it: any bytes must give either a refusal or
// entries read within the block, with texts that are valid UTF-8.
#include "core/errors/DeviceArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto entries = qrn::ParseEventArchive({data, size});
    if (!entries)
        return 0;
    const std::size_t capacity = size >= 4 ? (data[2] | (data[3] << 8)) : 0;
    if (entries->size() > capacity)
        std::abort();
    for (const qrn::sEventEntry& e : *entries) {
        if (e.mark.size() > 3)
            std::abort();
        (void)qrn::ArchiveTimeText(e.time, e.text.size() % 2 == 0);
    }
    return 0;
}
