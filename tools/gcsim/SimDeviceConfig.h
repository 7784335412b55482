#pragma once

#include "tools/gcsim/RegisterCodec.h"
#include "tools/gcsim/SimProcess.h"

#include <string>
#include <vector>

namespace qrn::sim {

// An exception code a device answers instead of the data for any request that touches the
// registers first..last (with writesOnly: any write; reads are answered as usual).
struct SimForcedException {
    int first = 0;
    int last = 0;
    int code = 4;
    bool writesOnly = false;
    bool operator==(const SimForcedException&) const = default;
};

// Faults a technician can switch on to see how the program copes.
struct SimFaults {
    int latencyMs = 0;      // every answer leaves this late
    int dropEvery = 0;      // every n-th request closes the connection (TCP) unanswered
    int silenceEvery = 0;   // every n-th request stays unanswered (1: the device is mute)
    int badCrcEvery = 0;    // RTU: every n-th answer carries a wrong CRC
    bool echo = false;      // RTU: the line echoes each request first (RS-485 converter)
    int outageEvery = 0;    // every this many seconds of device time the device falls silent...
    int outageFor = 0;      // ...for this many seconds (a pulled cable, a rebooting device)
    std::vector<SimForcedException> exceptions;
    bool operator==(const SimFaults&) const = default;
};

// Serial line of an RTU device; an empty path or "pty" creates a pseudo-terminal.
struct SimSerialConfig {
    std::string path;
    std::string link;       // optional symbolic link to the pseudo-terminal, for a stable name
    int baud = 9600;
    std::string format = "8N1";
    bool operator==(const SimSerialConfig&) const = default;
};

struct SimDeviceConfig {
    std::string name;              // shown in the start-up lines
    int matrixVersion = 0;         // 0: the newest installed version
    int variant = 0;               // "GCVariante": 0 analyser GC5820, 1 gateway GC5830
    SimCoding coding;
    int unitId = 1;
    long measuringUnitNo = 4711;   // "GasAnalyzerNo"
    int exchangeAfter = 0;         // after this many seconds of device time (0: never)...
    long exchangedUnitNo = 0;      // ...the device reports this number, as if it had been exchanged
    int typeCode = 1002;           // register 16; 1001/1003 or others make a foreign device
    SimProcessConfig process;
    SimFaults faults;
    std::string archivePassword = "gcarchiv"; // basic authentication of the archives, user "gcuser"
    double flowVelocity = 8.0;     // gateway: axial gas velocity in m/s that its raw paths show
    bool operator==(const SimDeviceConfig&) const = default;
};

} // namespace qrn::sim
