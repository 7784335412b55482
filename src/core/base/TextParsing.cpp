/*
 * Trims ASCII white space and parses whole-text numbers with std::from_chars, which neither skips
 * white space nor depends on the locale. The parsers refuse a text with anything before or after
 * the number.
 */
#include "core/base/TextParsing.h"

#include <charconv>
#include <string>

namespace qrn {

std::string_view TrimWhiteSpace(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<long long> ParseWholeInteger(std::string_view text, long long minValue, long long maxValue)
{
    // from_chars takes a minus sign but no plus sign; a plus sign may stand before digits only.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The emptiness test comes after parsing, so an empty text or a lone "+" gives nullopt; "+-5"
    // keeps its plus sign and fails. Out-of-range values fail either in from_chars or in the
    // bounds check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minValue || value > maxValue)
        return std::nullopt;
    return value;
}

std::optional<double> ParseWholeDecimal(std::string_view text)
{
    // A copy is needed to replace commas: "3,5" becomes "3.5". With two separators, as in
    // "1,234.5", parsing stops at the second and the text is refused.
    std::string copy(text);
    for (char& c : copy)
        if (c == ',')
            c = '.';
    std::string_view view = copy;
    if (view.size() > 1 && view[0] == '+' && view[1] != '-')
        view.remove_prefix(1);
    double value = 0;
    // from_chars for double also takes an exponent, "inf" and "nan".
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

} // namespace qrn
