#pragma once

// A living device for the device tests: the simulator laid out from the shipped matrix, served on
// a loopback port, and the program's side (matrix, value model, device with its master).

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CVariableMatrix.h"
#include "tools/gcsim/SimMatrix.h"
#include "tools/gcsim/SimServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace qrn::test {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        m_path = (std::filesystem::temp_directory_path() / ("qrn-device-" + std::to_string(rd()) + std::to_string(rd()))).string();
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string stagedProgramFolder() { return std::string(QRN_BINARY_DIR) + "/stage"; }

// Records what a device tells the program.
class RecordingEvents : public CDeviceEvents {
public:
    void Warning(const CDevice&, const std::string& text) override { warnings.push_back(text); }
    void Information(const CDevice&, const std::string& text) override { informations.push_back(text); }
    void MatrixVersionChanged(CDevice&) override { ++versionChanges; }
    void MesswerkNrChanged(CDevice&, bool numberChanged) override { messwerkChanges.push_back(numberChanged); }
    EMesswerkChoice AskUnexpectedMesswerkNr(CDevice&, std::uint32_t, std::uint32_t reported) override
    {
        asked.push_back(reported);
        return answer;
    }
    void History(const CDevice&, const std::string& line) override { history.push_back(line); }

    std::vector<std::string> warnings, informations, history;
    std::vector<bool> messwerkChanges;
    std::vector<std::uint32_t> asked;
    EMesswerkChoice answer = EMesswerkChoice::CannotBe;
    int versionChanges = 0;
};

// The shipped matrix, loaded once per test program (it is read-only apart from the
// collect-missing list).
inline CVariableMatrix& shippedMatrix()
{
    static TempFolder appData;
    static std::unique_ptr<CVariableMatrix> matrix = [] {
        auto m = std::make_unique<CVariableMatrix>();
        m->load(sMatrixFolders{stagedProgramFolder(), appData.path()});
        return m;
    }();
    return *matrix;
}

// A simulated device on a loopback port, laid out from the shipped matrix. Device time runs at
// `speed` times the clock.
class SimPeer {
public:
    // With `panelPassword` the device also serves its front panel (an empty password lets any
    // password in); `trace` receives the server's trace lines.
    SimPeer(sim::SimDeviceConfig config, double speed, std::optional<std::string> panelPassword = std::nullopt,
            std::function<void(const std::string&)> trace = {})
        : server(speed)
    {
        sim::SimMatrix simMatrix;
        EXPECT_EQ(simMatrix.load(stagedProgramFolder()), "");
        const int version = config.matrixVersion ? config.matrixVersion : simMatrix.newestVersion();
        std::vector<sim::SimVariable> layout;
        EXPECT_EQ(simMatrix.layout(version, layout), "");
        device = std::make_shared<sim::SimDevice>(config, layout, version);
        EXPECT_EQ(server.addTcpDevice(device, "127.0.0.1", 0), "");
        if (panelPassword) {
            EXPECT_EQ(server.addVncPanel(0, "127.0.0.1", 0, *panelPassword), "");
            panelPort = server.panelEndpoints().at(0).port;
        }
        if (trace)
            server.setTrace(std::move(trace));
        server.start();
        port = server.endpoints().at(0).port;
    }
    ~SimPeer() { server.stop(); }

    sim::SimServer server;
    std::shared_ptr<sim::SimDevice> device;
    int port = 0;
    int panelPort = 0; // 0: no front panel
};

// A living device without scheduled errors: the tests set them.
class LivePeer : public SimPeer {
public:
    explicit LivePeer(sim::SimDeviceConfig config) : SimPeer(withoutEvents(config), 1.0) {}

private:
    static sim::SimDeviceConfig withoutEvents(sim::SimDeviceConfig config)
    {
        config.process.eventPeriodSeconds = 0;
        return config;
    }
};

// The simulator whose device time moves only when the test advances it (so the process neither
// clears error registers a test has set nor runs past a scheduled event), with its schedule of
// warnings and errors (an event period of 0 switches it off).
class ScheduledPeer : public SimPeer {
public:
    explicit ScheduledPeer(int eventPeriod) : SimPeer(withEvents(eventPeriod), 1e-9) {}

private:
    static sim::SimDeviceConfig withEvents(int eventPeriod)
    {
        sim::SimDeviceConfig config;
        config.process.eventPeriodSeconds = eventPeriod;
        return config;
    }
};

// Polls `condition` every 10 ms for up to 10 s (a ceiling, not a measured time).
inline bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

inline sModbusTimings fastTimings()
{
    sModbusTimings t;
    t.pauseAfterTcpResponseMs = 1;
    t.idlePauseMs = 5;
    t.writeRetryPauseMs = 5;
    t.pauseAfterSendFailureMs = 20;
    return t;
}

// Connects a device's master to a port on loopback with short pauses and gives its reader a clock
// that the test owns.
inline void connectToLoopback(CDevice& device, int port, std::int64_t& clock)
{
    sModbusSettings settings;
    settings.useTcp = true;
    settings.ipAddress = "127.0.0.1";
    settings.tcpPort = port;
    device.Master().SetSettings(settings);
    device.Master().SetTimings(fastTimings());
    device.Reader().now = [&clock] { return ++clock; };
    device.Master().Start();
}

// Steps the reader (as the one-second timer does) until it has identified the device and read its
// status table once.
inline bool identifyDevice(CDevice& device)
{
    device.Reader().Start();
    return eventually([&device] {
        device.Reader().Step();
        return device.Reader().Ready();
    });
}

inline const CDeviceValue* findFor(const CDevice& device, const char* macro)
{
    const sMatrixDevice md = device.MatrixDevice();
    return device.Model().Matrix().find(&md, macro);
}

// The program's side of one device connected to a port on loopback.
struct ProgramSide {
    explicit ProgramSide(int port, std::uint32_t messwerknr = 0, int state = 0)
        : model(shippedMatrix()), device("GC1", messwerknr, state, model, messages, events)
    {
        connectToLoopback(device, port, clock);
    }

    bool identify() { return identifyDevice(device); }
    const CDeviceValue* find(const char* macro) const { return findFor(device, macro); }

    std::int64_t clock = 1000000;
    CMessageLists messages;
    RecordingEvents events;
    CValueModel model;
    CDevice device;
};

} // namespace qrn::test
