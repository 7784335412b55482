#pragma once

#include <array>
#include <cstdint>

namespace qrn {

// One access kind of a variable (columns 7 and 8 of a matrix row). The table is fixed; a
// descriptor points into it, so comparing pointers compares kinds.
struct sAccessKind {
    char letter = 'A';
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    bool writable = false;
    // Compared by the configuration check with the stored device configuration.
    bool isProtected = false;
    // Display name of the kind; supplied by the language catalogs only.
    int textNumber = 0;
};

inline constexpr std::array<sAccessKind, 7> kAccessKinds{{
    {'A', 255, 255, 255, false, false, 1655},
    {'E', 200, 0, 0, true, true, 1656},
    {'C', 255, 215, 0, true, false, 1657},
    {'N', 124, 147, 255, true, false, 1658},
    {'Z', 200, 0, 0, true, true, 1659},
    {'P', 255, 255, 255, false, false, 1660},
    {'I', 255, 255, 255, false, false, 1661},
}};

// The kind of a column text that is exactly one known letter; nullptr otherwise.
const sAccessKind* findAccessKind(const char* text, std::size_t length);
const sAccessKind* findAccessKind(char letter);

} // namespace qrn
