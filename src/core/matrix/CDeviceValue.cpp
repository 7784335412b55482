/*
 * Maps type codes to their matrix-file names and back, formats and measures menu coordinates, and
 * tests two descriptors for the same row.
 */
#include "core/matrix/CDeviceValue.h"

#include <cstdio>

namespace qrn {

namespace {
constexpr const char* kTypeNames[kValueTypeCount] = {
    "Float", "Integer", "Menue", "Double", "Unixtime", "Text", "Long", "Code", "Head"};
}

const char* valueTypeName(int code)
{
    return (code >= 0 && code < kValueTypeCount) ? kTypeNames[code] : "???";
}

bool parseValueType(std::string_view name, EValueType& out)
{
    for (int i = 0; i < kValueTypeCount; ++i) {
        // The comparison is exact and case-sensitive; out stays untouched when nothing matches.
        if (name == kTypeNames[i]) {
            out = static_cast<EValueType>(i);
            return true;
        }
    }
    return false;
}

std::string sCoordinate::text() const
{
    // 24 bytes hold three 16-bit parts of at most five digits each, two dots and the terminator.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u", unsigned(part[0]), unsigned(part[1]),
                  unsigned(part[2]));
    return buffer;
}

int sCoordinate::level() const
{
    int level = 0;
    // Counting stops at the first zero part, so 1.0.3 has level 1.
    while (level < 3 && part[level] != 0)
        ++level;
    return level;
}

bool CDeviceValue::sameRowAs(const CDeviceValue& other) const
{
    // Access kinds and bit names compare by pointer; Russian options, description and the text
    // columns take no part.
    return coordinate == other.coordinate && macro == other.macro
        && registerNo == other.registerNo && accessKind == other.accessKind
        && alternateAccessKind == other.alternateAccessKind && type == other.type
        && registerCount == other.registerCount && unit == other.unit && format == other.format
        && texts == other.texts && options[0] == other.options[0]
        && options[1] == other.options[1] && bitNames == other.bitNames;
}

} // namespace qrn
