#pragma once

// A site of living simulated devices for the overview views: each device is a simulator on a
// loopback port (or a port nobody answers on), the program's device objects with their masters
// and readers, and the windows' device list over them.

#include "LoopbackModbus.h"
#include "tests/core/device/DeviceTestSupport.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/overview/OverviewServices.h"

#include <QApplication>

namespace qrn::test {

// The devices of the site as the windows see them.
class TestDeviceList : public ui::IDeviceList {
public:
    int count() const override { return static_cast<int>(devices.size()); }
    ui::DeviceHandle deviceAt(int index) const override
    {
        return index >= 0 && index < count() ? ui::handleOf(devices[static_cast<std::size_t>(index)]) : ui::kNoDevice;
    }
    QString name(ui::DeviceHandle device) const override
    {
        return contains(device) ? QString::fromStdString(ui::deviceOf(device)->Name()) : QString();
    }
    ui::sConnectionState connectionState(ui::DeviceHandle) const override { return {}; }
    void announce() { emit changed(); }

    std::vector<CDevice*> devices;
};

// A simulator (SimPeer of the device tests) whose process clock runs `timeScale` times real time,
// without scheduled errors; a tiny scale holds the process still so that the values a test sets
// stay.
inline std::unique_ptr<SimPeer> quietPeer(sim::SimDeviceConfig config, double timeScale,
                                          std::optional<std::string> panelPassword = std::nullopt,
                                          std::function<void(const std::string&)> trace = {})
{
    config.process.eventPeriodSeconds = 0;
    return std::make_unique<SimPeer>(config, timeScale, std::move(panelPassword), std::move(trace));
}

inline constexpr double kStill = 1e-6;

class LiveSite {
public:
    LiveSite()
    {
        services.devices = &list;
        services.siteTexts = [] {
            return ui::sSiteTexts{QStringLiteral("Verdichterstation Nord"), QStringLiteral("Stadtwerke Musterstadt"),
                                  QStringLiteral("Emden"), QStringLiteral("Deutschland")};
        };
        services.errorTablePath = stagedProgramFolder() + "/gcfeh.csv";
    }
    ~LiveSite()
    {
        for (auto& d : devices)
            d->Master().Stop();
    }

    // A device on a simulator (variant 1: the gateway) or, without config, on a dead port.
    CDevice& add(const std::string& name, std::optional<sim::SimDeviceConfig> config, double timeScale = kStill,
                 std::uint32_t messwerknr = 0, int state = 0)
    {
        int port = 0;
        if (!config) {
            refusing.push_back(std::make_unique<RefusingPort>());
            port = refusing.back()->Port();
        } else {
            peers.push_back(scheduledEvents ? std::make_unique<SimPeer>(*config, timeScale, panelPassword, trace)
                                            : quietPeer(*config, timeScale, panelPassword, trace));
            port = peers.back()->port;
        }
        devices.push_back(std::make_unique<CDevice>(name, messwerknr, state, model, messages, events));
        CDevice& d = *devices.back();
        clocks.push_back(std::make_unique<std::int64_t>(1000000));
        connectToLoopback(d, port, *clocks.back());
        d.Reader().Start();
        list.devices.push_back(&d);
        return d;
    }

    // Steps every reader (the application's one-second timer) until `condition` holds.
    bool stepUntil(const std::function<bool()>& condition)
    {
        return eventually([&] {
            for (auto& d : devices)
                d->Reader().Step();
            QApplication::processEvents();
            return condition();
        });
    }

    static sim::SimDeviceConfig analyser(long messwerk = 4711)
    {
        sim::SimDeviceConfig c;
        c.measuringUnitNo = messwerk;
        return c;
    }
    static sim::SimDeviceConfig gateway()
    {
        sim::SimDeviceConfig c;
        c.variant = 1;
        return c;
    }

    CMessageLists messages;
    RecordingEvents events;
    CValueModel model{shippedMatrix()};
    // Devices added from now on serve their front panel with this password (none: no panel), and
    // their servers' trace lines go to `trace`.
    std::optional<std::string> panelPassword;
    std::function<void(const std::string&)> trace;
    // Devices added from now on keep the warnings and errors of their schedule.
    bool scheduledEvents = false;
    std::vector<std::unique_ptr<SimPeer>> peers;
    std::vector<std::unique_ptr<RefusingPort>> refusing; // ports of devices that never answer
    std::vector<std::unique_ptr<CDevice>> devices;
    std::vector<std::unique_ptr<std::int64_t>> clocks;
    TestDeviceList list;
    ui::sOverviewServices services;
};

} // namespace qrn::test
