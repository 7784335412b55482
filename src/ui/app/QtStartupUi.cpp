#include "QtStartupUi.h"

#include "core/app/CommandLine.h"
#include "core/app/Texts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qrn::ui {

namespace {

QString caption() { return QString::fromStdString(LoadText(62)); }

sScreenRect toRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

void QuitOnTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

bool DisplayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int ReportCommandLineError(int argc, char* argv[], const std::string& programPath)
{
    const std::string usage = CommandLineUsage(programPath);
    std::fputs(usage.c_str(), stderr);
    if (DisplayAvailable()) {
        QApplication application(argc, argv);
        QMessageBox::warning(nullptr, caption(), QString::fromStdString(usage));
    }
    return 2;
}

sStartupUi MakeQtStartupUi()
{
    sStartupUi ui;
    ui.warn = [](const std::string& text) {
        QMessageBox::warning(QApplication::activeWindow(), caption(), QString::fromStdString(text));
    };
    ui.askOkCancel = [](const std::string& text) {
        return QMessageBox::warning(QApplication::activeWindow(), caption(), QString::fromStdString(text),
                                    QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    };
    ui.chooseFolder = [](const std::string& title, const std::string& start) -> std::optional<std::string> {
        QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title),
                                                           QString::fromStdString(start));
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.toStdString();
    };
    ui.monitors = [] {
        std::vector<sScreenRect> monitors;
        if (QScreen* primary = QGuiApplication::primaryScreen())
            monitors.push_back(toRect(primary->availableGeometry()));
        for (QScreen* screen : QGuiApplication::screens())
            if (screen != QGuiApplication::primaryScreen())
                monitors.push_back(toRect(screen->availableGeometry()));
        return monitors;
    };
    return ui;
}

} // namespace qrn::ui
