/*
 * Builds and serves a register map from an uploaded user Modbus list. load parses the file and
 * resolves each row's macro against the device's register bank. It checks every row and the order
 * of first registers, and only then replaces the entries and the stored file. entryAt finds the
 * entry that covers one register, using the map ordered by first register; maps and read build on
 * it. read encodes the whole value of each overlapping entry with encode, which converts between
 * number and text when the entry's format differs from the variable's, and copies only the
 * overlapping words.
 */
#include "tools/gcsim/SimUserModbus.h"

#include "core/usermodbus/CUsrMblList.h"
#include "core/usermodbus/UsrMblFile.h"
#include "core/usermodbus/UsrMblTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qrn::sim {

namespace {

// Casts through the underlying byte, so it depends on EValueType and SimType sharing one
// numbering.
SimType simTypeOf(EValueType type)
{
    return static_cast<SimType>(static_cast<std::uint8_t>(type));
}

} // namespace

std::string SimUserModbus::load(std::string bytes, const SimRegisterBank& bank)
{
    const sUsrMblParse parse = ParseUsrMblFile(bytes, kUsrMblFileName);
    if (!parse.error.empty())
        return parse.error;
    // The resolver looks each macro up in the bank; a name the bank lacks yields nullopt. It holds
    // the bank by reference and is used only within this call.
    CUsrMblList list([&bank](std::string_view macro) -> std::optional<sUsrMblVariable> {
        const int index = bank.indexOf(macro);
        if (index == SimRegisterBank::kNoVariable)
            return std::nullopt;
        const SimVariable& variable = bank.variables()[static_cast<std::size_t>(index)];
        return sUsrMblVariable{variable.reg, static_cast<EValueType>(variable.type), variable.macro};
    });
    list.setRows(parse.rows);
    std::map<int, Entry> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const sUsrMblRowState& state = list.states()[i];
        if (!state.valid()) {
            std::string reason;
            // Reports the first non-empty cell message, scanning the columns from register to
            // type.
            for (int column = kUsrMblRegister; column <= kUsrMblType && reason.empty(); ++column)
                reason = list.cellMessage(i, column);
            return "entry " + std::to_string(i + 1) + ": " + reason;
        }
        const sUsrMblType type = *FindUsrMblType(list.rows()[i].typeText[0]);
        Entry entry{state.registerNo, type.registerCount, simTypeOf(type.valueType), bank.indexOf(list.rows()[i].macro)};
        // First registers must rise strictly: a repeated one, or one below the highest so far,
        // refuses the whole list.
        if (entries.count(entry.reg) || (!entries.empty() && entries.rbegin()->first > entry.reg))
            return "entry " + std::to_string(i + 1) + ": registers out of order";
        entries.emplace(entry.reg, entry);
    }
    // Entries and file are replaced only after every row has passed, so a refused upload leaves
    // the list in force unchanged.
    m_entries = std::move(entries);
    m_file = std::move(bytes);
    return {};
}

const SimUserModbus::Entry* SimUserModbus::entryAt(int reg) const
{
    // upper_bound gives the first entry starting after reg, so the one before it is the only
    // candidate. With entries at 10 (count 2) and 20, reg 11 steps back to 10 and hits because 11
    // < 12, while reg 12 misses.
    auto it = m_entries.upper_bound(reg);
    if (it == m_entries.begin())
        return nullptr;
    --it;
    return reg < it->second.reg + it->second.count ? &it->second : nullptr;
}

bool SimUserModbus::maps(int start, int count) const
{
    if (entryAt(start))
        return true;
    // start itself is unmapped here, so the range counts as mapped only if a later entry begins
    // inside it: start 15, count 6 hits an entry at 20 since 20 < 21.
    const auto next = m_entries.upper_bound(start);
    return next != m_entries.end() && next->first < start + count;
}

std::vector<std::uint8_t> SimUserModbus::encode(const SimRegisterBank& bank, SimCoding coding, const Entry& entry) const
{
    const SimVariable& source = bank.variables()[static_cast<std::size_t>(entry.variable)];
    SimValue value = bank.value(entry.variable);
    // The entry's format, not the variable's: a float listed as "i" goes out as a rounded word,
    // a number listed as "S" as its text, a text listed as a number as the number it spells.
    if (isTextType(entry.type) && !isTextType(source.type)) {
        char text[32];
        // %.7g keeps seven significant digits, so 3.14159265 becomes 3.141593.
        std::snprintf(text, sizeof text, "%.7g", value.number);
        value.text = text;
    } else if (!isTextType(entry.type) && isTextType(source.type)) {
        // Text that does not begin with a number gives 0 from strtod.
        value.number = std::strtod(value.text.c_str(), nullptr);
    }
    SimVariable shape = source;
    shape.reg = entry.reg;
    shape.count = entry.count;
    shape.type = entry.type;
    // Unsignedness is kept only when both the entry and the source are integers; any other pairing
    // clears the flag.
    shape.isUnsigned = entry.type == SimType::Integer && source.type == SimType::Integer && source.isUnsigned;
    return RegisterCodec(coding).encode(shape, value);
}

SimRegisterBank::Refusal SimUserModbus::read(const SimRegisterBank& bank, SimCoding coding, int start, int count,
                                             std::vector<std::uint8_t>& out) const
{
    // Both ends must lie inside an entry; unmapped registers between them are allowed and stay
    // zero.
    if (start < 0 || count < 1 || start + count > SimRegisterBank::kRegisterSpace || !entryAt(start) ||
        !entryAt(start + count - 1))
        return modbus::ExceptionCode::IllegalDataAddress;
    out.assign(static_cast<std::size_t>(count) * 2, 0);
    auto it = m_entries.upper_bound(start);
    if (it != m_entries.begin())
        --it; // the entry that holds `start`, or one before it
    for (; it != m_entries.end() && it->first < start + count; ++it) {
        const Entry& entry = it->second;
        // The entry found before start may end before it, and is then skipped.
        if (entry.reg + entry.count <= start)
            continue;
        // The whole entry is encoded, then only registers inside both the entry and the request
        // are copied. Reading start 11, count 2 with two-register entries at 10 and 12 copies
        // bytes 2..3 of the first into out[0..1] and bytes 0..1 of the second into out[2..3].
        const std::vector<std::uint8_t> bytes = encode(bank, coding, entry);
        for (int r = std::max(entry.reg, start); r < std::min(entry.reg + entry.count, start + count); ++r) {
            out[2 * (r - start)] = bytes[2 * (r - entry.reg)];
            out[2 * (r - start) + 1] = bytes[2 * (r - entry.reg) + 1];
        }
    }
    return std::nullopt;
}

} // namespace qrn::sim
