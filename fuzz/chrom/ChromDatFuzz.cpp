// A .dat file from anywhere: any bytes give a message or channels that hold exactly the counts of
// the header, and an accepted file written back is the same file.
#include "core/chrom/CChromFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qrn::CChromFile dat;
    if (!dat.parse({data, size}).empty())
        return 0;
    for (int k = 0; k < qrn::CChromFile::kChannels; ++k)
        if (static_cast<std::int32_t>(dat.samples(k).size()) != dat.dataPoints(k) || dat.dataPoints(k) > 20000)
            std::abort();
    const std::string back = dat.encode();
    if (back.size() != size || std::memcmp(back.data(), data, size) != 0)
        std::abort();
    return 0;
}
