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
        connectToLoopback(device, port, clock);
    }

    bool identify() { return identifyDevice(device); }
    const CDeviceValue* find(const char* macro) const { return findFor(device, macro); }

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
