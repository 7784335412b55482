#pragma once

#include "ui/devices/DeviceHandles.h"
#include "ui/shell/IDeviceList.h"

#include <QTimer>
#include <map>

namespace qrn {
class CSiteStore;
}

namespace qrn::ui {

// The windows' view of the site's devices: names in list order and connection states, with the
// device-list notification forwarded from the site store. Connection states are sampled once a
// second and announced when they change.
class CSiteDeviceList : public IDeviceList {
    Q_OBJECT
public:
    explicit CSiteDeviceList(qrn::CSiteStore& site, QObject* parent = nullptr);

    int count() const override;
    DeviceHandle deviceAt(int index) const override;
    QString name(DeviceHandle device) const override;
    sConnectionState connectionState(DeviceHandle device) const override;

    qrn::CSiteStore& site() const { return m_site; }
    // The device behind a handle, or null when it is no longer in the site.
    qrn::CDevice* device(DeviceHandle handle) const;

private:
    void sampleStates();

    qrn::CSiteStore& m_site;
    QTimer m_timer;
    std::map<DeviceHandle, sConnectionState> m_lastStates;
};

} // namespace qrn::ui
