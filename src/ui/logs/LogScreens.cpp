/*
 * Wires the log screen into the shell. First any unset user-facing callback is filled with a Qt
 * default. Then a factory is registered that builds the screen for the frame's current device.
 * Only when an archive source is given, a command is also added that opens the device's error-log
 * web page. Both lambdas capture `shell` and `services` by reference, so both must outlive every
 * use the shell makes of them.
 */
#include "ui/logs/LogScreens.h"

#include "core/comm/HttpTexts.h"
#include "ui/logs/CDlgHttpPassword.h"
#include "ui/logs/CScreenLogs.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace qrn::ui {

void completeLogScreenServices(sLogScreenServices& services)
{
    // Each default goes in only when the slot is empty, so a replacement set beforehand is kept.
    if (!services.askPassword)
        services.askPassword = [](QWidget* parent) { return CDlgHttpPassword::ask(parent); };
    if (!services.saveFileName)
        services.saveFileName = [](QWidget* parent, const QString& title, const QString& filters, QString* selected) {
            return QFileDialog::getSaveFileName(parent, title, QString(), filters, selected);
        };
    if (!services.openFile)
        services.openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

void registerLogScreens(CShellContext& shell, sLogScreenServices& services)
{
    // Filled before the lambdas below can run, so the screen never sees an empty dialog or opener
    // callback.
    completeLogScreenServices(services);
    shell.setScreenFactory(kScreenLogs, [&shell, &services](CMainFrame& frame, QWidget* parent) -> CScreen* {
        return new CScreenLogs(shell, services, frame.currentDevice(), parent);
    });
    if (services.archiveSource) {
        shell.commands().setCommand(cmd::kDeviceErrorLog, [&services](CMainFrame& frame) {
            const qrn::sArchiveSource source = services.archiveSource(frame.currentDevice());
            const std::string url = qrn::DeviceHttpUrl(source.ipAddress, source.httpPort, "errorlog");
            // An empty URL opens nothing.
            if (!url.empty())
                QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        });
    }
}

} // namespace qrn::ui
