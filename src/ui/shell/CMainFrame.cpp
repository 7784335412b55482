/*
 * One main window: the menu bar with a corner button, a CMainForm as its central widget, and two
 * device handles. m_current is the device of the normal screens. m_selected is the chooser's
 * selection, which may be kNoDevice and is used on the error screen. Context signals reach every
 * screen through forEachScreen, and commands pass access checks in runCommand. Placement is copied
 * into the context's winpos while m_tracking is true. Screen settings are saved and restored as
 * XML children named by each screen's class name.
 */
#include "ui/shell/CMainFrame.h"
#include "ui/shell/StartupUi.h"

#include "core/base/Texts.h"
#include "ui/controls/Theme.h"
#include "ui/shell/CMainForm.h"
#include "ui/shell/CMainMenu.h"
#include "ui/shell/CScreen.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CWidgetDeviceCombo.h"
#include "ui/shell/CWidgetDeviceStatus.h"
#include "ui/shell/ScreenCatalog.h"
#include "ui/shell/WindowTitle.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>

namespace qrn::ui {

CMainFrame::CMainFrame(CShellContext& context, DeviceHandle current, DeviceHandle selected, int startScreen,
                       QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_current(current)
    , m_selected(selected)
{
    // An unknown start device is replaced by the list's first device.
    if (!m_context.devices().contains(m_current))
        m_current = m_context.devices().first();
    // The window object is deleted once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/ui/qrnviewgc.svg")));
    setMinimumSize(theme::kMinWindowWidth, theme::kMinWindowHeight);

    QMenuBar* bar = menuBar();
    // The menu bar is drawn inside the window, which keeps the corner button visible.
    bar->setNativeMenuBar(false);
    m_menu = new CMainMenu(*this, m_context, *bar);
    // The picture at the right end of the bar opens a further window, like "neues Fenster".
    auto* picture = new QToolButton(bar);
    picture->setIcon(QIcon(QStringLiteral(":/ui/icons/newwindow.svg")));
    picture->setIconSize(QSize(20, 20));
    picture->setAutoRaise(true);
    picture->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px 8px; background: transparent; }"
                                          "QToolButton:hover { background: %1; }")
                               .arg(theme::cssColor(theme::tabHover())));
    picture->setToolTip(QString::fromStdString(LoadText(826)));
    // runCommand maps this id to kNewWindow, so the button passes the same access checks as the
    // menu entry.
    connect(picture, &QToolButton::clicked, this, [this] { runCommand(cmd::kNewWindowPicture); });
    bar->setCornerWidget(picture, Qt::TopRightCorner);

    m_form = new CMainForm(*this, m_context, this);
    setCentralWidget(m_form);
    connect(m_form, &CMainForm::screenChanged, this, &CMainFrame::onScreenChanged);
    connect(m_form->deviceChooser(), &CWidgetDeviceCombo::deviceChosen, this, &CMainFrame::chooseDevice);

    connect(&m_context.devices(), &IDeviceList::changed, this, &CMainFrame::onDeviceListChanged);
    connect(&m_context, &CShellContext::languageChanged, this, &CMainFrame::onLanguageChanged);
    connect(&m_context, &CShellContext::siteSettingsChanged, this, &CMainFrame::renewTitle);
    connect(&m_context, &CShellContext::accessLevelChanged, this,
            [this] { forEachScreen([](CScreen& s) { s.accessLevelChanged(); }); });
    connect(&m_context, &CShellContext::userSettingsChanged, this,
            [this] { forEachScreen([](CScreen& s) { s.userSettingsChanged(); }); });

    // kNoDevice is kept as a selection; an unknown device falls back to the current one.
    if (m_selected != kNoDevice && !m_context.devices().contains(m_selected))
        m_selected = m_current;
    // The start screen is set before chooseDevice, so screenDevice and the title already reflect
    // it.
    m_form->setCurrentScreen(clampStartScreen(startScreen));
    chooseDevice(m_selected);
}

CMainFrame::~CMainFrame() = default;

DeviceHandle CMainFrame::screenDevice() const
{
    // The error screen follows the selection, which may be kNoDevice; every other screen uses the
    // current device.
    return currentScreen() == kScreenErrors ? m_selected : m_current;
}

int CMainFrame::currentScreen() const
{
    // Returns -1 while the form does not exist yet.
    return m_form ? m_form->currentScreen() : -1;
}

void CMainFrame::setCurrentScreen(int index)
{
    m_form->setCurrentScreen(index);
}

CScreen* CMainFrame::screen(int index) const
{
    return m_form->screen(index);
}

template <typename F>
void CMainFrame::forEachScreen(F f)
{
    for (int i = 0; i < kScreenCount; ++i)
        if (CScreen* s = m_form->screen(i))
            f(*s);
}

void CMainFrame::chooseDevice(DeviceHandle device)
{
    m_selected = device;
    // kNoDevice leaves m_current unchanged, so the normal screens keep their device while the
    // error screen shows none.
    if (device != kNoDevice)
        m_current = device;
    m_form->deviceChooser()->select(screenDevice());
    m_form->deviceStatus()->setDevice(m_current);
    // The screens receive the raw choice, including kNoDevice.
    forEachScreen([device](CScreen& s) { s.deviceChosen(device); });
    emit deviceChosen(device);
    renewTitle();
}

