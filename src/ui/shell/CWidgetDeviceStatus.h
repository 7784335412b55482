#pragma once

#include "ui/shell/IDeviceList.h"

#include <QTimer>
#include <QWidget>

namespace qrn::ui {

// Connection state of the window's current device: a state lamp, the device name and the state
// text. Reads the state on its own one-second timer and on the list's change signal.
class CWidgetDeviceStatus : public QWidget {
    Q_OBJECT
public:
    CWidgetDeviceStatus(IDeviceList& devices, QWidget* parent = nullptr);

    void setDevice(DeviceHandle device);
    DeviceHandle device() const { return m_device; }
    sConnectionState shownState() const { return m_state; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    IDeviceList& m_devices;
    DeviceHandle m_device = kNoDevice;
    QString m_name;
    sConnectionState m_state;
    QTimer m_timer;
};

} // namespace qrn::ui
