#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

struct CDeviceValue;

// One entry of a parameter set: a variable, its value text as found in the file (trimmed) and
// the value as the device's register image (wire order, 2 x register count bytes), ready for a
// Modbus write.
struct sParWert {
    const CDeviceValue* variable = nullptr;
    std::string text;
    std::vector<std::uint8_t> registers;
    int line = 0;  // 1-based line of the file
    int spare = 0; // not interpreted
    bool operator==(const sParWert&) const = default;
};

using sParSet = std::vector<sParWert>;

} // namespace qrn
