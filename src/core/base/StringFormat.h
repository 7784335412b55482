#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace qrn {

// printf into a std::string, for formats that are literals of the code. Numbered texts are never
// used as formats: they are filled with FillText (core/base/Texts.h).
std::string formatPrintf(const char* format, va_list args);
std::string formatPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text with the five HTML special characters written as entities, fit for element content and
// quoted attribute values.
std::string EscapeHtml(std::string_view text);

} // namespace qrn
