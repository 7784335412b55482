#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// The connection settings a master needs; the site store's device record maps onto this
// ("mbisip", "ipadresse", "ipport", "comport", "baud", "bps", "mbtimeout", "mbadr").
struct sModbusSettings {
    bool useTcp = true;
    std::string ipAddress;
    int tcpPort = 502;
    std::string comPort;          // serial device path kept as typed: /dev/ttyUSB0, /dev/pts/5
    int baud = 38400;
    std::string serialFormat = "8N1"; // data bits, parity letter, stop bits
    int charTimeoutMs = 50;       // end-of-frame gap on the serial line, 50..1000
    std::uint8_t unitId = 1;
    bool operator==(const sModbusSettings&) const = default;
};

// Time limits of the master. The defaults are the device's; tests and benchmarks shorten them.
struct sModbusTimings {
    int tcpSendTimeoutMs = 2000;
    int tcpReceiveTimeoutMs = 2000;
    int pauseAfterTcpResponseMs = 50;
    int pauseAfterSendFailureMs = 500;
    int writeRetryPauseMs = 100;
    int writeReceiveAttempts = 100;
    int idlePauseMs = 100;        // nothing registered, or the transport is down
    int serialReadTotalMs = 1000;
    int serialWriteTotalMs = 100;
    bool operator==(const sModbusTimings&) const = default;
};

} // namespace qrn
