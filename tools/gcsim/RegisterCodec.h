#pragma once

#include "tools/gcsim/SimVariable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qrn::sim {

// How multi-register numbers are ordered on the wire (register 2017 of the device).
enum class ByteOrder : std::uint8_t { LowWordFirst = 0, HighWordFirst = 1 };

// How Text and Code variables are coded ("ModbusTcpTextMode"): 8-bit characters of code page
// 437, or UTF-16 code units.
enum class TextMode : std::uint8_t { CodePage437 = 0, Utf16 = 1 };

struct SimCoding {
    ByteOrder byteOrder = ByteOrder::HighWordFirst;
    TextMode textMode = TextMode::CodePage437;
    bool operator==(const SimCoding&) const = default;
};

// The typed content of a variable: numbers for every numeric type, UTF-8 text for Text/Code.
struct SimValue {
    double number = 0.0;
    std::string text;
    bool operator==(const SimValue&) const = default;
};

// Turns typed values into the register bytes a device puts on the wire and back. A master
// reorders the received bytes by type, byte order and text mode and then reads them as
// little-endian memory; the device has to produce exactly the bytes for which that reordering
// yields the value. Since each reordering is its own inverse, encoding builds the memory image
// and applies the same reordering. Wire bytes: two per register, high byte first.
class RegisterCodec {
public:
    explicit RegisterCodec(SimCoding coding) : m_coding(coding) {}

    // 2 x variable.count wire bytes. Numbers out of the type's range are clamped; a text that
    // cannot be coded gets "?" for the characters that do not fit.
    std::vector<std::uint8_t> encode(const SimVariable& variable, const SimValue& value) const;

    // Reads wire bytes of the variable (2 x count); the inverse of encode for every value that
    // fits the type. Returns false when the text bytes cannot be read.
    bool decode(const SimVariable& variable, const std::uint8_t* wire, SimValue& value) const;

    // The reordering of one buffer for the type, in place (its own inverse).
    void reorder(SimType type, std::uint8_t* bytes, std::size_t size) const;

private:
    SimCoding m_coding;
};

} // namespace qrn::sim
