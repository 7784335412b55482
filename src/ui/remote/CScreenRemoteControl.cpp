/*
 * Drives the remote-control screen: a scroll area holds the analyser front widget, which carries
 * the display client and a status bar. The display gets its password through password(), which
 * takes the device's stored password or asks the askPassword service; a cancel there sends the
 * window back to the dashboard. A one-second timer runs tick(), which drops the connection while
 * the screen is hidden and recomputes the front lamps from dashboard data once all subscriptions
 * are valid. setDevice switches the host, the data binding and the lamps together.
 */
#include "ui/remote/CScreenRemoteControl.h"

#include "core/device/CDevice.h"
#include "core/remote/CVncLog.h"
#include "core/remote/VncWire.h"
#include "ui/overview/DashboardLamps.h"
#include "ui/remote/CDlgVNCPassword.h"
#include "ui/remote/CVNCWnd.h"
#include "ui/remote/CWidgetRemoteFront.h"
#include "ui/shell/CMainFrame.h"

#include <QDateTime>
#include <QScrollArea>
#include <QStatusBar>

namespace qrn::ui {

namespace {

constexpr int kTickMs = 1000;

std::optional<QString> askWithDialog(QWidget* parent)
{
    CDlgVNCPassword dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

} // namespace

CScreenRemoteControl::CScreenRemoteControl(const sRemoteServices& services, QWidget* parent)
    : CScreen(false, parent)
    , m_services(services)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    // Without an injected prompt, the real password dialog is used.
    if (!m_services.askPassword)
        m_services.askPassword = askWithDialog;
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    // The front has no parent yet; setWidget below gives it to the scroll area, together with the
    // display and status bar placed on it.
    m_front = new CWidgetRemoteFront;
    m_display = new CVNCWnd(m_front);
    m_display->move(CWidgetRemoteFront::kDisplayAt);
    m_status = new QStatusBar(m_front);
    m_status->setSizeGripEnabled(false);
    m_status->setGeometry(QRect(CWidgetRemoteFront::kStatusAt, QSize(CWidgetRemoteFront::kStatusWidth, 24)));
    m_scroll->setWidget(m_front);

    // The display pulls its password through this callback each time it needs one.
    m_display->setPasswordSource([this] { return password(); });
    connect(m_display, &CVNCWnd::logAdded, this, &CScreenRemoteControl::showLogEntry);
    connect(m_front, &CWidgetRemoteFront::frontKeyClicked, this,
            [this] { m_display->sendSpecialKey(qrn::vnc::kFrontKey); });
    connect(&m_timer, &QTimer::timeout, this, &CScreenRemoteControl::tick);
    // The timer starts at construction, so tick runs every second even before a device is set; it
    // returns early while there is none.
    m_timer.start(kTickMs);
}

CScreenRemoteControl::~CScreenRemoteControl()
{
    // The client is stopped and its retry reset before the data binding and subscriptions are
    // released.
    m_display->disconnectClient();
    m_display->resetRetry();
    m_data.Detach();
    m_subscriber.ReleaseAll();
}

qrn::CDevice* CScreenRemoteControl::currentDevice() const
{
    if (m_handle == kNoDevice || !m_services.device)
        return nullptr;
    // When a device list is given, a handle that is no longer in it counts as no device.
    if (m_services.devices && !m_services.devices->contains(m_handle))
        return nullptr;
    return m_services.device(m_handle);
}

void CScreenRemoteControl::setDevice(DeviceHandle device)
{
    // Choosing the current device again does nothing only while it still resolves; a vanished
    // device is set up again.
    if (device == m_handle && currentDevice())
        return;
    // The old connection is dropped before the handle changes, so the client stops talking to the
    // previous host before a new host is set.
    m_display->disconnectClient();
    m_handle = device;
    qrn::CDevice* d = currentDevice();
    // The lamps want exactly the inputs of the dashboard's gateway form.
    m_data.Attach(d, true, m_subscriber);
    // The lamps stay blank until a tick with valid data fills them.
    m_front->setLamps({});
    // With no device, the host is empty and the port is 0.
    m_display->setHost(d ? QString::fromStdString(d->Master().Settings().ipAddress) : QString(), d ? d->vncPort : 0);
    m_display->resetRetry();
}

void CScreenRemoteControl::deviceChosen(DeviceHandle device)
{
    // kNoDevice is ignored, so the screen keeps its device when the choice is cleared.
    if (device != kNoDevice)
        setDevice(device);
}

void CScreenRemoteControl::deviceListChanged()
{
    // This acts only when the current device is gone: the first listed device is taken, or none
    // when the list is empty or absent.
    if (!currentDevice())
        setDevice(m_services.devices && m_services.devices->count() ? m_services.devices->first() : kNoDevice);
}

std::optional<QString> CScreenRemoteControl::password()
{
    // Nobody looks at a hidden screen: no connection for it.
    if (!isVisible())
        return std::nullopt;
    qrn::CDevice* d = currentDevice();
    if (!d)
        return std::nullopt;
    // A password stored with the device is used without asking.
    if (!d->vncPassword.empty())
        return QString::fromStdString(d->vncPassword);
    std::optional<QString> typed = m_services.askPassword(this);
    if (!typed || typed->isEmpty()) {
        // Cancelled: the screen closes, that is, the window goes back to the dashboard.
        if (CMainFrame* frame = mainFrame())
            frame->setCurrentScreen(kScreenDashboard);
        emit closedByUser();
        return std::nullopt;
    }
    return typed;
}

void CScreenRemoteControl::showLogEntry(const QString& text, int level)
{
    // Trace entries are for the developer, never for the status line.
    if (level != qrn::sLogEntry::kTrace)
        m_status->showMessage(text);
}

QString CScreenRemoteControl::statusText() const
{
    return m_status->currentMessage();
}

void CScreenRemoteControl::tick()
{
    // A hidden screen drops both an established session and a running attempt, and resets the
    // retry state.
    if (!isVisible() && (m_display->loggedIn() || m_display->client().AttemptRunning())) {
        m_display->disconnectClient();
        m_display->resetRetry();
    }
    qrn::CDevice* d = currentDevice();
    if (!d)
        return;
    sLampInputs in;
    in.masterError = d->Master().ErrorState();
    // The blink phase follows the clock's seconds: second 1001 is lit and 1002 is dark.
    in.blinkOn = m_clock() % 2 != 0;
    // Starting from the current lamps lets each branch change only the lamps it knows.
    sLamps lamps = m_front->lamps();
    if (in.masterError) {
        // As on the dashboard: a broken connection shows on the power lamp; the others keep
        // their last state.
        lamps.power = powerLamp(in);
    } else if (m_subscriber.AllValid()) {
        m_data.Refresh();
        in.connectStatus = m_data.Number("ConnectStatus");
        in.warnStatus = m_data.Number("WarnStatus");
        in.errorStatus = m_data.Number("ErrorStatus");
        in.frontkeyStatus = m_data.Number("FrontkeyStatus");
        in.codeWordStatus = m_data.Number("CodewortStatus");
        lamps = lampsFor(in);
    }
    m_front->setLamps(lamps);
}

void CScreenRemoteControl::activate()
{
    // Keys go to the device as soon as the screen is chosen.
    m_display->setFocus(Qt::OtherFocusReason);
}

void CScreenRemoteControl::layoutChildren()
{
    // The scroll area fills the screen; the front keeps its own size, since the area does not
    // resize its widget.
    m_scroll->setGeometry(rect());
}

void CScreenRemoteControl::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first, then the children follow the new size.
    CScreen::resizeEvent(event);
    layoutChildren();
}

} // namespace qrn::ui
