#pragma once

#include "core/device/ValueConversion.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/params/sParWert.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

inline constexpr const char* kParFileMagic = "QRNViewGC Configuration File v001";
inline constexpr const char* kParFileMagicOld = "QRNView Configuration File";
inline constexpr const char* kParReportMagicDe = "Parameterprotokoll";
inline constexpr const char* kParReportMagicEn = "Parameter Report";

// One line of a parameter file as written: dotted coordinate, name, value text, unit, macro.
struct sParRow {
    std::string coordinate;
    std::string name;
    std::string value;
    std::string unit;
    std::string macro;
    bool operator==(const sParRow&) const = default;
};

// How a parameter file is written: separator and decimal character from the settings
// ("csvTrennzeichen", "csvDezimalpunkt"), the column titles in the user's language.
struct sParFileLayout {
    char separator = ';';
    char decimal = '.';
    int matrixVersion = 0;
    std::time_t created = 0;
};

// The whole file: byte order mark, magic line with the creation time, "MatrixVersion %d", the
// column titles and one line per row, CR LF after each. A field holding the separator, a double
// quote, a line break or white space at either end is written in double quotes (inner quotes
// doubled), so that it reads back as it was.
std::string ComposeParameterFile(const std::vector<sParRow>& rows, const sParFileLayout& layout);

// What reading needs to know about the device: the matrix, its version and access flag, the
// coding of its registers (for the register images) and the clock for "@".
struct sParContext {
    const CVariableMatrix* matrix = nullptr;
    sMatrixDevice device;
    sValueCoding coding;
    std::time_t now = 0;
};

// Outcome of reading a parameter file.
struct sParReadResult {
    bool ok = false;          // no fatal error and no rejected line
    bool openFailed = false;  // the file could not be opened (non-strict: `message` says so)
    bool fatal = false;       // reading stopped; non-strict callers show `message`
    int rejected = 0;         // lines with an unknown macro or an invalid value
    std::string log;          // the reader's log (cleared when no line was rejected)
    std::string message;      // the text a non-strict caller shows in a box
};

// Reads a parameter file of any of the three layouts into `set` (appended in file order).
// `strict` is the configuration check's behaviour: the matrix version must match, a legacy report
// must carry its heading, and fatal errors go to the log instead of `message`.
sParReadResult ReadParameterFile(const sParContext& context, const std::string& path, sParSet& set, bool strict);
// The same on the file's bytes (the fuzz target and tests call it directly).
sParReadResult ParseParameterFile(const sParContext& context, std::string_view bytes, const std::string& path,
                                  sParSet& set, bool strict);

// Splits one line at `separator`; double-quoted fields keep their contents (quotes doubled
// inside), other fields are trimmed of white space.
std::vector<std::string> SplitParameterLine(std::string_view line, char separator);

// The difference report of the configuration check: every current entry against the first
// unmatched stored entry of the same variable. With `protectedOnly` only variables whose access
// kind on the device is protected are compared. Menu values compare their index, numbers their
// register image (so a file with the other decimal character compares equal), texts their text.
std::string CompareSets(const CVariableMatrix& matrix, const sMatrixDevice& device, const sParSet& current,
                        const sParSet& stored, bool protectedOnly);

} // namespace qrn
