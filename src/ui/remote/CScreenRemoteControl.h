#pragma once

#include "core/comm/CMbId.h"
#include "ui/overview/CDashboardData.h"
#include "ui/remote/RemoteServices.h"
#include "ui/shell/CScreen.h"

#include <QTimer>
#include <functional>

class QScrollArea;
class QStatusBar;

namespace qrn::ui {

class CVNCWnd;
class CWidgetRemoteFront;

// Screen 8, "Fernbedienung": the front of the analyser with the live device display in it, the
// round front key, the four lamps as the dashboard would light them, and a status line with the
// display client's messages. The connection lives only while the screen is visible: hidden, it
// is dropped within a second; shown again, the display's own timer reconnects.
class CScreenRemoteControl : public CScreen {
    Q_OBJECT
public:
    CScreenRemoteControl(const sRemoteServices& services, QWidget* parent = nullptr);
    ~CScreenRemoteControl() override;

    void setDevice(DeviceHandle device);
    DeviceHandle device() const { return m_handle; }

    // One tick of the screen's one-second timer.
    void tick();
    // Clock for the blink phase (seconds); tests fix it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    CVNCWnd& display() const { return *m_display; }
    CWidgetRemoteFront& front() const { return *m_front; }
    QScrollArea& scrollArea() const { return *m_scroll; }
    QString statusText() const;

    QSize minimumScreenSize() const override { return {200, 200}; }
    void layoutChildren() override;
    void activate() override;
    void deviceChosen(DeviceHandle device) override;
    void deviceListChanged() override;

signals:
    // Cancel (or an empty password) in the password dialog closed the screen.
    void closedByUser();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QString> password();
    void showLogEntry(const QString& text, int level);
    qrn::CDevice* currentDevice() const;

    sRemoteServices m_services;
    DeviceHandle m_handle = kNoDevice;
    qrn::CMbId m_subscriber;
    CDashboardData m_data;
    std::function<qint64()> m_clock;
    QTimer m_timer;
    QScrollArea* m_scroll = nullptr;
    CWidgetRemoteFront* m_front = nullptr;
    CVNCWnd* m_display = nullptr;
    QStatusBar* m_status = nullptr;
};

} // namespace qrn::ui
