/*
 * Connects the application's start-up callbacks to the program's dialogs, lists the monitors and
 * turns broadcast message numbers into calls on the shell context. bindStartupUi always sets warn.
 * It sets the question, folder, splash and monitor functions only when a display exists; otherwise
 * those stay as the caller left them.
 */
#include "ui/shell/StartupUi.h"

#include "core/app/CQRNViewGCApp.h"
#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CDlgSplashScreen.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CWindowManager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <cstdio>

namespace qrn::ui {

namespace {

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    // Widgets need a QApplication, not just a core or GUI application. The "offscreen" and
    // "minimal" platforms have no screen to show them on.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
           && platform != QLatin1String("minimal");
}

} // namespace

void bindStartupUi(qrn::sStartupUi& ui, const CWindowManager* windows)
{
    // The owner is looked up at each call, not at binding time, so a box gets whatever main window
    // the manager reports at that moment. Without a manager, the box has no parent.
    auto owner = [windows]() -> QWidget* { return windows ? windows->mainWindow() : nullptr; };
    ui.warn = [owner](const std::string& text) {
        // The display is checked again at every warning.
        if (hasDisplay())
            CMessageBox::warning(owner(), QString::fromStdString(text));
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    };
    if (!hasDisplay())
        return;
    ui.askOkCancel = [owner](const std::string& text) {
        return CMessageBox::okCancel(owner(), QString::fromStdString(text));
    };
    ui.chooseFolder = [owner](const std::string& title, const std::string& start) -> std::optional<std::string> {
        const QString chosen = QFileDialog::getExistingDirectory(
            owner(), QString::fromStdString(title),
            start.empty() ? QDir::rootPath() : QString::fromStdString(start));
        // An empty result from the folder dialog means the user cancelled.
        if (chosen.isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(chosen).toStdString();
    };
    // The splash screen runs modally, so the call returns only once it has closed.
    ui.showSplash = [] {
        CDlgSplashScreen splash;
        splash.exec();
    };
    ui.monitors = monitorRects;
}

std::vector<qrn::sScreenRect> monitorRects()
{
    std::vector<qrn::sScreenRect> rects;
    QList<QScreen*> screens = QGuiApplication::screens();
    // Moves the primary screen to the front and keeps the order of the others.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (QScreen* s : screens) {
        const QRect g = s->availableGeometry();
        // Builds right and bottom as left plus width and top plus height, so the edges are
        // exclusive: a 1920-wide screen at x 0 gives right 1920, where QRect::right() would give
        // 1919.
        rects.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    return rects;
}

void dispatchBroadcast(CShellContext& context, unsigned message, int language)
{
    // A language change is passed on with the index now in force. Message numbers not listed here
    // are ignored.
    switch (message) {
    case qrn::kMsgSiteSettingsChanged: emit context.siteSettingsChanged(); break;
    case qrn::kMsgLanguageChanged: context.setLanguage(language); break;
    case qrn::kMsgAccessLevelChanged: context.notifyAccessLevelChanged(); break;
    case qrn::kMsgUserSettingsChanged: context.notifyUserSettingsChanged(); break;
    case qrn::kMsgMessageListChanged: context.notifyMessageListsChanged(); break;
    default: break;
    }
}

} // namespace qrn::ui
