#pragma once

#include "ui/shell/ShellTypes.h"

#include <QWidget>
#include <array>

namespace qrn::ui {

class CMainFrame;
class CScreen;
class CShellContext;
class CWidgetDeviceCombo;
class CWidgetDeviceStatus;
class CWidgetTab;

// The client area of a main window: the tab bar, the device row (chooser and status) and the
// nine screens, created once with the form.
class CMainForm : public QWidget {
    Q_OBJECT
public:
    CMainForm(CMainFrame& frame, CShellContext& context, QWidget* parent = nullptr);

    int currentScreen() const { return m_current; }
    void setCurrentScreen(int index);
    CScreen* screen(int index) const;

    CWidgetTab* tabBar() const { return m_tabs; }
    CWidgetDeviceCombo* deviceChooser() const { return m_chooser; }
    CWidgetDeviceStatus* deviceStatus() const { return m_status; }

    void retranslate();
    void layoutForm();

signals:
    // The screen shown changed (errorScreen: the error screen is shown).
    void screenChanged(int index, bool errorScreen);

protected:
    void resizeEvent(QResizeEvent* event) override;

public:
    // The largest minimum of the screens below the tab bar and the device row: a window never
    // shrinks a screen below what it can show.
    QSize minimumSizeHint() const override;

private:
    void showScreen(int index);

    CMainFrame& m_frame;
    CShellContext& m_context;
    CWidgetTab* m_tabs;
    CWidgetDeviceCombo* m_chooser;
    CWidgetDeviceStatus* m_status;
    std::array<CScreen*, kScreenCount> m_screens{};
    int m_current = -1;
};

} // namespace qrn::ui
