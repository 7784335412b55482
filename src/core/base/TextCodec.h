#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qrn {

// Code-page conversion through iconv. All in-memory text of the core is UTF-8; device texts
// (code page 437), export files (code page 1251) and some shipped tables (UTF-16) are converted
// at the edges. A failed conversion returns nullopt; nothing is replaced silently.
std::optional<std::string> convertText(std::string_view input, const char* fromCode, const char* toCode);

inline std::optional<std::string> utf8ToCodePage(std::string_view utf8, const char* codePage)
{
    return convertText(utf8, "UTF-8", codePage);
}

inline std::optional<std::string> codePageToUtf8(std::string_view bytes, const char* codePage)
{
    return convertText(bytes, codePage, "UTF-8");
}

// The code point of the UTF-8 sequence at `pos`, which moves behind it. A byte that does not
// start a complete sequence gives U+FFFD and moves one byte on, so a broken text never stops a
// loop.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// UTF-16 code units to UTF-8 without failing: a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8Lenient(std::u16string_view text);

// UTF-16 with or without byte-order mark (little endian when there is none) to UTF-8.
std::optional<std::string> utf16ToUtf8(std::string_view bytes);

} // namespace qrn
