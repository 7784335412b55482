// The history log reader and the language catalog reader.
#include "core/app/CHistoryLog.h"
#include "core/base/CTextCatalog.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Reads any bytes as a history log; `skipped` receives a count of lines the reader passed over,
// and the loop below aborts if any accepted entry's time holds a ';' or its message a line end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t skipped = 0;
    auto entries = qrn::ParseHistory(text, &skipped);
    for (const auto& e : entries)
        if (e.time.find(';') != std::string::npos || e.message.find('\n') != std::string::npos)
            std::abort();
    std::vector<std::string> warnings;
    // The same bytes also go to the catalog reader, which only has to return.
    qrn::CTextCatalog::Parse(text, warnings);
    return 0;
}
