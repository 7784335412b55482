#pragma once

#include "ui/shell/ShellTypes.h"

#include <QObject>
#include <QString>

namespace qrn::ui {

enum class ConnectionLevel { Unknown, Ok, Warning, Fault };

// What the device status widget shows for a device.
struct sConnectionState {
    QString text;
    ConnectionLevel level = ConnectionLevel::Unknown;
    bool operator==(const sConnectionState&) const = default;
};

// The site's devices as the windows see them. The program binds this to its device list; the
// windows only read names and connection states and listen for changes.
class IDeviceList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int count() const = 0;
    virtual DeviceHandle deviceAt(int index) const = 0;
    virtual QString name(DeviceHandle device) const = 0;
    virtual sConnectionState connectionState(DeviceHandle device) const = 0;

    int indexOf(DeviceHandle device) const;
    bool contains(DeviceHandle device) const { return indexOf(device) >= 0; }
    DeviceHandle first() const { return count() > 0 ? deviceAt(0) : kNoDevice; }

signals:
    // A device was added, removed, renamed, moved or reconfigured.
    void changed();
    // A device's connection state changed (views also read it on their own timer).
    void connectionStateChanged(qrn::ui::DeviceHandle device);
};

} // namespace qrn::ui
