/*
 * Reads any bytes as an error table file, then fetches the text of every 97th entry, with the
 * second argument cycling through 0, 1 and 2.
 */
#include "core/errors/CErrorTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qrn::CErrorTable table(qrn::CErrorTable::kReaderSize);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    table.Parse(bytes, "gcfeh.csv");
    for (int n = 0; n < table.Size(); n += 97)
        (void)table.Text(n, n % 3);
    return 0;
}
