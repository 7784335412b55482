#pragma once

#include "core/matrix/CDeviceValue.h"

#include <optional>
#include <string_view>

namespace qrn {

// A data format a user Modbus list can put a variable in: its letter in the list, the number of
// 16-bit registers it occupies, and the variable type whose values it carries by default.
struct sUsrMblType {
    char letter = 0;
    int registerCount = 0;
    EValueType valueType = EValueType::Integer;
};

inline constexpr std::string_view kUsrMblTypeLetters = "fliMdSZC";

// The format of a letter (case-sensitive); none for any other character.
std::optional<sUsrMblType> FindUsrMblType(char letter);

// The letter "Def" gives a variable of this type; none for a Head.
std::optional<char> UsrMblLetterOf(EValueType type);

// The help text of the type check: every letter with its meaning and register count.
inline constexpr const char* kUsrMblTypeHelp =
    "i(nteger),1 M(enu),1 f(loat),2 l(ong),2 Z(eit),2 d(ouble),4 S(tring),20 C(ode),20 ";

} // namespace qrn
