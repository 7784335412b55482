#pragma once

#include "ui/shell/IDeviceList.h"

#include <vector>

namespace qrn::ui {

// A device list held in memory: for tests and for running the windows before the program's
// device objects are bound.
class CSimpleDeviceList : public IDeviceList {
    Q_OBJECT
public:
    using IDeviceList::IDeviceList;

    DeviceHandle add(const QString& name, sConnectionState state = {});
    void rename(DeviceHandle device, const QString& name);
    void remove(DeviceHandle device);
    void setConnectionState(DeviceHandle device, sConnectionState state);

    int count() const override { return static_cast<int>(m_devices.size()); }
    DeviceHandle deviceAt(int index) const override;
    QString name(DeviceHandle device) const override;
    sConnectionState connectionState(DeviceHandle device) const override;

private:
    struct Entry {
        DeviceHandle handle = kNoDevice;
        QString name;
        sConnectionState state;
    };
    Entry* find(DeviceHandle device);
    const Entry* find(DeviceHandle device) const;

    std::vector<Entry> m_devices;
    DeviceHandle m_nextHandle = 1;
};

} // namespace qrn::ui