void CMainFrame::runCommand(int commandId)
{
    if (commandId == cmd::kNewWindowPicture)
        commandId = cmd::kNewWindow;
    const CCommandTable& commands = m_context.commands();
    // The higher of the menu's and the command table's levels applies. For example, menu level 1
    // and table level 3 require 3. A lower access level ignores the command silently.
    const int level = std::max(CMainMenu::requiredLevel(commandId), commands.minLevel(commandId));
    if (m_context.accessLevel() < level)
        return;
    // Site settings run only in site mode.
    if (commandId == cmd::kSiteSettings && !m_context.siteMode())
        return;
    commands.run(commandId, *this);
}

void CMainFrame::onScreenChanged(int index, bool errorScreen)
{
    m_form->deviceChooser()->rebuild(errorScreen, screenDevice());
    forEachScreen([errorScreen](CScreen& s) { s.screenChanged(errorScreen); });
    emit screenChanged(index, errorScreen);
    renewTitle();
}

void CMainFrame::onDeviceListChanged()
{
    const IDeviceList& devices = m_context.devices();
    const DeviceHandle before = m_current;
    // If the current device is gone, the first device takes its place. The selection follows
    // unless it is kNoDevice.
    if (!devices.contains(m_current)) {
        m_current = devices.first();
        if (m_selected != kNoDevice)
            m_selected = m_current;
    } else if (m_selected != kNoDevice && !devices.contains(m_selected)) {
        m_selected = m_current;
    }
    // The chooser is rebuilt and the status widget reset before the screens hear of the change.
    m_form->deviceChooser()->rebuild(currentScreen() == kScreenErrors, screenDevice());
    m_form->deviceStatus()->setDevice(m_current);
    forEachScreen([](CScreen& s) { s.deviceListChanged(); });
    // A screen still showing a removed device must move to the new one.
    if (m_current != before)
        forEachScreen([this](CScreen& s) { s.deviceChosen(m_selected); });
    renewTitle();
}

void CMainFrame::onLanguageChanged()
{
    m_menu->rebuild();
    // The corner button's tooltip is not part of the menu, so it is refreshed separately.
    if (auto* picture = qobject_cast<QToolButton*>(menuBar()->cornerWidget(Qt::TopRightCorner)))
        picture->setToolTip(QString::fromStdString(LoadText(826)));
    m_form->retranslate();
    m_form->deviceChooser()->rebuild(currentScreen() == kScreenErrors, screenDevice());
    renewTitle();
}

void CMainFrame::renewTitle()
{
    const DeviceHandle device = screenDevice();
    // The device text uses a fixed text id when no device is chosen, else the device's name.
    const QString deviceText = device == kNoDevice ? QString::fromStdString(LoadText(849))
                                                   : m_context.devices().name(device);
    setWindowTitle(formatWindowTitle(screenTabText(currentScreen()), deviceText, m_context.siteName(),
                                     QString::fromStdString(LoadText(62))));
}

qrn::sWindowPlacement CMainFrame::placement() const
{
    qrn::sWindowPlacement p = m_context.winpos();
    // When visible, normalGeometry yields the restored rectangle even while maximized. The
    // rectangle is stored as left, top, right, bottom. For example, 100,50 with 800x600 gives
    // 100,50,900,650.
    const QRect g = isVisible() ? normalGeometry() : geometry();
    p.normal = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    // Fields other than the rectangle and show state keep their values from the context.
    p.showCmd = isMaximized() ? kShowMaximized : kShowNormal;
    return p;
}

void CMainFrame::setPlacement(const qrn::sWindowPlacement& placement)
{
    // Only the normal rectangle is used. It is fitted to the monitors and the minimum window size;
    // showCmd is not applied here.
    const qrn::sScreenRect r = qrn::FitWindowRect(placement.normal, monitorRects(), theme::kMinWindowWidth,
                                                  theme::kMinWindowHeight, false);
    setGeometry(r.left, r.top, r.Width(), r.Height());
}

void CMainFrame::saveScreens(xmlNodePtr element) const
{
    for (int i = 0; i < kScreenCount; ++i) {
        const CScreen* s = m_form->screen(i);
        const QByteArray name = s->className().toUtf8();
        // Screens with an empty class name are neither saved nor restored.
        if (name.isEmpty())
            continue;
        xmlNodePtr child = xmlNewChild(element, nullptr, BAD_CAST name.constData(), nullptr);
        s->saveSettings(child);
    }
}

void CMainFrame::restoreScreens(xmlNodePtr element)
{
    if (!element)
        return;
    for (int i = 0; i < kScreenCount; ++i) {
        CScreen* s = m_form->screen(i);
        const QByteArray name = s->className().toUtf8();
        if (name.isEmpty())
            continue;
        // Restore takes the first element child whose name equals the screen's class name.
        for (xmlNodePtr child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name.constData()) == 0) {
                s->restoreSettings(child);
                break;
            }
    }
}

bool CMainFrame::mayClose()
{
    // Every screen is asked; any "no" keeps the window.
    bool allowed = true;
    // mayClose is evaluated before &&, so every screen is asked even after an earlier refusal.
    forEachScreen([&allowed](CScreen& s) { allowed = s.mayClose() && allowed; });
    return allowed;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // Tracking stops so geometry changes while closing do not overwrite the stored placement.
    m_tracking = false;
    emit closing(this);
    event->accept();
}

void CMainFrame::trackPlacement()
{
    // Hidden or minimized windows do not overwrite the stored placement.
    if (!m_tracking || !isVisible() || isMinimized())
        return;
    m_context.winpos() = placement();
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    trackPlacement();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    trackPlacement();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Maximizing and restoring update the stored placement too.
    if (event->type() == QEvent::WindowStateChange)
        trackPlacement();
}

} // namespace qrn::ui
