#include "core/plots/RawPathRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Any record of the right size reads, writes back to the same bytes, and gives a report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes.resize(qrn::sRawPathRecord::kSize, '\0');
    const auto record = qrn::ParseRawPathRecord(bytes);
    if (!record)
        __builtin_trap();
    if (qrn::WriteRawPathRecord(*record) != bytes)
        __builtin_trap();
    qrn::sRawReportPath path{1, &*record};
    if (qrn::RawPathReport("Header-Daten", "Pfad", "GC", {path}).empty())
        __builtin_trap();
    return 0;
}
