#pragma once

#include "core/device/sDiagnosisLimits.h"

#include <cstdint>
#include <string>

namespace qrn {

// The persisted configuration of one device besides its name, measuring unit number and number
// state (those live in the device and travel beside the record). Field names are the element
// names of the site file. The device settings dialog edits a copy.
struct sDeviceRecord {
    bool mbisip = true;             // true: Modbus TCP, false: Modbus RTU on a serial port
    std::uint8_t mbadr = 1;         // Modbus unit id
    std::string ipadresse;
    std::string ChromPath;          // carried in the file only: always written empty
    int ipport = 502;
    std::string vnc_password;
    int vnc_ipport = 4831;
    std::string http_password;
    int httpport = 80;              // web server port; written to the site file only when not 80
    std::string comport;
    int baud = 38400;
    std::string bps = "8N1";
    int mbtimeout = 50;             // serial character timeout, ms
    bool ignore_messwerknr = false;
    sDiagnosisLimits diagnosis;

    bool operator==(const sDeviceRecord&) const = default;
};

} // namespace qrn
