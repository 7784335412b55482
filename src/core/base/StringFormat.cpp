/*
 * Formats printf-style into a std::string by measuring first and writing second, and escapes HTML
 * special characters.
 */
#include "core/base/StringFormat.h"

#include <cstdio>

namespace qrn {

std::string formatPrintf(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // The measuring pass consumes a va_list, so it uses a copy and args stays usable for the
    // second pass; a negative result (format error) or zero length gives an empty string.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    // One extra byte for the terminating null that vsnprintf writes; the resize then drops it.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string formatPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = formatPrintf(format, args);
    va_end(args);
    return s;
}

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace qrn
