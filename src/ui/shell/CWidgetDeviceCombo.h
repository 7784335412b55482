#pragma once

#include "ui/shell/IDeviceList.h"

#include <QWidget>

class QComboBox;

namespace qrn::ui {

// The device chooser of a main window. On the error screen it starts with the all-devices entry
// (text 849); choosing an entry reports the device, or kNoDevice for all devices.
class CWidgetDeviceCombo : public QWidget {
    Q_OBJECT
public:
    CWidgetDeviceCombo(IDeviceList& devices, QWidget* parent = nullptr);

    // Rebuilds the entries and selects the device (the all-devices entry for kNoDevice when it is
    // there, else the first entry when the device is missing).
    void rebuild(bool withAllDevices, DeviceHandle selected);
    void select(DeviceHandle device);
    bool hasAllDevicesEntry() const { return m_withAll; }

    QComboBox* combo() const { return m_combo; }
    QStringList entries() const;
    DeviceHandle selectedDevice() const;

    QSize sizeHint() const override;

signals:
    void deviceChosen(qrn::ui::DeviceHandle device);

private:
    IDeviceList& m_devices;
    QComboBox* m_combo;
    bool m_withAll = false;
    bool m_filling = false;
};

} // namespace qrn::ui
