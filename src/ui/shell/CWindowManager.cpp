/*
 * Keeps the list of open main windows and tool windows, and registers the shell's menu commands in
 * the context's command table. Frames are held as QPointer and leave the list when they signal
 * closing or are destroyed. When the list empties, the tool windows close and lastWindowClosed is
 * emitted. Also shows queued messages as warning boxes, installs the application-wide key router,
 * and reports startup errors in a box or on stderr.
 */
#include "ui/shell/CWindowManager.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CDlgAbout.h"
#include "ui/shell/CDlgUserSettings.h"
#include "ui/shell/CKeyRouter.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CScreen.h"
#include "ui/shell/CShellContext.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <cstdio>

namespace qrn::ui {

QString CWindowManager::popupText(const sMessageEntry& entry)
{
    // Text 756 and the device name, a colon, then the message on the next line.
    return QStringLiteral("%1 %2:\n%3")
        .arg(QString::fromStdString(LoadText(756)), QString::fromStdString(entry.device),
             QString::fromStdString(entry.text));
}

CWindowManager::CWindowManager(CShellContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
    registerShellCommands();
}

CWindowManager::~CWindowManager()
{
    // Disconnecting keeps signals from frames that outlive the manager away from the lambdas that
    // capture this.
    for (auto& frame : m_frames)
        if (frame)
            disconnect(frame, nullptr, this, nullptr);
}

void CWindowManager::registerShellCommands()
{
    CCommandTable& commands = m_context.commands();
    // The new window copies the issuing window's current device, selection and screen, and gets
    // the stored placement shifted by 10 pixels.
    commands.setCommand(cmd::kNewWindow, [this](CMainFrame& frame) {
        openMainWindow(frame.currentDevice(), frame.selectedDevice(), frame.currentScreen());
    });
    commands.setCommand(cmd::kCloseWindow, [](CMainFrame& frame) { frame.close(); });
    auto openFolder = [](const QString& folder) {
        // An unset folder opens nothing.
        if (!folder.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    commands.setCommand(cmd::kOpenUserDataFolder,
                        [this, openFolder](CMainFrame&) { openFolder(m_context.folders().userData); });
    commands.setCommand(cmd::kOpenAppDataFolder,
                        [this, openFolder](CMainFrame&) { openFolder(m_context.folders().appData); });
    commands.setCommand(cmd::kExit, [this](CMainFrame&) { closeAll(); });
    commands.setCommand(cmd::kUserSettings, [this](CMainFrame& frame) {
        // Without settings the dialog cannot be built, so the command does nothing.
        if (!m_context.settings())
            return;
        CDlgUserSettings dialog(m_context, *m_context.settings(), &frame);
        dialog.exec();
    });
    commands.setCommand(cmd::kDocumentation, [this](CMainFrame& frame) {
        // Say what is wrong, not only where: a manual that is not there, or one that has no
        // viewer.
        const QString path = documentationPath();
        const std::string shown = QDir::toNativeSeparators(path).toStdString();
        if (!QFileInfo::exists(path))
            CMessageBox::warning(&frame, QString::fromStdString(qrn::FillText(qrn::LoadText(2353), {shown})));
        else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            CMessageBox::warning(&frame, QString::fromStdString(qrn::FillText(qrn::LoadText(2354), {shown})));
    });
    commands.setCommand(cmd::kWebSite, [this](CMainFrame&) { QDesktopServices::openUrl(QUrl(m_webSite)); });
    commands.setCommand(cmd::kAbout, [](CMainFrame& frame) {
        CDlgAbout dialog(&frame);
        dialog.exec();
    });
}

QString CWindowManager::documentationPath() const
{
    const QString code = m_context.languageCode();
    // For example, German and program folder /opt/app give /opt/app/Doku_de/ with a file name
    // ending in _de.pdf.
    return QStringLiteral("%1/Doku_%2/QRNViewGC_%2.pdf").arg(m_context.folders().program, code);
}

CMainFrame* CWindowManager::openMainWindow(DeviceHandle current, DeviceHandle selected, int screen,
                                           const qrn::sWindowPlacement* placement)
{
    // Without an explicit placement, the stored one is used. When another main window is open, all
    // four edges shift 10 pixels, which keeps the size and moves the new window down and right.
    qrn::sWindowPlacement where = placement ? *placement : m_context.winpos();
    if (!placement && mainWindow()) {
        where.normal.left += 10;
        where.normal.top += 10;
        where.normal.right += 10;
        where.normal.bottom += 10;
    }
    auto* frame = new CMainFrame(m_context, current, selected, screen);
    frame->setPlacement(where);
    // Entries turn null when their frame is deleted. Both the destroyed handler and onFrameClosing
    // remove null entries along with the given frame.
    m_frames.emplace_back(frame);
    connect(frame, &CMainFrame::closing, this, &CWindowManager::onFrameClosing);
    connect(frame, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(m_frames, [gone](const QPointer<CMainFrame>& f) { return !f || f == gone; });
    });
    // Only the maximized state is honoured; any other show command opens a normal window.
    if (where.showCmd == kShowMaximized)
        frame->showMaximized();
    else
        frame->show();
    frame->setTracking(true);
    return frame;
}

CMainFrame* CWindowManager::openMainWindow(int deviceIndex, int screen)
{
    const IDeviceList& devices = m_context.devices();
    DeviceHandle device = devices.deviceAt(deviceIndex);
    // An index outside the list falls back to the first device, which is then both current and
    // selected.
    if (device == kNoDevice)
        device = devices.first();
    return openMainWindow(device, device, screen);
}

std::vector<CMainFrame*> CWindowManager::mainWindows() const
{
    std::vector<CMainFrame*> list;
    for (const auto& f : m_frames)
        if (f)
            list.push_back(f);
    return list;
}

CMainFrame* CWindowManager::mainWindow() const
{
    // Returns the first live frame in opening order, or null. It decides the placement offset and
    // serves as the parent of message boxes.
    for (const auto& f : m_frames)
        if (f)
            return f;
    return nullptr;
}

void CWindowManager::installKeyRouter()
{
    // The router is installed once, and only when an application object exists.
    if (m_keyRouter || !QCoreApplication::instance())
        return;
    auto* router = new CKeyRouter(this);
    QCoreApplication::instance()->installEventFilter(router);
    m_keyRouter = router;
}

void CWindowManager::removeKeyRouter()
{
    if (!m_keyRouter)
        return;
    QCoreApplication::instance()->removeEventFilter(m_keyRouter);
    // Deleting the router nulls the QPointer, so installKeyRouter can install a new one later.
    delete m_keyRouter.data();
}

void CWindowManager::addToolWindow(QWidget* window)
{
    m_toolWindows.emplace_back(window);
}

void CWindowManager::closeToolWindows()
{
    // Closes the newest window first and skips windows already deleted. Afterwards the list is
    // emptied, whatever the windows did on close.
    for (auto it = m_toolWindows.rbegin(); it != m_toolWindows.rend(); ++it)
        if (*it)
            (*it)->close();
    m_toolWindows.clear();
}

bool CWindowManager::mayRemoveDevice(DeviceHandle device) const
{
    bool allowed = true;
    for (CMainFrame* frame : mainWindows())
        for (int i = 0; i < kScreenCount; ++i)
            if (CScreen* s = frame->screen(i))
                allowed = s->mayRemoveDevice(device) && allowed;
    return allowed;
}

void CWindowManager::closeAll()
{
    // Loops over a copy, since each close can remove frames from m_frames.
    for (CMainFrame* frame : mainWindows())
        frame->close();
}

void CWindowManager::onFrameClosing(CMainFrame* frame)
{
    std::erase_if(m_frames, [frame](const QPointer<CMainFrame>& f) { return !f || f == frame; });
    // Only when no frame remains do the tool windows close and lastWindowClosed fire.
    if (m_frames.empty()) {
        closeToolWindows();
        emit lastWindowClosed();
    }
}

void CWindowManager::showQueuedMessages(CMessageLists& lists)
{
    // Guards against reentry: a warning box can run a nested event loop in which this could be
    // called again while TimerStep is still working.
    if (m_inMessageStep)
        return;
    m_inMessageStep = true;
    lists.TimerStep([this] { m_context.notifyMessageListsChanged(); },
                    [this](const sMessageEntry& entry) {
                        // mainWindow() returns null when no window is open, giving a box without a
                        // parent.
                        CMessageBox::warning(mainWindow(), popupText(entry));
                    });
    m_inMessageStep = false;
}

void CWindowManager::showStartupError(const QString& text)
{
    const QString platform = QGuiApplication::platformName();
    // A widget application on a real platform shows a box. An offscreen or minimal platform, or a
    // core-only application, writes the text to stderr instead.
    const bool display = qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
                         && platform != QLatin1String("minimal");
    if (display) {
        CMessageBox::warning(nullptr, text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace qrn::ui
