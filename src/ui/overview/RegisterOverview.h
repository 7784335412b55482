#pragma once

#include "ui/overview/OverviewServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <libxml/tree.h>

namespace qrn::ui {

class CDlgDeviceStatusBits;
class CShellContext;

// The program's open status bits windows (top-level; each leaves the list when it closes).
class CStatusBitsWindows : public QObject {
    Q_OBJECT
public:
    CStatusBitsWindows(const sOverviewServices& services, QObject* parent = nullptr);
    ~CStatusBitsWindows() override;

    // Opens a new window on the device (kNoDevice: the site's first device) and shows it.
    CDlgDeviceStatusBits* open(DeviceHandle device);
    QList<CDlgDeviceStatusBits*> windows() const;
    void closeAll();

    // Window configuration ("dlgdevicestatusbits" elements): a window writes "device", "macro",
    // "left" and "top"; restoring opens a window for a stored device that still exists (null
    // otherwise), chooses the stored word and moves it to the stored position, keeping its size.
    static void save(const CDlgDeviceStatusBits& window, xmlNodePtr element);
    CDlgDeviceStatusBits* restore(xmlNodePtr element);

private:
    sOverviewServices m_services;
    QList<QPointer<CDlgDeviceStatusBits>> m_windows;
};

// Sets the factories of screen 0 (site overview) and screen 1 (dashboard) and the menu command
// 8020 ("Status Bits": a new status bits window for the window's current device). The returned
// list of status bits windows belongs to the shell context.
CStatusBitsWindows& registerOverviewScreens(CShellContext& shell, const sOverviewServices& services);

} // namespace qrn::ui
