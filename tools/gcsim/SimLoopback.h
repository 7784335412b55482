#pragma once

#include "tools/gcsim/SimServer.h"

#include <functional>
#include <memory>
#include <string>

namespace qrn::sim {

// A simulated device of a shipped matrix version served on an ephemeral loopback port: the
// living device for tests of other subsystems.
//
//   auto gc = startLoopbackDevice(std::string(QRN_BINARY_DIR) + "/stage");
//   ASSERT_EQ(gc.error, "");
//   settings.ipAddress = "127.0.0.1"; settings.tcpPort = gc.port;
struct SimLoopbackDevice {
    std::unique_ptr<SimServer> server; // serving until destroyed
    int port = 0;
    int matrixVersion = 0;
    int panelPort = 0;                 // the front panel's port (0: no panel)
    std::string error;                 // empty when the device runs
    SimDevice& device() { return server->device(0); }
};

// Serve the front panel too, with this password (empty: any password is accepted).
struct SimLoopbackPanel {
    bool serve = false;
    std::string password;
};

// `matrixFolder` holds the matrix files (the staged program tree); version 0 takes the newest.
// The trace, when given, receives the server's trace lines.
SimLoopbackDevice startLoopbackDevice(const std::string& matrixFolder, SimDeviceConfig config = {},
                                      int version = 0, SimLoopbackPanel panel = {},
                                      std::function<void(const std::string&)> trace = {});

} // namespace qrn::sim
