#pragma once

#include <string>

namespace qrn {

// One row of a user Modbus list as the user edits it: the cells are text, so that a row may be
// wrong while it is being typed; the check (CUsrMblList) says which cells are.
struct sUsrMblRow {
    std::string registerText; // decimal register number
    std::string macro;        // macro name of the variable
    std::string typeText;     // type letter, one of "fliMdSZC"
    std::string name;         // the variable's name, filled in from the matrix
    bool operator==(const sUsrMblRow&) const = default;
};

// Columns of the list's table.
enum EUsrMblColumn : int { kUsrMblRegister = 0, kUsrMblMacro = 1, kUsrMblType = 2, kUsrMblName = 3 };
inline constexpr int kUsrMblColumnCount = 4;

} // namespace qrn
