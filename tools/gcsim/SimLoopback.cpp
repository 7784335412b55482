/*
 * Starts one simulated device on the loopback interface, on ports the system picks, for a program
 * or test that needs a live endpoint.
 */
#include "tools/gcsim/SimLoopback.h"

#include "tools/gcsim/SimMatrix.h"

namespace qrn::sim {

// Each failing step returns at once with error set and no server. Version 0 picks the newest
// matrix version. On success the started server and the ports it actually bound are returned.
SimLoopbackDevice startLoopbackDevice(const std::string& matrixFolder, SimDeviceConfig config, int version,
                                      SimLoopbackPanel panel, std::function<void(const std::string&)> trace)
{
    SimLoopbackDevice result;
    SimMatrix matrix;
    if (result.error = matrix.load(matrixFolder); !result.error.empty())
        return result;
    result.matrixVersion = version ? version : matrix.newestVersion();
    std::vector<SimVariable> layout;
    if (result.error = matrix.layout(result.matrixVersion, layout); !result.error.empty())
        return result;
    auto server = std::make_unique<SimServer>();
    auto device = std::make_shared<SimDevice>(std::move(config), std::move(layout), result.matrixVersion);
    if (result.error = server->addTcpDevice(std::move(device), "127.0.0.1", 0); !result.error.empty())
        return result;
    if (panel.serve) {
        if (result.error = server->addVncPanel(0, "127.0.0.1", 0, panel.password); !result.error.empty())
            return result;
        // The server is new, so the panel just added is at index 0; the same holds for the TCP
        // endpoint below.
        result.panelPort = server->panelEndpoints()[0].port;
    }
    if (trace)
        server->setTrace(std::move(trace));
    server->start();
    result.port = server->endpoints()[0].port;
    result.server = std::move(server);
    return result;
}

} // namespace qrn::sim
