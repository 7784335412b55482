/*
 * Feeds arbitrary bytes to the JPEG size reader; any size it does report must have both dimensions
 * positive.
 */
#include "core/pdf/CPdfWriter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto found = qrn::JpegImageSize(std::string_view(reinterpret_cast<const char*>(data), size));
    if (found && (found->first <= 0 || found->second <= 0))
        __builtin_trap();
    return 0;
}
