// Not a test: writes pictures of the overview views with a small simulated site (two analysers,
// a gateway and a device nobody answers for) into the folder given as the first argument.

#include "OverviewFixture.h"

#include "ui/controls/Theme.h"
#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/overview/CGridDeviceStatusBits.h"
#include "ui/overview/CScreenDashboard.h"
#include "ui/overview/CScreenSite.h"

#include <QDateTime>
#include <QThread>

using namespace qrn;
using namespace qrn::test;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::theme::applyProgramStyle(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 900;

    LiveSite site;
    // The living analyser runs its process 30 times faster than the wall clock.
    CDevice& nord = site.add("GC-Nord", LiveSite::analyser(4711), 30.0);
    site.add("GW-Hafen", LiveSite::gateway());
    CDevice& west = site.add("GC-West", LiveSite::analyser(5120));
    site.add("GC-Süd", std::nullopt, kStill, 3310, 1);
    site.devices[3]->stateMesswerknr = 2;
    site.peers[2]->device->setValue("GC5820Status", {0x8401, ""});
    site.peers[2]->device->setValue("WarnStatus", {2, ""});
    // The readers' clocks end at the wall clock, so the charts show today's times.
    const std::int64_t start = QDateTime::currentSecsSinceEpoch() - seconds;
    for (auto& clock : site.clocks)
        *clock = start;
    site.stepUntil([&] { return nord.Reader().Ready() && west.Reader().Ready() && site.devices[1]->Reader().Ready(); });

    ui::CScreenDashboard dashboard(site.services);
    dashboard.resize(1360, 820);
    dashboard.setDevice(ui::handleOf(&nord));
    dashboard.show();
    ui::CDlgDeviceStatusBits bits(site.services, ui::handleOf(&nord));
    bits.setAttribute(Qt::WA_DeleteOnClose, false);
    bits.chooseMacro(QStringLiteral("PathStatus_0"));
    bits.show();
    site.peers[0]->device->setValue("PathStatus_1", {0x0009, ""});
    // One reader step per simulated second: history builds up at 30 s per wall second.
    for (int i = 0; i < seconds * 3; ++i) {
        for (auto& d : site.devices)
            d->Reader().Step();
        if (i % 3 == 0) {
            bits.grid().tick();
            dashboard.tick();
        }
        QApplication::processEvents();
        QThread::msleep(11);
    }
    dashboard.tick();
    dashboard.grab().save(folder + "/overview-dashboard.png");
    bits.grab().save(folder + "/overview-statusbits.png");

    ui::CScreenSite screen(site.services);
    screen.resize(1200, 320);
    screen.show();
    QApplication::processEvents();
    screen.grab().save(folder + "/overview-site.png");

    ui::CScreenDashboard gateway(site.services);
    gateway.resize(1200, 480);
    gateway.setDevice(ui::handleOf(site.devices[1].get()));
    gateway.show();
    for (int i = 0; i < 50 && !gateway.lamps().codeWord; ++i) {
        gateway.tick();
        QApplication::processEvents();
        QThread::msleep(20);
    }
    gateway.grab().save(folder + "/overview-gateway.png");
    return 0;
}
