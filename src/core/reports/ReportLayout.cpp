/*
 * Reads, parses and writes report layout files. Raw bytes are decoded to UTF-8, split into lines,
 * trimmed, and lines left empty are dropped for rendering. The editor's rows go back out as UTF-16
 * little endian behind an FF FE mark. MatchToken recognises "$(KEY)" and "$(KEY:arg)" against a
 * keyword table; CollectAskFields scans text lines with it, while ParsePosition and FormatPosition
 * convert position arguments to and from sLayoutPosition.
 */
#include "core/reports/ReportLayout.h"

#include "core/base/AtomicFile.h"
#include "core/base/TextCodec.h"
#include "core/base/TextParsing.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qrn {

// The range is table indices 0 to 6 ("KK" through "U"), so "S", "D" and "A" fall outside; it
// depends on the enum order matching kPlaceholderKeywords.
bool PlaceholderNeedsVariable(int keyword)
{
    return keyword >= kPhCoordinate2 && keyword <= kPhChapter;
}

// Keywords are tried in span order and the first that fits wins. The returned length counts "$(",
// the keyword, any argument and the ")", so the caller can step past the whole token.
std::optional<sToken> MatchToken(std::string_view text, std::size_t pos, std::span<const std::string_view> keywords)
{
    // The size test also rejects a pos at or beyond the end of the text.
    if (pos + 2 > text.size() || text.substr(pos, 2) != "$(")
        return std::nullopt;
    const std::string_view rest = text.substr(pos + 2);
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        const std::string_view keyword = keywords[k];
        // A keyword that ends the text has no character after it to decide on, so it is skipped
        // rather than read past the end.
        if (rest.substr(0, keyword.size()) != keyword || rest.size() == keyword.size())
            continue;
        const char next = rest[keyword.size()];
        // Example: "$(FF)" with keyword "FF" gives length 2 + 2 + 1 = 5.
        if (next == ')')
            return sToken{static_cast<int>(k), {}, 2 + keyword.size() + 1};
        if (next != ':')
            continue;
        // The search starts at the ':' so the argument runs to the first ')' after the keyword and
        // keeps its ':'.
        const std::size_t close = rest.find(')', keyword.size());
        if (close == std::string_view::npos)
            continue;
        // Example: "$(K:abc)x" fails "KK" and matches "K"; rest is "K:abc)x", close = 5, argument
        // ":abc", length 2 + 5 + 1 = 8.
        return sToken{static_cast<int>(k), std::string(rest.substr(keyword.size(), close - keyword.size())),
                      2 + close + 1};
    }
    return std::nullopt;
}

sLayoutPosition ParsePosition(std::string_view argument)
{
    sLayoutPosition position;
    std::size_t pos = 0;
    while (pos < argument.size()) {
        // Searching from pos + 1 skips the ':' that opens the current item, so each item ends at
        // the next ':' or at the end.
        std::size_t end = argument.find(':', pos + 1);
        if (end == std::string_view::npos)
            end = argument.size();
        std::string_view item = argument.substr(pos, end - pos);
        pos = end;
        // Example ":x=2:y=27,5": the first item is ":x=2" (end 4) and the second is ":y=27,5";
        // each loses its leading ':' here.
        if (!item.empty() && item.front() == ':')
            item.remove_prefix(1);
        // "%c=%lf": a letter, "=", a number (what follows the number does not matter).
        if (item.size() < 3 || item[1] != '=')
            continue;
        // A comma becomes a point so "27,5" reads as 27.5; from_chars ignores the locale and does
        // not take a leading '+', so one is skipped below.
        std::string number(TrimWhiteSpace(item.substr(2)));
        for (char& c : number)
            if (c == ',')
                c = '.';
        const char* first = number.c_str();
        if (*first == '+')
            ++first;
        double value = 0;
        const auto [ptr, ec] = std::from_chars(first, number.c_str() + number.size(), value);
        // Items with no digits, an out-of-range value, or an infinite or NaN result are dropped.
        if (ec != std::errc() || ptr == first || !std::isfinite(value))
            continue;
        // A repeated letter overwrites the earlier value.
        switch (item[0]) {
        case 'x': position.x = value; break;
        case 'y': position.y = value; break;
        case 'h': position.h = value; break;
        case 't': position.t = value; break;
        default: break;
        }
    }
    return position;
}

