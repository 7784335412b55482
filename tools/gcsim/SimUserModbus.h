#pragma once

#include "tools/gcsim/RegisterCodec.h"
#include "tools/gcsim/SimRegisterBank.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qrn::sim {

// The user Modbus list of one simulated device ("usrmbl.csv"): the file as it was last
// uploaded, served back byte for byte, and the register map it sets up. While a list is in
// force, a plain read (function code 0x03) that touches a register of the list is answered from
// the list: each entry's register holds its variable's current value in the entry's format and
// in the device's byte order and text mode. The program's own reads (0x43) always see the
// device's layout. Not thread-safe; the owning device locks.
class SimUserModbus {
public:
    // The file as uploaded; empty before the first upload.
    const std::string& file() const { return m_file; }

    // Takes an uploaded file. A list that does not read or does not fit the device's variables
    // (unknown macro, bad register or type, overlapping entries) is refused with the reason,
    // and the list in force stays.
    std::string load(std::string bytes, const SimRegisterBank& bank);

    // Whether the list maps any register of [start, start + count).
    bool maps(int start, int count) const;

    // Wire bytes of registers [start, start + count) from the list: exception 2 unless the first
    // and the last register are mapped; registers between entries read as zero.
    SimRegisterBank::Refusal read(const SimRegisterBank& bank, SimCoding coding, int start, int count,
                                  std::vector<std::uint8_t>& out) const;

private:
    struct Entry {
        int reg = 0;
        int count = 0;
        SimType type = SimType::Integer;
        int variable = SimRegisterBank::kNoVariable;
    };
    const Entry* entryAt(int reg) const;
    std::vector<std::uint8_t> encode(const SimRegisterBank& bank, SimCoding coding, const Entry& entry) const;

    std::string m_file;
    std::map<int, Entry> m_entries; // by first register
};

} // namespace qrn::sim
