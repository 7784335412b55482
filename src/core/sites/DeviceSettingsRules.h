#pragma once

#include "core/sites/sDeviceRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

// Reads one unsigned number the way "%u" does: leading white space, an optional sign, digits;
// what follows is not looked at. False when no digit is there or the number does not fit.
bool ScanUnsigned(std::string_view text, std::uint64_t& value);

// A device address as the page accepts it: four numbers joined by dots and nothing after them,
// each below 255 (255 is a broadcast address), not all four 0.
bool IsValidIpAddress(std::string_view text);

// The texts of the Modbus page as typed.
struct sModbusPageFields {
    std::string mbadr;
    std::string ipadresse;
    std::string ipport;
    std::string vnc_password;
    std::string vnc_ipport;
    std::string http_password;
    bool operator==(const sModbusPageFields&) const = default;
};

sModbusPageFields FieldsFromRecord(const sDeviceRecord& record);

// The other devices of the dialog's list, for the duplicate address rule: with the port, two
// devices may share an address (a gateway in front of several, the simulator on loopback) as
// long as the pair address:port differs.
struct sOtherDevice {
    std::string name;
    bool mbisip = true;
    std::string ipadresse;
    int ipport = 502;
};

enum class EPageField { None, ModbusAddress, IpAddress, IpPort, VncPort };

struct sPageCheck {
    std::string error; // empty: every field was taken
    EPageField focus = EPageField::None;
    bool operator==(const sPageCheck&) const = default;
};

// Takes the page's texts into `edit` by the page rules, stopping at the first refused field.
// A device on a serial port accepts any address text, and empty or invalid ports become the
// defaults 502 and 4831, since they mean nothing to it.
sPageCheck TakeModbusPage(const sModbusPageFields& fields, sDeviceRecord& edit,
                          const std::vector<sOtherDevice>& others);

// `base` followed by " %u", one higher than the highest number that pattern reads from `names`.
std::string NextNumberedName(const std::string& base, const std::vector<std::string>& names);

} // namespace qrn
