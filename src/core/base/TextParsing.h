#pragma once

#include <optional>
#include <string_view>

namespace qrn {

// The text without white space (blank, tab, line breaks, vertical tab, form feed) at either end.
std::string_view TrimWhiteSpace(std::string_view text);

// A text that is one decimal integer and nothing else (an optional sign, digits), inside
// [minValue, maxValue]; nullopt otherwise.
std::optional<long long> ParseWholeInteger(std::string_view text, long long minValue, long long maxValue);

// A text that is one number and nothing else, with "," or "." as the decimal separator (files and
// users of either habit); independent of the process locale. nullopt otherwise.
std::optional<double> ParseWholeDecimal(std::string_view text);

} // namespace qrn
