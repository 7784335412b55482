#pragma once

#include "core/usermodbus/sUsrMblRow.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// The user Modbus list file, "usrmbl.csv" on the device and any local ".csv": 8-bit text in the
// device's code page, one entry per line, "register;macro;type;name". Reading takes
// " %d ; %[^; ] ; %c" (blanks around the separators allowed, the macro ends at ";" or a blank,
// anything after the type letter is ignored); a line starting with ";" is a comment, a blank
// line is skipped, CR LF and a missing last line end are accepted.
inline constexpr const char* kUsrMblCodePage = "CP437";
inline constexpr const char* kUsrMblFileName = "usrmbl.csv";
// A macro name of the matrix is far shorter; a longer one is a broken line, not a name.
inline constexpr std::size_t kUsrMblMaxMacroLength = 64;
// Largest list file taken from a device (65536 registers of one-line entries fit easily).
inline constexpr long long kUsrMblMaxFileSize = 4LL * 1024 * 1024;

struct sUsrMblParse {
    std::vector<sUsrMblRow> rows; // register, macro and type; names are left to the check
    std::string error;            // empty, or "%s Syntaxfehler Zeile %d" (then no rows)
    int errorLine = 0;            // 1-based, counting comments and blank lines
};

// Parses a whole list; the first bad line stops it and nothing is taken. `sourceName` (the
// file path or the download address) goes into the error text.
sUsrMblParse ParseUsrMblFile(std::string_view bytes, const std::string& sourceName);

// One entry line's fields; false when the line is no entry.
struct sUsrMblLine {
    int registerNo = 0;
    std::string macro; // bytes as in the file
    char type = 0;
};
bool ScanUsrMblLine(std::string_view line, sUsrMblLine& out);

// The file text of the rows, in the device's code page (characters it lacks become "?"). A row
// that is still wrong is written as the user left it, so that nothing typed is lost.
std::string WriteUsrMblFile(const std::vector<sUsrMblRow>& rows);

} // namespace qrn
