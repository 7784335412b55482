// The status-bit name files: the same document as German, English and Russian file.
#include "core/matrix/CBitValues.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    qrn::CBitValues table;
    for (int language = 0; language < 3; ++language)
        table.loadDocument(xml, language);
    for (std::size_t i = 0; i < table.size(); ++i) {
        table.find(table.at(i).macro, 100);
        qrn::CBitValues::bitName(table.at(i), 3, 1);
    }
    return 0;
}
