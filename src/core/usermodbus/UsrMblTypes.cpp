/*
 * A fixed table maps each of the eight type letters to its register count and its default value
 * type. Both lookups scan the table in order and return the first match. A letter search is
 * case-sensitive, so 'F' finds nothing, and a value type that is not in the table has no letter.
 */
#include "core/usermodbus/UsrMblTypes.h"

#include <array>

namespace qrn {

namespace {

// The table order decides which letter UsrMblLetterOf returns if two entries share a value type.
constexpr std::array<sUsrMblType, 8> kTypes{{
    {'i', 1, EValueType::Integer},
    {'M', 1, EValueType::Menue},
    {'f', 2, EValueType::Float},
    {'l', 2, EValueType::Long},
    {'Z', 2, EValueType::Unixtime},
    {'d', 4, EValueType::Double},
    {'S', 20, EValueType::Text},
    {'C', 20, EValueType::Code},
}};

} // namespace

std::optional<sUsrMblType> FindUsrMblType(char letter)
{
    for (const sUsrMblType& type : kTypes)
        if (type.letter == letter)
            return type;
    return std::nullopt;
}

std::optional<char> UsrMblLetterOf(EValueType valueType)
{
    for (const sUsrMblType& type : kTypes)
        if (type.valueType == valueType)
            return type.letter;
    return std::nullopt;
}

} // namespace qrn
