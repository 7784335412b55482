#pragma once

#include <array>
#include <string>

namespace qrn {

struct CDeviceValue;

// Names of the sixteen bits of one status word, for a range of matrix versions. An entry names
// one variable exactly (digitPosition -1) or a family of per-stream variables whose macros
// differ in one digit (the macro holds "0" at digitPosition).
struct CBitNames {
    std::string macro;
    int position = 0;          // index in the table (order of the German file)
    int digitPosition = -1;
    int firstVersion = 0;
    int lastVersion = 65535;
    std::array<std::array<std::string, 16>, 3> names; // [language][bit]
    std::array<bool, 16> red{};                       // bit is an alarm
    bool status = true;                               // listed in the status bits window

    bool operator==(const CBitNames&) const = default;
    // The entry names `macro` in matrix version `version`.
    bool fits(const std::string& candidate, int version) const;
};

// One status word of a device: the entry and, per stream 1..8, the descriptor of that stream
// (an exact entry has only the one of stream 1).
struct sBitNameEntry {
    const CBitNames* entry = nullptr;
    std::array<const CDeviceValue*, 8> streams{};
    bool operator==(const sBitNameEntry&) const = default;
};

} // namespace qrn
