#include "ui/shell/DesktopEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const qrn::ui::sDesktopEntry entry =
        qrn::ui::parseDesktopEntry(std::string_view(reinterpret_cast<const char*>(data), size));
    // The command never keeps a field code and the types never hold an empty name.
    const std::string& c = entry.command;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        if (c[i] == '%' && (i == 0 || c[i - 1] == ' ') && (i + 2 == c.size() || c[i + 2] == ' '))
            __builtin_trap();
    for (const auto& type : entry.mimeTypes)
        if (type.empty())
            __builtin_trap();
    return 0;
}
