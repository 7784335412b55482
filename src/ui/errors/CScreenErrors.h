#pragma once

#include "ui/errors/CGridErrors.h"
#include "ui/shell/CScreen.h"

#include <QTimer>

namespace qrn::ui {

class CDeviceErrorSource;
class CShellContext;

// "Fehler & Warnungen": the errors and warnings active now, of the chosen device or of all
// devices of the site, rebuilt every second.
class CScreenErrors : public CScreen {
    Q_OBJECT
public:
    CScreenErrors(CShellContext& shell, CDeviceErrorSource& source, DeviceHandle device, QWidget* parent = nullptr);

    QString className() const override { return QStringLiteral("CScreenErrors"); }
    void layoutChildren() override;
    void deviceChosen(DeviceHandle device) override;
    void deviceListChanged() override;
    void retranslate() override;

    CGridErrors& grid() { return *m_grid; }
    DeviceHandle device() const { return m_device; }
    // One tick of the screen's timer.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CShellContext& m_shell;
    CDeviceErrorSource& m_source;
    DeviceHandle m_device;
    CGridErrors* m_grid;
    QTimer m_timer;
};

} // namespace qrn::ui