std::string FormatPosition(const sLayoutPosition& position)
{
    std::string text;
    // Only set members produce an item, so an empty position gives an empty string. %g keeps six
    // significant digits (27.5 becomes ":y=27.5").
    auto item = [&](char letter, const std::optional<double>& value) {
        if (!value)
            return;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, ":%c=%g", letter, *value);
        text += buffer;
    };
    item('x', position.x);
    item('y', position.y);
    item('h', position.h);
    item('t', position.t);
    return text;
}

std::optional<std::string> DecodeLayoutText(std::string_view bytes, const char* ansiCodePage)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string_view units = bytes.substr(2);
        std::u16string text;
        text.reserve(units.size() / 2);
        // Two bytes, low first, make one unit; an odd trailing byte is ignored.
        for (std::size_t i = 0; i + 1 < units.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(units[i])
                                                 | (static_cast<unsigned char>(units[i + 1]) << 8)));
        // A hand-edited file may hold a broken surrogate; it shows as U+FFFD rather than losing
        // the whole layout.
        return Utf16ToUtf8Lenient(text);
    }
    if (auto converted = codePageToUtf8(bytes, ansiCodePage))
        return converted;
    // Code pages leave some bytes undefined; Latin-1 maps every byte, so a stray one still reads.
    return codePageToUtf8(bytes, "ISO-8859-1");
}

std::vector<std::string> SplitLayoutLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // Empty text yields no lines, and a final "\n" adds no empty line because the loop stops once
    // pos reaches the end; "a\r\nb" gives "a" and "b".
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        pos = last ? end : end + 1;
    }
    return lines;
}

std::vector<std::string> LayoutLinesForRendering(std::string_view text)
{
    std::vector<std::string> lines;
    // Blank lines vanish here, so positions in the result count only lines with content.
    for (const std::string& line : SplitLayoutLines(text))
        if (const std::string_view trimmed = TrimWhiteSpace(line); !trimmed.empty())
            lines.emplace_back(trimmed);
    return lines;
}

std::optional<std::vector<std::string>> LoadLayoutLines(const std::string& path, const char* ansiCodePage)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    const std::optional<std::string> text = DecodeLayoutText(bytes, ansiCodePage);
    if (!text)
        return std::nullopt;
    return LayoutLinesForRendering(*text);
}

std::string EncodeLayoutFile(const std::vector<std::string>& rows)
{
    std::string text;
    // Every row, the last included, ends with a line feed.
    for (const std::string& row : rows)
        text += row + "\n";
    std::string bytes = "\xFF\xFE";
    std::size_t pos = 0;
    while (pos < text.size()) {
        // DecodeUtf8 advances pos. Example: U+1F600 minus 0x10000 is 0xF600, which gives the pair
        // D83D DE00.
        char32_t c = DecodeUtf8(text, pos);
        auto unit = [&](char16_t u) {
            // Low byte first, for little endian.
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(static_cast<char16_t>(0xD800 + (c >> 10)));
            unit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
    }
    return bytes;
}

std::vector<CAskField> CollectAskFields(const std::vector<std::string>& lines)
{
    std::vector<CAskField> fields;
    for (const std::string& line : lines) {
        // Only lines opening with a TEXT token are scanned; image and page-break lines are passed
        // over.
        const auto lineToken = MatchToken(line, 0, kLineKeywords);
        if (!lineToken || lineToken->keyword != kLineText)
            continue;
        // Scanning starts after the line token and moves one byte at a time where no placeholder
        // begins.
        for (std::size_t pos = lineToken->length; pos < line.size();) {
            const auto token = MatchToken(line, pos, kPlaceholderKeywords);
            if (!token) {
                ++pos;
                continue;
            }
            pos += token->length;
            // The argument must be ':' plus at least one character, so "$(A)" and "$(A:)" add
            // nothing.
            if (token->keyword != kPhAsk || token->argument.size() < 2)
                continue;
            const std::string name = token->argument.substr(1);
            bool known = false;
            // The duplicate check is exact and case-sensitive.
            for (const CAskField& field : fields)
                known = known || field.name == name;
            if (!known)
                fields.push_back({name, {}, static_cast<std::uint16_t>(kFirstAskControl + fields.size())});
        }
    }
    return fields;
}

} // namespace qrn
