#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// A report layout (".rpr"): one line per item, each starting with a line token ("$(TEXT",
// "$(JPG", "$(FF)"); text lines hold placeholders "$(KEY:argument)" or "$(KEY)".
//
// Token syntax: "$(" and a keyword, then ")" (no argument) or ":" and the argument up to the
// first ")". The argument keeps its leading ":". Keywords are tried as prefixes in table order
// ("KK" before "K"); a keyword followed by anything but ")" or ":", or a ":" without a closing
// ")", is no token.
inline constexpr std::array<std::string_view, 3> kLineKeywords = {"TEXT", "JPG", "FF"};
enum ELineKeyword { kLineText = 0, kLineJpg = 1, kLinePageBreak = 2 };

inline constexpr std::array<std::string_view, 10> kPlaceholderKeywords = {"KK", "K", "N", "W", "E",
                                                                           "Z", "U", "S", "D", "A"};
enum EPlaceholder {
    kPhCoordinate2 = 0, // "KK": the same as "K"
    kPhCoordinate = 1,
    kPhName = 2,
    kPhValue = 3,
    kPhUnit = 4,
    kPhRow = 5,
    kPhChapter = 6,
    kPhPage = 7,
    kPhDate = 8,
    kPhAsk = 9,
};
// "K", "KK", "N", "W", "E", "Z", "U" name a variable: their argument is ":" + macro.
bool PlaceholderNeedsVariable(int keyword);

struct sToken {
    int keyword = -1;     // index into the table
    std::string argument; // with its leading ":"; empty for "$(KEY)"
    std::size_t length = 0;
    bool operator==(const sToken&) const = default;
};

// The token starting at `pos` of `text`, if one does.
std::optional<sToken> MatchToken(std::string_view text, std::size_t pos, std::span<const std::string_view> keywords);

// Position items ":x=2", ":y=27,5", ":h=0.4", ":t=0.3" (centimetres, "," or "." as decimal
// point, any order; other letters and malformed items are ignored).
struct sLayoutPosition {
    std::optional<double> x, y, h, t;
    bool operator==(const sLayoutPosition&) const = default;
};
sLayoutPosition ParsePosition(std::string_view argument);
// The items the editor writes: ":x=%g", ":y=%g", ":h=%g", ":t=%g" for the given ones.
std::string FormatPosition(const sLayoutPosition& position);

// The text of a layout file in UTF-8: UTF-16 little endian after a byte order mark FF FE, else
// the ANSI code page `ansiCodePage`. nullopt when the bytes do not convert.
std::optional<std::string> DecodeLayoutText(std::string_view bytes, const char* ansiCodePage = "CP1252");

// Lines at LF (a CR before it is dropped). The last line counts even without a line feed.
std::vector<std::string> SplitLayoutLines(std::string_view text);

// A layout for rendering: lines trimmed, empty ones dropped; numbered from 1 in this order.
std::vector<std::string> LayoutLinesForRendering(std::string_view text);

// Reads a layout file for rendering; nullopt when it cannot be read or converted.
std::optional<std::vector<std::string>> LoadLayoutLines(const std::string& path, const char* ansiCodePage = "CP1252");

// The editor's file: byte order mark FF FE, then every row and a line feed, UTF-16 little endian.
std::string EncodeLayoutFile(const std::vector<std::string>& rows);

// One question of a layout, asked before the report is made.
struct CAskField {
    std::string name;
    std::string answer;
    std::uint16_t control = 0; // identifier of its edit field: 9000 for the first, counting up
    bool operator==(const CAskField&) const = default;
};
inline constexpr std::uint16_t kFirstAskControl = 9000;

// Every "$(A:name)" of the text lines, each name once, in order of first appearance.
std::vector<CAskField> CollectAskFields(const std::vector<std::string>& lines);

} // namespace qrn
