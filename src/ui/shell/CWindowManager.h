#pragma once

#include "ui/shell/ShellTypes.h"
#include "core/app/WindowPlacement.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QWidget;

namespace qrn {
class CMessageLists;
struct sMessageEntry;
}

namespace qrn::ui {

class CMainFrame;
class CShellContext;

// The program's windows: opens main windows (placement from "Winpos", further ones 10 pixels
// down and right), keeps the list of open ones and of other top-level windows, ends the program
// with the last main window, shows the queued pop-up messages. It also wires the menu commands
// that belong to the shell (new window, close, folders, user settings, documentation, web site,
// about, exit).
class CWindowManager : public QObject {
    Q_OBJECT
public:
    explicit CWindowManager(CShellContext& context, QObject* parent = nullptr);
    ~CWindowManager() override;

    // Opens, places and shows a main window. selected = kNoDevice selects all devices (error
    // screen). With a placement (window configuration), it replaces "Winpos" for this window.
    CMainFrame* openMainWindow(DeviceHandle current, DeviceHandle selected, int screen,
                               const qrn::sWindowPlacement* placement = nullptr);
    // The same for the device at a list index (the first device when the index is out of range).
    CMainFrame* openMainWindow(int deviceIndex, int screen);

    // The open main windows in creation order; the first is the application's main window.
    std::vector<CMainFrame*> mainWindows() const;
    CMainFrame* mainWindow() const;

    // Other top-level windows (status bits, workflows, ...): closed with the program, last first.
    void addToolWindow(QWidget* window);
    void closeToolWindows();

    // Page Up/Down and arrow keys for the program's windows (once; start-up step of the hook).
    void installKeyRouter();
    void removeKeyRouter();

    // Whether every screen of every main window lets the device go (asked before removing it).
    bool mayRemoveDevice(DeviceHandle device) const;

    // "beenden": closes every main window (each may refuse) and, when all are gone, the others.
    void closeAll();

    // The one-second timer's message step: announces a changed device log and shows each queued
    // pop-up message in a message box, one after another. Does nothing when re-entered through
    // one of those boxes.
    void showQueuedMessages(CMessageLists& lists);

    // "%s %s:\n%s": the device word (text 756), the device name and the message.
    static QString popupText(const sMessageEntry& entry);

    // A start-up error: a message box when a display exists, else standard error.
    static void showStartupError(const QString& text);

    void setWebSite(const QString& url) { m_webSite = url; }
    QString webSite() const { return m_webSite; }
    // Path of the manual for the current language.
    QString documentationPath() const;

signals:
    // The last main window closed: the program ends.
    void lastWindowClosed();

private:
    void registerShellCommands();
    void onFrameClosing(CMainFrame* frame);

    CShellContext& m_context;
    std::vector<QPointer<CMainFrame>> m_frames;
    std::vector<QPointer<QWidget>> m_toolWindows;
    QString m_webSite = QStringLiteral("https://www.qrn.de");
    bool m_inMessageStep = false;
    QPointer<QObject> m_keyRouter;
};

} // namespace qrn::ui
