#pragma once

#include "core/usermodbus/UsrMblVariables.h"
#include "core/usermodbus/sUsrMblRow.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qrn {

// What the check found in one row. A row is valid when all four are fine.
struct sUsrMblRowState {
    bool registerValid = false; // one decimal number, and every register of the entry in 0..65535
    bool overlapping = false;   // collides with the row before or after it
    bool macroKnown = false;    // the device has the variable
    bool typeValid = false;     // first character one of "fliMdSZC"
    int registerNo = 0;         // when registerValid
    int registerCount = 0;      // when typeValid
    bool valid() const { return registerValid && !overlapping && macroKnown && typeValid; }
    bool operator==(const sUsrMblRowState&) const = default;
};

// The user Modbus list being edited: its rows and, after every change, the check of each cell
// against the device's variables. Rows keep the order the user gives them; each entry must start
// behind the registers of the entry before it.
class CUsrMblList {
public:
    explicit CUsrMblList(UsrMblLookup lookup = {});

    // The device whose variables the list is checked against; re-checks.
    void setLookup(UsrMblLookup lookup);

    const std::vector<sUsrMblRow>& rows() const { return m_rows; }
    const std::vector<sUsrMblRowState>& states() const { return m_states; }
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    bool allValid() const;

    // Replaces the rows (a file or a download); names come from the matrix.
    void setRows(std::vector<sUsrMblRow> rows);
    // Appends a row for a variable with register and type still empty.
    void append(const std::string& macro);
    void setCell(std::size_t row, int column, const std::string& text);
    // Removes the rows at the given positions (any order, duplicates ignored).
    void remove(std::vector<std::size_t> rows);
    // Moves the given rows, in their order, in front of the row `before` (size(): to the end).
    void move(std::vector<std::size_t> rows, std::size_t before);

    // "Sort": by register number, rows without a valid register last, ties in their order.
    void sortByRegister();
    // "Def": a known variable's register cell that holds no valid number gets the variable's own
    // register, an invalid type cell the letter of the variable's type.
    void applyDefaults();
    // "Enum": from the first row on, each next register is this one plus this entry's register
    // count; stops at the first row whose register or type is not valid.
    void enumerate();

    // The message of a marked cell, empty for a valid one.
    std::string cellMessage(std::size_t row, int column) const;

private:
    void validate();

    UsrMblLookup m_lookup;
    std::vector<sUsrMblRow> m_rows;
    std::vector<sUsrMblRowState> m_states;
};

} // namespace qrn
