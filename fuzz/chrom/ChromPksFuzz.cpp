// A .pks file from anywhere: any bytes give a message or at most 100 peaks per channel with
// names of at most 20 UTF-16 units loadable as a chromatogram's peak table.
#include "core/chrom/CPeakFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qrn::CPeakFile pks;
    if (!pks.parse({data, size}).empty())
        return 0;
    for (int k = 0; k < qrn::CPeakFile::kChannels; ++k) {
        if (pks.peaks(k).size() > 100)
            std::abort();
        for (const qrn::sPeak& p : pks.peaks(k)) {
            if (p.name.size() > 4 * qrn::CPeakFile::kNameUnits)
                std::abort();
        }
    }
    qrn::CPeakFile again;
    const std::string encoded = pks.encode();
    if (!again.parse({reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size()}).empty())
        std::abort();
    return 0;
}
