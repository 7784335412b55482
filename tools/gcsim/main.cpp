// gcsim: simulated GC5820 analysers and GC5830 gateways on loopback addresses and serial lines.

#include "tools/gcsim/SimHttpServer.h"
#include "tools/gcsim/SimMatrix.h"
#include "tools/gcsim/SimOptions.h"
#include "tools/gcsim/SimServer.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

using namespace qrn::sim;

namespace {

// Shipped data lives one folder up from the program (stage/bin/gcsim -> stage/).
std::string defaultMatrixFolder()
{
    // Resolves the running executable through /proc/self/exe; if the link can't be read, the
    // current folder is used.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ".";
    // The first parent is the bin folder and the second is the stage folder.
    return self.parent_path().parent_path().string();
}

std::string describe(const SimDeviceSetup& setup, const SimEndpoint& endpoint, int version)
{
    const SimDeviceConfig& d = setup.device;
    // TCP devices show host and port; serial ones show the device path, plus the link name when
    // one is set.
    std::string where = endpoint.kind == SimEndpoint::Kind::Tcp
        ? "Modbus TCP " + endpoint.host + ":" + std::to_string(endpoint.port)
        : "Modbus RTU " + endpoint.path + (setup.serial.link.empty() ? "" : " (link " + setup.serial.link + ")");
    // Output longer than the buffer is cut short by snprintf.
    char text[512];
    std::snprintf(text, sizeof text, "%s: %s, matrix version %d, %s, unit %d, byte order %s, text mode %s, "
                  "measuring unit %ld%s",
                  d.name.c_str(), where.c_str(), version, d.variant == 1 ? "gateway" : "analyser", d.unitId,
                  d.coding.byteOrder == ByteOrder::HighWordFirst ? "high" : "low",
                  d.coding.textMode == TextMode::Utf16 ? "utf16" : "cp437", d.measuringUnitNo,
                  d.typeCode != SimDevice::kOwnTypeCode ? (", type code " + std::to_string(d.typeCode)).c_str() : "");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // The signals are taken by sigwait below; every thread started later inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    SimOptions options;
    const std::string error = parseSimOptions({argv + 1, argv + argc}, options);
    // help is checked before the error, so usage is printed even when other options fail to parse.
    if (options.help) {
        std::fputs(simUsage().c_str(), stdout);
        return 0;
    }
    // Bad options exit with 2; matrix and device setup failures below exit with 1.
    if (!error.empty()) {
        std::fprintf(stderr, "gcsim: %s\n", error.c_str());
        return 2;
    }

    SimMatrix matrix;
    const std::string folder = options.matrixFolder.empty() ? defaultMatrixFolder() : options.matrixFolder;
    if (auto loadError = matrix.load(folder); !loadError.empty()) {
        std::fprintf(stderr, "gcsim: %s\n", loadError.c_str());
        return 1;
    }
    // Listing versions needs the loaded matrix but starts no device.
    if (options.listVersions) {
        for (int version : matrix.versionNumbers())
            std::printf("%d\n", version);
        return 0;
    }

    SimServer server(options.speed);
    std::vector<int> versions;
    std::vector<std::unique_ptr<SimHttpServer>> webServers(options.devices.size());
    for (SimDeviceSetup& setup : options.devices) {
        // A matrix version of 0 selects the newest version the matrix has.
        const int version = setup.device.matrixVersion ? setup.device.matrixVersion : matrix.newestVersion();
        std::vector<SimVariable> layout;
        if (auto layoutError = matrix.layout(version, layout); !layoutError.empty()) {
            std::fprintf(stderr, "gcsim: %s: %s\n", setup.device.name.c_str(), layoutError.c_str());
            return 1;
        }
        // The server gets this pointer here, and the HTTP server below is built from the same
        // pointer.
        auto device = std::make_shared<SimDevice>(setup.device, std::move(layout), version);
        const std::string addError = setup.kind == SimEndpoint::Kind::Tcp
            ? server.addTcpDevice(device, setup.host, setup.port)
            : server.addRtuDevice(device, setup.serial);
        if (!addError.empty()) {
            std::fprintf(stderr, "gcsim: %s: %s\n", setup.device.name.c_str(), addError.c_str());
            return 1;
        }
        versions.push_back(version);
        if (setup.vncPort >= 0) {
            // A serial device has no host of its own, so its panel listens on loopback.
            const std::string host = setup.kind == SimEndpoint::Kind::Tcp ? setup.host : "127.0.0.1";
            // deviceCount() - 1 is the index of the device just added, because every earlier
            // device was added or main has already returned.
            if (auto panelError = server.addVncPanel(server.deviceCount() - 1, host, setup.vncPort, setup.vncPassword);
                !panelError.empty()) {
                std::fprintf(stderr, "gcsim: %s: front panel: %s\n", setup.device.name.c_str(), panelError.c_str());
                return 1;
            }
        }
        if (setup.httpPort >= 0) {
            auto web = std::make_unique<SimHttpServer>(device, setup.host);
            if (auto webError = web->start(setup.httpPort); !webError.empty()) {
                std::fprintf(stderr, "gcsim: %s: %s\n", setup.device.name.c_str(), webError.c_str());
                return 1;
            }
            // For the same reason versions.size() - 1 equals this device's position in
            // options.devices, so webServers lines up with the endpoints printed below.
            webServers[versions.size() - 1] = std::move(web);
        }
    }
    // The trace callback is set before start. It flushes each line so the line shows at once when
    // stdout is piped.
    if (options.trace) {
        server.setTrace([](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    }
    server.start();
    for (std::size_t i = 0; i < options.devices.size(); ++i) {
        // endpoints() and panelEndpoints() follow the order in which devices were added, which
        // matches options.devices.
        std::string line = describe(options.devices[i], server.endpoints()[i], versions[i]);
        for (const SimEndpoint& panel : server.panelEndpoints())
            if (panel.device == i)
                line += ", front panel " + panel.host + ":" + std::to_string(panel.port);
        if (webServers[i])
            line += ", HTTP " + webServers[i]->host() + ":" + std::to_string(webServers[i]->port());
        std::printf("%s\n", line.c_str());
    }
    std::printf("gcsim: %zu device(s) running; stop with Ctrl+C\n", options.devices.size());
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; the HTTP servers are then dropped before the Modbus
    // server stops.
    sigwait(&signals, &received);
    webServers.clear();
    server.stop();
    // Any signal other than SIGINT is reported as SIGTERM, the only other signal in the set.
    std::printf("gcsim: stopped (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    return 0;
}
