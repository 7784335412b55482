#pragma once

#include <string>
#include <string_view>

namespace qrn {

// Readable matrix sources are UTF-8 text in the installed row layout: a header line, then one
// ";"-separated row per variable ("#" lines are comments), LF or CRLF line ends.

// The installed file bytes of a source: UTF-16LE with byte-order mark and CRLF line ends,
// scrambled. Because the reader stops at the first zero 16-bit unit of the scrambled bytes,
// the compiler pads the header line, or puts a comment line before a row, wherever a unit of
// the text would meet its key stream unit; the parsed content stays the same.
std::string compileMatrixSource(std::string_view utf8Source);

// The readable text of an installed file (LF line ends); empty when it is not a matrix file
// of this key (no byte-order mark after unscrambling, or not UTF-16).
std::string decompileMatrixFile(std::string_view fileBytes);

// UTF-8 text to UTF-16LE with byte-order mark and CRLF line ends (the error tables).
std::string utf8ToUtf16File(std::string_view utf8Text);

} // namespace qrn
