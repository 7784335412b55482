/*
 * Wires the overview into the shell. registerOverviewScreens installs factories that build the
 * site and dashboard screens from a copy of the services, and a command that opens status bits
 * windows through a CStatusBitsWindows owned by the shell context. That object tracks each window
 * through guarded pointers. It writes a window's device name, macro and position to an XML element
 * and reopens a window from one by device name.
 */
#include "ui/overview/RegisterOverview.h"

#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/overview/CScreenDashboard.h"
#include "ui/overview/CScreenSite.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CScreen.h"
#include "ui/shell/CShellContext.h"

namespace qrn::ui {

CStatusBitsWindows::CStatusBitsWindows(const sOverviewServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

CStatusBitsWindows::~CStatusBitsWindows()
{
    closeAll();
}

CDlgDeviceStatusBits* CStatusBitsWindows::open(DeviceHandle device)
{
    if (device == kNoDevice && m_services.devices)
        device = m_services.devices->first();
    auto* window = new CDlgDeviceStatusBits(m_services, device);
    m_windows.append(window);
    // Prunes entries whose guarded pointer has gone null, so closed windows do not pile up in the
    // list.
    connect(window, &QObject::destroyed, this, [this] { m_windows.removeAll(nullptr); });
    window->show();
    return window;
}

QList<CDlgDeviceStatusBits*> CStatusBitsWindows::windows() const
{
    QList<CDlgDeviceStatusBits*> list;
    for (const auto& w : m_windows)
        if (w)
            list.append(w);
    return list;
}

void CStatusBitsWindows::closeAll()
{
    // Deletes from a copy of the live windows, because each deletion fires the destroyed handler
    // that edits m_windows.
    const auto list = windows();
    for (CDlgDeviceStatusBits* w : list)
        delete w;
    m_windows.clear();
}

void CStatusBitsWindows::save(const CDlgDeviceStatusBits& window, xmlNodePtr element)
{
    setChildText(element, "device", window.deviceName());
    setChildText(element, "macro", window.macro());
    setChildText(element, "left", QString::number(window.pos().x()));
    setChildText(element, "top", QString::number(window.pos().y()));
}

CDlgDeviceStatusBits* CStatusBitsWindows::restore(xmlNodePtr element)
{
    if (!m_services.devices)
        return nullptr;
    const QString name = childText(element, "device");
    DeviceHandle device = kNoDevice;
    // Looks the device up by its stored name; the first device with that name wins, and a name no
    // longer on the site makes restore return null.
    for (int i = 0; i < m_services.devices->count() && device == kNoDevice; ++i)
        if (m_services.devices->name(m_services.devices->deviceAt(i)) == name)
            device = m_services.devices->deviceAt(i);
    if (device == kNoDevice)
        return nullptr;
    CDlgDeviceStatusBits* window = open(device);
    window->chooseMacro(childText(element, "macro"));
    bool leftOk = false, topOk = false;
    const int left = childText(element, "left").trimmed().toInt(&leftOk);
    const int top = childText(element, "top").trimmed().toInt(&topOk);
    // A missing or non-numeric coordinate leaves the window where it opened.
    if (leftOk && topOk)
        window->move(left, top);
    return window;
}

CStatusBitsWindows& registerOverviewScreens(CShellContext& shell, const sOverviewServices& services)
{
    shell.setScreenFactory(kScreenSite, [services](CMainFrame&, QWidget* parent) -> CScreen* {
        return new CScreenSite(services, parent);
    });
    shell.setScreenFactory(kScreenDashboard, [services](CMainFrame& frame, QWidget* parent) -> CScreen* {
        auto* screen = new CScreenDashboard(services, parent);
        // The dashboard starts on the frame's current device at the moment it is created.
        screen->setDevice(frame.currentDevice());
        return screen;
    });
    // Parented to the shell context so it lives as long as the context; the command lambda keeps
    // only the raw pointer.
    auto* windows = new CStatusBitsWindows(services, &shell);
    shell.commands().setCommand(cmd::kStatusBits, [windows](CMainFrame& frame) { windows->open(frame.currentDevice()); });
    return *windows;
}

} // namespace qrn::ui
