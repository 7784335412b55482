#pragma once

// The live views against the simulated analyser: a device list whose handles are the devices'
// addresses (as in the program), and the program's side of a device whose history lines go to a
// real history log.

#include "../../core/device/DeviceTestSupport.h"

#include "core/access/CAccessControl.h"
#include "core/app/CHistoryLog.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/shell/IDeviceList.h"

#include <QCoreApplication>

namespace qrn::test {

// The simulator whose device time moves only when the test advances it (so the process neither
// clears error registers a test has set nor runs past a scheduled event), with its schedule of
// warnings and errors (an event period of 0 switches it off).
struct ScheduledPeer {
    explicit ScheduledPeer(int eventPeriod)
    {
        sim::SimMatrix simMatrix;
        EXPECT_EQ(simMatrix.load(stagedProgramFolder()), "");
        const int version = simMatrix.newestVersion();
        std::vector<sim::SimVariable> layout;
        EXPECT_EQ(simMatrix.layout(version, layout), "");
        sim::SimDeviceConfig config;
        config.process.eventPeriodSeconds = eventPeriod;
        device = std::make_shared<sim::SimDevice>(config, layout, version);
        EXPECT_EQ(server.addTcpDevice(device, "127.0.0.1", 0), "");
        server.start();
        port = server.endpoints().at(0).port;
    }
    ~ScheduledPeer() { server.stop(); }

    sim::SimServer server{1e-9};
    std::shared_ptr<sim::SimDevice> device;
    int port = 0;
};

class TestDeviceList : public ui::IDeviceList {
public:
    void add(CDevice& device)
    {
        m_devices.push_back(&device);
        emit changed();
    }
    int count() const override { return static_cast<int>(m_devices.size()); }
    ui::DeviceHandle deviceAt(int index) const override { return ui::handleOf(m_devices.at(static_cast<std::size_t>(index))); }
    QString name(ui::DeviceHandle device) const override { return QString::fromStdString(ui::deviceOf(device)->Name()); }
    ui::sConnectionState connectionState(ui::DeviceHandle) const override { return {}; }

private:
    std::vector<CDevice*> m_devices;
};

// User changes of a device go to the history log, with the operator of the login state.
class HistoryEvents : public RecordingEvents {
public:
    explicit HistoryEvents(CHistoryLog& log) : m_log(log) {}
    void History(const CDevice& device, const std::string& line) override
    {
        RecordingEvents::History(device, line);
        m_log.AddLine(device.Name(), line);
    }

private:
    CHistoryLog& m_log;
};

struct LiveProgram {
    explicit LiveProgram(int port, std::string name = "GC1")
        : history(folder.path(), folder.path())
        , access(sMasterDigests{}, [] { return std::vector<sJbPw>{}; })
        , events(history)
        , model(shippedMatrix())
        , device(std::move(name), 0, 0, model, messages, events)
    {
        history.operatorName = [this] { return access.HistoryOperator(); };
        sModbusSettings settings;
        settings.useTcp = true;
        settings.ipAddress = "127.0.0.1";
        settings.tcpPort = port;
        device.Master().SetSettings(settings);
        device.Master().SetTimings(fastTimings());
        device.Reader().now = [this] { return ++clock; };
        device.Master().Start();
    }

    bool identify()
    {
        device.Reader().Start();
        return eventually([this] {
            device.Reader().Step();
            return device.Reader().Ready();
        });
    }

    const CDeviceValue* find(const char* macro) const
    {
        const sMatrixDevice md = device.MatrixDevice();
        return model.Matrix().find(&md, macro);
    }

    std::int64_t clock = 1000000;
    TempFolder folder;
    CHistoryLog history;
    CAccessControl access;
    CMessageLists messages;
    HistoryEvents events;
    CValueModel model;
    CDevice device;
};

// Waits while Qt delivers queued calls (write results from the master's thread).
inline bool eventuallyWithEvents(const std::function<bool()>& condition)
{
    return eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

} // namespace qrn::test
