/*
 * Builds a lookup from register number to variable name for parameter archive entries. The map
 * from each descriptor's first register is built once and shared by every copy of the returned
 * function, which answers with the coordinate text and the name in the chosen language.
 */
#include "core/errors/ArchiveRegisters.h"

#include "core/matrix/CDeviceValue.h"
#include "core/matrix/CDeviceWerte.h"

#include <unordered_map>

namespace qrn {

CParLog::RegisterLookup ArchiveRegisterLookup(const CDeviceWerte* version, int language)
{
    auto byRegister = std::make_shared<std::unordered_map<int, const CDeviceValue*>>();
    if (version)
        for (const CDeviceValue* v : version->descriptors)
            if (v->type != EValueType::Head && v->registerCount > 0)
                byRegister->emplace(v->registerNo, v); // the first in coordinate order wins
    // Languages outside 0..2 fall back to German, and so does a variable whose text in that
    // language is empty.
    const int lang = (language >= 0 && language < 3) ? language : 0;
    return [byRegister, lang](int registerNo) -> std::optional<CParLog::sVariableName> {
        const auto found = byRegister->find(registerNo);
        if (found == byRegister->end())
            return std::nullopt;
        const CDeviceValue& v = *found->second;
        const std::string& name = v.texts[static_cast<std::size_t>(lang)].empty() ? v.texts[0] : v.texts[static_cast<std::size_t>(lang)];
        return CParLog::sVariableName{v.coordinate.text(), name};
    };
}

} // namespace qrn
