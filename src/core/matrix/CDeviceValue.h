#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

struct sAccessKind;
struct CBitNames;

// Data type of a variable; the number is the type code used by the cache and the value model.
enum class EValueType : std::int32_t {
    Float = 0,    // 32-bit IEEE float, 2 registers
    Integer = 1,  // 16-bit integer, 1 register
    Menue = 2,    // 16-bit index into the option texts
    Double = 3,   // 64-bit IEEE double, 4 registers
    Unixtime = 4, // 32-bit seconds since 1970
    Text = 5,     // register count x 2 characters
    Long = 6,     // 32-bit signed integer, 2 registers
    Code = 7,     // like Text
    Head = 8,     // no value: a menu heading grouping the rows after it
};

inline constexpr int kValueTypeCount = 9;

// Name of a type code as written in matrix files; "???" for a code outside the table.
const char* valueTypeName(int code);
// Type of a column text; false when it is none of the nine names (exact case).
bool parseValueType(std::string_view name, EValueType& out);

// Menu position such as 3.2.1, ordered part by part as unsigned numbers.
struct sCoordinate {
    std::uint16_t part[3] = {0, 0, 0};
    auto operator<=>(const sCoordinate&) const = default;
    bool operator==(const sCoordinate&) const = default;
    std::string text() const; // "3.2.1"
    // Number of leading non-zero parts: 1.0.0 is 1, 1.2.0 is 2, 1.2.3 is 3, 0.x.y is 0.
    int level() const;
};

// A variable descriptor: one matrix row, shared by every installed version whose row for the
// macro is identical. Owned by the matrix and read-only once loading is done. Descriptors with
// the same macro form a ring through `nextVariant` (a lone descriptor points to itself).
struct CDeviceValue {
    CDeviceValue() : nextVariant(this) {}
    CDeviceValue(const CDeviceValue&) = delete;
    CDeviceValue& operator=(const CDeviceValue&) = delete;

    std::string macro;
    std::uint32_t versionMask = 0;          // bit i: valid in the i-th installed version
    sCoordinate coordinate;
    std::string letterCoordinate;           // older menu position form; empty in current files
    std::int32_t letterNumber = 0;
    std::string textColumn14, textColumn15, textColumn16;
    const CDeviceValue* group = nullptr;    // enclosing Head (a Head: its parent Head)
    const CDeviceValue* nextVariant;        // ring of descriptors with the same macro
    std::int32_t registerNo = 0;            // first holding register, 0..65534
    std::int32_t registerCount = 0;         // 0..20
    const sAccessKind* accessKind = nullptr;
    const sAccessKind* alternateAccessKind = nullptr;
    EValueType type = EValueType::Float;
    std::int32_t index = -1;                // position in the matrix's list of all descriptors
    std::uint32_t hexValue = 0;
    bool isUnsigned = false;                // Integer/Long with an unsigned or hex conversion
    bool isHexadecimal = false;             // display format ends in x or X
    std::string unit;                       // a leading "&" makes it a unit reference
    std::array<std::vector<std::string>, 3> options; // Menue/Head option texts de, en, ru
    std::string description;
    const CDeviceValue* unitSource = nullptr;
    std::string format;                     // printf-style display format
    std::array<std::string, 3> texts;       // name shown to the user: de, en, ru
    const CBitNames* bitNames = nullptr;

    bool isUnitReference() const { return !unit.empty() && unit[0] == '&'; }
    std::string_view unitReferenceMacro() const { return std::string_view(unit).substr(1); }
    // The rows of two versions are the same variable (the rule that lets versions share one
    // descriptor): coordinate, macro, register, both access kinds, type, count, unit, format,
    // the three texts, German and English options, bit names.
    bool sameRowAs(const CDeviceValue& other) const;
};

// Ordering of descriptors in versions, macro heads and head groups.
inline bool coordinateLess(const CDeviceValue* a, const CDeviceValue* b)
{
    return a->coordinate < b->coordinate;
}

} // namespace qrn
