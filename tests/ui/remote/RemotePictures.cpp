// Not a test: pictures of the remote-control screen in a main window on a simulated GC-Nord with
// its front panel, as the demo shows it. Writes PNG files into the folder given as argument.
//   QT_QPA_PLATFORM=offscreen build/tests/ui/remote/remote_pictures /work/shots

#include "tests/ui/overview/OverviewFixture.h"

#include "ui/overview/RegisterOverview.h"
#include "ui/remote/CScreenRemoteControl.h"
#include "ui/remote/CVNCWnd.h"
#include "ui/remote/CWidgetRemoteFront.h"
#include "ui/remote/RegisterRemote.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <mutex>

using namespace qrn;
using namespace qrn::test;
using namespace qrn::ui;

int main(int argc, char** argv)
{
    // Only when no platform is set does the program pick offscreen, so a caller's QT_QPA_PLATFORM
    // wins; it has to be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an argument the pictures go into the current folder.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    std::mutex lock;
    std::vector<std::string> lines;
    // Looks for the text as a substring of any collected simulator line, under the same lock the
    // trace callback takes, since that callback may run on another thread.
    auto traced = [&](const std::string& text) {
        std::lock_guard guard(lock);
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    };

    LiveSite site;
    // The panel password matches the device record's vncPassword set below, so the display logs in
    // without a password prompt.
    site.panelPassword = "front5820";
    site.trace = [&](const std::string& l) {
        std::lock_guard guard(lock);
        lines.push_back(l);
        std::printf("gcsim: %s\n", l.c_str());
    };
    sim::SimDeviceConfig config = LiveSite::analyser();
    config.name = "GC-Nord";
    config.process.eventPeriodSeconds = 300;
    site.scheduledEvents = true;
    // Device time moves only when the pictures move it, so the scheduled warning comes on cue.
    CDevice& gc = site.add("GC-Nord", config, kStill);
    // The display connects to the port that the first simulated peer opened for its front panel.
    gc.vncPort = site.peers[0]->panelPort;
    gc.vncPassword = "front5820";
    // The window is built only once the reader reports its first data as ready.
    site.stepUntil([&] { return gc.Reader().Ready(); });

    CShellContext shell(site.list);
    shell.setSite("Demo-Anlage", true);
    registerOverviewScreens(shell, site.services);
    sRemoteServices remote;
    remote.devices = &site.list;
    registerRemoteScreen(shell, remote);
    // The main window opens directly on the remote-control screen.
    CMainFrame frame(shell, handleOf(&gc), handleOf(&gc), kScreenRemoteControl);
    // The frame lives on the stack, so closing it must not delete it.
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.resize(1000, 780);
    frame.show();
    auto* screen = qobject_cast<CScreenRemoteControl*>(frame.screen(kScreenRemoteControl));
    // Each round ticks the display and the screen, steps every device reader and processes events,
    // until done holds or eventually gives up; the result is not checked, so a picture is taken
    // even if the state was not reached.
    auto pump = [&](const std::function<bool()>& done) {
        return eventually([&] {
            screen->display().tick();
            screen->tick();
            for (auto& d : site.devices)
                d->Reader().Step();
            QApplication::processEvents();
            return done();
        });
    };
    auto shoot = [&](const char* name) {
        QApplication::processEvents();
        const QString path = folder + "/" + name;
        // grab renders the whole window into a pixmap, which also works on the offscreen platform.
        frame.grab().save(path);
        std::printf("wrote %s\n", path.toLocal8Bit().constData());
    };
    auto key = [&](int qtKey) {
        // Keys go to the display widget, which sends them to the device; the trace names the
        // virtual key code, e.g. Right becomes 39 (0x27) and Down 40 (0x28).
        QTest::keyClick(&screen->display(), static_cast<Qt::Key>(qtKey));
    };

    pump([&] { return screen->display().loggedIn() && traced("login ok"); });
    pump([&] { return screen->front().lamps().connect == kConnectOn || true; });
    shoot("remote-1-main.png");
    key(Qt::Key_Right);
    pump([&] { return traced("key 39 pressed, page Messwerte"); });
    shoot("remote-2-right-values.png");
    // (780, 477) on the front widget is inside the round front key, which the simulator traces as
    // key 227.
    QTest::mouseClick(&screen->front(), Qt::LeftButton, {}, QPoint(780, 477));
    pump([&] { return traced("key 227 pressed, page Menue"); });
    key(Qt::Key_Down);
    pump([&] { return traced("key 40 pressed, page Menue"); });
    shoot("remote-3-frontkey-menu.png");
    key(Qt::Key_Return);
    pump([&] { return traced("key 13 pressed, page Saeulen"); });
    shoot("remote-4-enter-columns.png");

    // The schedule's injector warning (from 240 s of device time): the warning lamp lights.
    site.peers[0]->device->advance(250);
    pump([&] { return screen->front().lamps().warning == kWarningOn; });
    // Two Escapes (key 27, 0x1B) lead back from the columns page through the menu to the main
    // page.
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    pump([&] { return traced("key 27 pressed, page Hauptseite"); });
    shoot("remote-5-warning-lamp.png");

    // Hiding the remote-control screen makes the program close the panel connection.
    frame.setCurrentScreen(kScreenDashboard);
    pump([&] { return traced("panel connection closed by the program"); });
    shoot("remote-6-hidden-dashboard.png");
    frame.setCurrentScreen(kScreenRemoteControl);
    // A second "login ok" line proves a fresh login after the screen is shown again, not the old
    // connection.
    pump([&] {
        std::lock_guard guard(lock);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("login ok") != std::string::npos; }) == 2;
    });
    pump([&] { return screen->display().loggedIn(); });
    shoot("remote-7-shown-again.png");

    // A small window scrolls the picture; display, key and status line stay in place on it.
    frame.resize(700, 520);
    QApplication::processEvents();
    // Scrolled fully right and halfway down, so the picture shows the front key with the display
    // and status line moved along.
    screen->scrollArea().horizontalScrollBar()->setValue(screen->scrollArea().horizontalScrollBar()->maximum());
    screen->scrollArea().verticalScrollBar()->setValue(screen->scrollArea().verticalScrollBar()->maximum() / 2);
    pump([&] { return screen->display().loggedIn(); });
    shoot("remote-8-scrolled.png");
    return 0;
}
