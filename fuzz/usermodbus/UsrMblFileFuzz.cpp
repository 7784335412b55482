#include "core/usermodbus/UsrMblFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// "usrmbl.csv" comes from devices and from users' folders: any bytes give entries or the line of
// the first bad one, and entries that were read are written and read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qrn::sUsrMblParse read = qrn::ParseUsrMblFile(bytes, "usrmbl.csv");
    if (!read.error.empty()) {
        if (!read.rows.empty() || read.errorLine < 1)
            std::abort();
        return 0;
    }
    const qrn::sUsrMblParse again = qrn::ParseUsrMblFile(qrn::WriteUsrMblFile(read.rows), "again");
    if (!again.error.empty() || again.rows != read.rows)
        std::abort();
    return 0;
}
