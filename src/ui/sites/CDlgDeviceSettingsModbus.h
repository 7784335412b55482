#pragma once

#include "core/sites/DeviceSettingsRules.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// The Modbus page of the device settings: unit id, address and ports, remote-access passwords,
// the hint line and the live Modbus state of the selected device.
class CDlgDeviceSettingsModbus : public QWidget {
    Q_OBJECT
public:
    explicit CDlgDeviceSettingsModbus(QWidget* parent = nullptr);

    sModbusPageFields fields() const;
    void fillFrom(const sDeviceRecord& record);
    void clearFields();
    void focusField(EPageField field);

    // The device whose state the page shows (null: no device or an uncommitted entry).
    void setDevice(const qrn::CDevice* device);
    // One reading of the state (the page's 200 ms timer calls it).
    void sampleState();

    QLineEdit* modbusAddressField() const { return m_mbadr; }
    QLineEdit* ipAddressField() const { return m_ip; }
    QLineEdit* ipPortField() const { return m_port; }
    QLineEdit* vncPasswordField() const { return m_vncPassword; }
    QLineEdit* vncPortField() const { return m_vncPort; }
    QLineEdit* httpPasswordField() const { return m_httpPassword; }
    QLabel* hintLine() const { return m_hint; }
    QLabel* stateField() const { return m_state; }

private:
    void updateHint();
    void showState(std::optional<bool> error);

    QLineEdit* m_mbadr;
    QLineEdit* m_ip;
    QLineEdit* m_port;
    QLineEdit* m_vncPassword;
    QLineEdit* m_vncPort;
    QLineEdit* m_httpPassword;
    QLabel* m_hint;
    QLabel* m_state;
    QTimer m_timer;
    const qrn::CDevice* m_device = nullptr;
    std::optional<bool> m_lastError;
};

} // namespace qrn::ui
