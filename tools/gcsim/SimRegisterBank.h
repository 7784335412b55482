#pragma once

#include "core/comm/ModbusFrame.h"
#include "tools/gcsim/RegisterCodec.h"
#include "tools/gcsim/SimVariable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrn::sim {

// The register space of one simulated device: the typed value of every variable, the register
// image a master reads (kept in step with the values) and a few fixed registers that belong to
// the device itself rather than to a variable (the identification block). Not thread-safe; the
// owning device locks.
class SimRegisterBank {
public:
    static constexpr int kRegisterSpace = 65536;
    static constexpr int kNoVariable = -1;

    SimRegisterBank(std::vector<SimVariable> variables, SimCoding coding);

    const std::vector<SimVariable>& variables() const { return m_variables; }
    int indexOf(std::string_view macro) const; // kNoVariable when the version lacks it
    int variableAt(int reg) const;             // the variable serving a register, or kNoVariable

    const SimValue& value(int index) const { return m_values.at(static_cast<std::size_t>(index)); }
    void setValue(int index, const SimValue& value);

    SimCoding coding() const { return m_coding; }
    void setCoding(SimCoding coding); // re-codes every variable

    // A register the device answers by itself; reads see it even where a variable lies below
    // it, and no master may write it.
    void setFixedRegister(int reg, std::uint16_t wireValue);

    // The exception code a request is refused with; nothing when it is carried out.
    using Refusal = std::optional<modbus::ExceptionCode>;

    // Wire bytes of registers [start, start + count). Exception 2 unless the first and the
    // last register are served: a master bridges short gaps between its blocks, and a gap
    // inside a read reads as zero.
    Refusal read(int start, int count, std::vector<std::uint8_t>& out) const;

    // Checks and applies a master's write of whole variables. `alternateAccess` selects the
    // gateway's access kinds. On success `changed` lists the variables whose values changed.
    Refusal write(int start, int count, const std::uint8_t* wire, bool alternateAccess,
                          std::vector<int>& changed);

private:
    void encodeInto(int index);
    bool isServed(int reg) const;

    std::vector<SimVariable> m_variables;
    std::vector<SimValue> m_values;
    std::unordered_map<std::string, int> m_indexOfMacro;
    std::vector<std::uint8_t> m_image;     // 2 bytes per register, high byte first
    std::vector<std::int32_t> m_owner;     // variable index per register, or kNoVariable
    std::vector<bool> m_fixed;
    SimCoding m_coding;
};

} // namespace qrn::sim
