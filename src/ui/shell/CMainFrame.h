#pragma once

#include "ui/shell/ShellTypes.h"
#include "core/app/WindowPlacement.h"

#include <QMainWindow>
#include <libxml/tree.h>

namespace qrn::ui {

class CMainForm;
class CMainMenu;
class CScreen;
class CShellContext;

// One main window: its current device (shown on all screens but the error screen), its selected
// device (kNoDevice = all devices, used by the error screen), its screen, its menu bar. Follows
// the program-wide notifications of the context and passes them to its screens.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(CShellContext& context, DeviceHandle current, DeviceHandle selected, int startScreen,
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    CShellContext& context() const { return m_context; }
    DeviceHandle currentDevice() const { return m_current; }
    DeviceHandle selectedDevice() const { return m_selected; }
    // The selected device on the error screen, else the current device.
    DeviceHandle screenDevice() const;
    int currentScreen() const;
    void setCurrentScreen(int index);
    CScreen* screen(int index) const;

    // The device-chosen notification: kNoDevice selects all devices.
    void chooseDevice(DeviceHandle device);
    void runCommand(int commandId);
    // Whether every screen lets the window close now (a running recording may refuse).
    bool mayClose();

    CMainForm* form() const { return m_form; }
    CMainMenu* mainMenu() const { return m_menu; }

    // Placement: the normal rectangle and show command; applied before the first showing.
    qrn::sWindowPlacement placement() const;
    void setPlacement(const qrn::sWindowPlacement& placement);
    // From now on, moving and sizing are copied into the context's "Winpos".
    void setTracking(bool on) { m_tracking = on; }

    // Each screen writes its element (named by its class name) into the window's element, or
    // restores itself from it.
    void saveScreens(xmlNodePtr element) const;
    void restoreScreens(xmlNodePtr element);

    void renewTitle();

signals:
    void deviceChosen(qrn::ui::DeviceHandle device);
    void screenChanged(int index, bool errorScreen);
    // Emitted once the window has agreed to close.
    void closing(qrn::ui::CMainFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onScreenChanged(int index, bool errorScreen);
    void onDeviceListChanged();
    void onLanguageChanged();
    void trackPlacement();
    template <typename F>
    void forEachScreen(F f);

    CShellContext& m_context;
    DeviceHandle m_current;
    DeviceHandle m_selected;
    CMainForm* m_form = nullptr;
    CMainMenu* m_menu = nullptr;
    bool m_tracking = false;
    bool m_closing = false;
};

} // namespace qrn::ui
