#pragma once

#include "tools/gcsim/SimDeviceConfig.h"
#include "tools/gcsim/SimServer.h"

#include <string>
#include <vector>

namespace qrn::sim {

// One device of the command line and where it is served.
struct SimDeviceSetup {
    SimEndpoint::Kind kind = SimEndpoint::Kind::Tcp;
    std::string host = "127.0.0.1";
    int port = 502;
    SimSerialConfig serial;
    SimDeviceConfig device;
    int vncPort = -1;          // front-panel display on this TCP port (0: any free port; -1: none)
    std::string vncPassword;   // its password; empty: any password is accepted
    int httpPort = -1;      // web server of the device on host:httpPort (0: any free port; -1: none)
    bool operator==(const SimDeviceSetup&) const = default;
};

struct SimOptions {
    std::vector<SimDeviceSetup> devices;
    std::string matrixFolder; // empty: the program's shipped data folder
    double speed = 1.0;
    bool help = false;
    bool listVersions = false;
    bool trace = false;
    bool operator==(const SimOptions&) const = default;
};

// Parses the command line (without the program name). Per-device settings follow the
// endpoint they belong to, comma-separated:
//   --listen 127.0.0.1:15020,version=310,variant=gateway,byteorder=low,latency=200
//   --rtu pty,link=/tmp/gc1,unit=3,echo,badcrc=5
// "--defaults key=value,..." sets values for the devices that follow it.
// Returns an empty text on success, else what is wrong.
std::string parseSimOptions(const std::vector<std::string>& args, SimOptions& out);

std::string simUsage();

} // namespace qrn::sim
