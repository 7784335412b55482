/*
 * Keeps each simulated variable's typed value and a big-endian register image in step. The
 * constructor maps every register to the variable that owns it and seeds the values from their
 * initial text; each later change of a value or of the coding re-encodes the affected variables
 * into the image through RegisterCodec. Fixed registers are written straight into the image and
 * are then skipped by re-encoding and refused to masters. Reads copy image bytes, while writes
 * decode whole variables, check all of them and only then store and re-encode them.
 */
#include "tools/gcsim/SimRegisterBank.h"

#include <algorithm>
#include <cstdlib>

namespace qrn::sim {

// m_image holds two bytes per register and m_owner and m_fixed one entry per register, for all
// 65536 addresses.
SimRegisterBank::SimRegisterBank(std::vector<SimVariable> variables, SimCoding coding)
    : m_variables(std::move(variables)),
      m_values(m_variables.size()),
      m_image(2 * kRegisterSpace, 0),
      m_owner(kRegisterSpace, kNoVariable),
      m_fixed(kRegisterSpace, false),
      m_coding(coding)
{
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        const SimVariable& variable = m_variables[i];
        // emplace leaves an existing key alone, so a macro that appears again keeps the index of
        // its first row.
        m_indexOfMacro.emplace(variable.macro, static_cast<int>(i)); // first row of a macro wins
        // Where variables overlap, a register stays with the lower-indexed one; addresses outside
        // the space are skipped, so a variable at 65534 with count 4 owns only 65534 and 65535.
        for (int r = variable.reg; r < variable.reg + variable.count && r < kRegisterSpace; ++r) {
            if (r >= 0 && m_owner[r] == kNoVariable)
                m_owner[r] = static_cast<std::int32_t>(i);
        }
    }
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        const SimVariable& variable = m_variables[i];
        SimValue& value = m_values[i];
        if (isTextType(variable.type)) {
            value.text = variable.initial;
        } else if (!variable.initial.empty()) {
            char* end = nullptr;
            const double number = std::strtod(variable.initial.c_str(), &end);
            // The number is taken only when strtod consumes the whole text: "12.5" gives 12.5,
            // while "12.5 bar" leaves the value as SimValue default-constructs it.
            if (*end == '\0')
                value.number = number;
        }
        // Every variable, text or not, is encoded here so the image matches the values before the
        // first request.
        encodeInto(static_cast<int>(i));
    }
}

int SimRegisterBank::indexOf(std::string_view macro) const
{
    auto it = m_indexOfMacro.find(std::string(macro));
    return it == m_indexOfMacro.end() ? kNoVariable : it->second;
}

int SimRegisterBank::variableAt(int reg) const
{
    return reg < 0 || reg >= kRegisterSpace ? kNoVariable : m_owner[static_cast<std::size_t>(reg)];
}

void SimRegisterBank::setValue(int index, const SimValue& value)
{
    // at() throws on a bad index before anything is encoded.
    m_values.at(static_cast<std::size_t>(index)) = value;
    encodeInto(index);
}

void SimRegisterBank::setCoding(SimCoding coding)
{
    // Fixed registers keep their wire values through a change of coding, because encodeInto skips
    // them.
    m_coding = coding;
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        encodeInto(static_cast<int>(i));
}

void SimRegisterBank::setFixedRegister(int reg, std::uint16_t wireValue)
{
    // m_owner is left as it is, so variableAt still reports a variable lying below a fixed
    // register. High byte first: 0x1234 is stored as 0x12, 0x34.
    m_fixed.at(static_cast<std::size_t>(reg)) = true;
    m_image[2 * reg] = static_cast<std::uint8_t>(wireValue >> 8);
    m_image[2 * reg + 1] = static_cast<std::uint8_t>(wireValue);
}

void SimRegisterBank::encodeInto(int index)
{
    const SimVariable& variable = m_variables[static_cast<std::size_t>(index)];
    // The codec yields two bytes per register of the variable, taken as bytes[2i] and bytes[2i+1];
    // registers out of range or fixed are skipped, so part of a variable can stay hidden.
    const auto bytes = RegisterCodec(m_coding).encode(variable, m_values[static_cast<std::size_t>(index)]);
    for (int i = 0; i < variable.count; ++i) {
        const int r = variable.reg + i;
        if (r < 0 || r >= kRegisterSpace || m_fixed[r])
            continue;
        m_image[2 * r] = bytes[2 * i];
        m_image[2 * r + 1] = bytes[2 * i + 1];
    }
}

