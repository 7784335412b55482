#pragma once

#include <string>
#include <string_view>

namespace qrn {

// Matrix files are UTF-16LE text, scrambled with a short key of the program. The same routine
// scrambles and unscrambles; the key stream does not depend on the data.
//
// Reading takes the file as 16-bit units up to the first zero unit (an odd trailing byte is
// ignored) and transforms those bytes.
std::string unscrambleMatrixBytes(std::string_view fileBytes);

// Transforms every byte (the writer's side). A scrambled text must not contain a zero 16-bit
// unit, since the reader stops there: see firstZeroUnit.
std::string scrambleMatrixBytes(std::string_view plainBytes);

// Index of the first zero 16-bit unit in `bytes`, or npos.
std::size_t firstZeroUnit(std::string_view bytes);

} // namespace qrn
