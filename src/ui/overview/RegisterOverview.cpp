#include "ui/overview/RegisterOverview.h"

#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/overview/CScreenDashboard.h"
#include "ui/overview/CScreenSite.h"
#include "ui/shell/CMainFrame.h"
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
    const auto list = windows();
    for (CDlgDeviceStatusBits* w : list)
        delete w;
    m_windows.clear();
}

CStatusBitsWindows& registerOverviewScreens(CShellContext& shell, const sOverviewServices& services)
{
    shell.setScreenFactory(kScreenSite, [services](CMainFrame&, QWidget* parent) -> CScreen* {
        return new CScreenSite(services, parent);
    });
    shell.setScreenFactory(kScreenDashboard, [services](CMainFrame& frame, QWidget* parent) -> CScreen* {
        auto* screen = new CScreenDashboard(services, parent);
        screen->setDevice(frame.currentDevice());
        return screen;
    });
    auto* windows = new CStatusBitsWindows(services, &shell);
    shell.commands().setCommand(cmd::kStatusBits, [windows](CMainFrame& frame) { windows->open(frame.currentDevice()); });
    return *windows;
}

} // namespace qrn::ui