bool SimRegisterBank::isServed(int reg) const
{
    // No bounds check here; read and write check the range before calling.
    return m_fixed[reg] || m_owner[reg] != kNoVariable;
}

SimRegisterBank::Refusal SimRegisterBank::read(int start, int count, std::vector<std::uint8_t>& out) const
{
    if (start < 0 || count < 1 || start + count > kRegisterSpace)
        return modbus::ExceptionCode::IllegalDataAddress;
    // Only the ends must be served: with variables at 100..101 and 104..105, a read of 100 with
    // count 6 succeeds and registers 102 and 103 come back as zero bytes.
    if (!isServed(start) || !isServed(start + count - 1))
        return modbus::ExceptionCode::IllegalDataAddress;
    out.resize(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        const int r = start + i;
        const bool served = isServed(r);
        out[2 * i] = served ? m_image[2 * r] : 0;
        out[2 * i + 1] = served ? m_image[2 * r + 1] : 0;
    }
    return std::nullopt;
}

SimRegisterBank::Refusal SimRegisterBank::write(int start, int count, const std::uint8_t* wire,
                                       bool alternateAccess, std::vector<int>& changed)
{
    changed.clear();
    if (start < 0 || count < 1 || start + count > kRegisterSpace)
        return modbus::ExceptionCode::IllegalDataAddress;
    const int end = start + count;
    // Unlike a read, every register of a write must be served.
    for (int r = start; r < end; ++r) {
        if (!isServed(r))
            return modbus::ExceptionCode::IllegalDataAddress;
    }
    // A fixed register inside the range refuses the write with IllegalDataValue rather than
    // IllegalDataAddress.
    for (int r = start; r < end; ++r) {
        if (m_fixed[r])
            return modbus::ExceptionCode::IllegalDataValue;
    }

    // Every variable the write touches must lie wholly inside it and be writable; checked for
    // all of them before anything changes, so a refused write leaves the device as it was.
    std::vector<std::pair<int, SimValue>> updates;
    const RegisterCodec codec(m_coding);
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        const SimVariable& variable = m_variables[i];
        // Variables that do not overlap [start, end) are skipped, and so is any with count 0 or
        // less.
        if (variable.count <= 0 || variable.reg >= end || variable.reg + variable.count <= start)
            continue;
        // A write that covers only part of a variable is refused.
        if (variable.reg < start || variable.reg + variable.count > end)
            return modbus::ExceptionCode::IllegalDataValue;
        if (!(alternateAccess ? variable.writableAlternate : variable.writable))
            return modbus::ExceptionCode::IllegalDataValue;
        SimValue value;
        // The variable's bytes start 2 * (reg - start) into the wire data: writing from 100, a
        // variable at 102 is decoded from wire + 4.
        if (!codec.decode(variable, wire + 2 * (variable.reg - start), value))
            return modbus::ExceptionCode::IllegalDataValue;
        // A menu value must be an option index from 0 to optionCount - 1.
        if (variable.type == SimType::Menue && variable.optionCount > 0 &&
            (value.number < 0 || value.number >= variable.optionCount))
            return modbus::ExceptionCode::IllegalDataValue;
        // Written as a negated range test, so a NaN also fails it.
        if (!isTextType(variable.type) && !(value.number >= variable.minimum && value.number <= variable.maximum))
            return modbus::ExceptionCode::IllegalDataValue;
        updates.emplace_back(static_cast<int>(i), std::move(value));
    }
    // Runs only after every touched variable passed; the comparison comes before setValue so
    // `changed` lists only values that really differ.
    for (auto& [index, value] : updates) {
        if (!(m_values[static_cast<std::size_t>(index)] == value))
            changed.push_back(index);
        setValue(index, value);
    }
    return std::nullopt;
}

} // namespace qrn::sim
