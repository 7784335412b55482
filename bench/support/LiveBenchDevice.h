#pragma once

// A simulated analyser on loopback and the program's device connected to it, identified and with
// its status table read once: the living device of the benchmarks that need real register data.

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CVariableMatrix.h"
#include "tools/gcsim/SimMatrix.h"
#include "tools/gcsim/SimServer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qrn::bench {

inline const std::string& stagedProgramFolder()
{
    static const std::string stage = std::string(QRN_BINARY_DIR) + "/stage";
    return stage;
}

// The shipped matrix as the program loads it, once per benchmark program.
inline CVariableMatrix& shippedMatrix()
{
    static CVariableMatrix matrix;
    static const bool loaded = [] {
        const auto appData = std::filesystem::temp_directory_path() / "qrn-bench-appdata";
        std::filesystem::create_directories(appData);
        matrix.load(sMatrixFolders{stagedProgramFolder(), appData.string()});
        return true;
    }();
    (void)loaded;
    return matrix;
}

struct LiveBenchDevice {
    LiveBenchDevice() : model(shippedMatrix()), device("GC1", 0, 0, model, messages, events)
    {
        sim::SimMatrix simMatrix;
        simMatrix.load(stagedProgramFolder());
        std::vector<sim::SimVariable> layout;
        simMatrix.layout(simMatrix.newestVersion(), layout);
        peer = std::make_shared<sim::SimDevice>(sim::SimDeviceConfig{}, layout, simMatrix.newestVersion());
        server.addTcpDevice(peer, "127.0.0.1", 0);
        server.start();
        sModbusSettings settings;
        settings.ipAddress = "127.0.0.1";
        settings.tcpPort = server.endpoints().at(0).port;
        device.Master().SetSettings(settings);
        sModbusTimings timings;
        timings.pauseAfterTcpResponseMs = 1;
        timings.idlePauseMs = 5;
        device.Master().SetTimings(timings);
        device.Master().Start();
        device.Reader().now = [this] { return ++clock; };
        device.Reader().Start();
        for (int i = 0; i < 1000 && !device.Reader().Ready(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            device.Reader().Step();
        }
    }
    ~LiveBenchDevice() { server.stop(); }

    sim::SimServer server{1.0};
    std::shared_ptr<sim::SimDevice> peer;
    CMessageLists messages;
    CDeviceEvents events;
    CValueModel model;
    CDevice device;
    std::int64_t clock = 1000;
};

// One device for the whole benchmark program.
inline LiveBenchDevice& live()
{
    static LiveBenchDevice setup;
    return setup;
}

} // namespace qrn::bench
