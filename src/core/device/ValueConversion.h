#pragma once

#include "core/matrix/CDeviceValue.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// How multi-register numbers and texts are coded on the wire. Identification learns both from
// the device; the value conversions use the values of the device identified last.
enum EByteOrder : int { kLowWordFirst = 0, kHighWordFirst = 1, kByteOrderUnknown = 2 };
enum ETextMode : int { kTextCodePage437 = 0, kTextUtf16 = 1, kTextModeUnknown = 2 };

struct sValueCoding {
    int byteOrder = kLowWordFirst;
    int textMode = kTextCodePage437;
    bool operator==(const sValueCoding&) const = default;
};

// Register reordering for a type: turns wire bytes into little-endian memory and back (each
// reordering is its own inverse). Only the bytes the buffer holds are touched.
void ConvertRegisters(EValueType type, std::uint8_t* bytes, std::size_t size, const sValueCoding& coding);

// Options of the text forms.
struct sValueTextOptions {
    int language = 0;            // option texts: 0 German, 1 English, 2 Russian
    bool forFile = false;        // replace the decimal point for files
    bool decimalComma = false;   // setting "csvDezimalpunkt": files use "," instead of "."
    bool operator==(const sValueTextOptions&) const = default;
};

// Text of a converted buffer (memory order) of `variant`.
std::string FormatConverted(const CDeviceValue& variant, const std::uint8_t* memory, std::size_t size,
                            const sValueCoding& coding, const sValueTextOptions& options);
// Number of a converted buffer: Float, Double, Integer (by signedness), Menue, Unixtime, Long.
bool ConvertedAsNumber(const CDeviceValue& variant, const std::uint8_t* memory, std::size_t size, double& value);
// 32-bit integer: Float/Double truncated, Integer/Menue/Head unsigned 16-bit, Unixtime/Long as stored.
bool ConvertedAsInteger(const CDeviceValue& variant, const std::uint8_t* memory, std::size_t size, std::int32_t& value);

// The display format applied to one number. Formats come from matrix files, so they are checked:
// one numeric conversion is used with an argument of the kind it expects; anything else (no
// conversion, several, "%s", "%n") falls back to a plain form instead of reading a wrong argument.
std::string FormatNumber(const std::string& format, double value);
std::string FormatInteger(const std::string& format, std::int64_t value);

// Option text of a Menue (or Head) in `language`; "??%d" when there is none.
std::string OptionText(const CDeviceValue& variant, int index, int language);

// Number given from elsewhere (recordings, reports) as text in the descriptor's form.
struct sNumberTextOptions {
    int language = 0;
    bool quote = false;          // the caller asks for quoting
    bool minitab = false;        // setting "AufzAsMinitab"
    bool isoDate = true;         // Unixtime: "%Y-%m-%d %H:%M:%S", else the locale's form
    bool operator==(const sNumberTextOptions&) const = default;
};
std::string NumberAsText(const CDeviceValue& variant, double number, const sNumberTextOptions& options);

// Parses a user's text for `variant` into wire bytes (2 x register count). Returns an empty text
// on success, else why the text was refused (nothing is to be written then). `now` is used for
// "@" on a Unixtime variable.
std::string ParseValueText(const CDeviceValue& variant, std::string_view text, const sValueCoding& coding,
                           std::vector<std::uint8_t>& wire, std::time_t now);

// UTF-8 to code page 437, each character the code page lacks as "?".
std::string ToCodePage437(std::string_view utf8);

} // namespace qrn
