#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace qrn::sim {

// Data types of a device variable, numbered as the variable matrix numbers them.
enum class SimType : std::uint8_t {
    Float = 0,
    Integer = 1,
    Menue = 2,
    Double = 3,
    Unixtime = 4,
    Text = 5,
    Long = 6,
    Code = 7,
    Head = 8,
};

// One variable as the simulated device serves it: where it lives in the register space, how it
// is coded and whether a master may write it. Taken from a row of the variable matrix.
struct SimVariable {
    std::string macro;
    int reg = 0;
    int count = 0;
    SimType type = SimType::Integer;
    bool writable = false;          // access kind of an analyser
    bool writableAlternate = false; // access kind of a gateway ("GCVariante" 1)
    bool isUnsigned = false;
    int optionCount = 0;            // Menue: number of option texts; 0 = no limit known
    // Range a device accepts for a written number, and the value it starts with (the matrix
    // rows carry them beside the variable).
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
    std::string initial;

    bool operator==(const SimVariable&) const = default;
};

inline bool isTextType(SimType type)
{
    return type == SimType::Text || type == SimType::Code;
}

} // namespace qrn::sim
