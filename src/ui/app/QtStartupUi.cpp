/*
 * Start-up helpers around Qt. A SIGTERM or SIGINT writes one byte into a socket pair, and a
 * QSocketNotifier on the other end closes all windows and quits the event loop. The display check
 * reads the platform environment variables. Command-line errors are reported before the main
 * application object exists.
 */
#include "QtStartupUi.h"

#include "core/app/CommandLine.h"
#include "core/base/Texts.h"

#include <QApplication>
#include <QMessageBox>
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

int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it only writes a single byte; closing windows and quitting happen
// later in the event loop.
void onTerminationSignal(int)
{
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

void QuitOnTerminationSignals()
{
    // If the socket pair cannot be made, no handler is installed and both signals keep their
    // default action.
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
    // SA_RESTART lets system calls that the signal interrupts resume rather than fail.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

bool DisplayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A prefix compare, so a platform name followed by options still counts as having no screen.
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
        // A short-lived application exists only so the message box can be shown; it goes away when
        // the block ends.
        QApplication application(argc, argv);
        QMessageBox::warning(nullptr, caption(), QString::fromStdString(usage));
    }
    return 2;
}

} // namespace qrn::ui
