// The settings file reader: any bytes must parse, and what it writes back must read the same.
#include "core/app/IniDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> warnings;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qrn::IniDocument doc = qrn::IniDocument::Parse(text, warnings);
    const std::string written = doc.Format();
    std::vector<std::string> again;
    qrn::IniDocument reread = qrn::IniDocument::Parse(written, again);
    if (!(reread == doc) || reread.Format() != written)
        std::abort();
    return 0;
}
