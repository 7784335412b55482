#include "OverviewFixture.h"

#include "core/sites/CSiteStore.h"
#include "ui/devices/CSiteDeviceList.h"

#include <QTemporaryDir>

namespace qrn::test {
namespace {

using namespace qrn::ui;

// The device status widget's text and level come from the device status word: no value means no
// connection, 0x800 an error, 0x400 a warning, anything else OK.
TEST(DeviceStatusText, FollowsTheStatusWordOfTheSitesDevices)
{
    QTemporaryDir appData;
    CMessageLists messages;
    RecordingEvents events;
    CValueModel model(shippedMatrix());
    CSiteStore store(appData.path().toStdString(), model, messages, events);
    auto peer = quietPeer(LiveSite::analyser(), kStill);
    sDeviceRecord live;
    live.ipadresse = "127.0.0.1";
    live.ipport = peer->port;
    sDeviceRecord dead = live;
    RefusingPort refusing;
    dead.ipport = refusing.Port();
    CDevice& gc = store.AddDevice(live, "GC-Nord", 0, 0, false);
    CDevice& gone = store.AddDevice(dead, "GC-Süd", 0, 0, false);
    std::int64_t clock = 1000000;
    for (CDevice* d : {&gc, &gone}) {
        d->Reader().now = [&clock] { return ++clock; };
        d->Reader().Start();
    }
    CSiteDeviceList list(store);

    struct Case {
        int word;
        const char* text;
        ConnectionLevel level;
    };
    const Case cases[] = {
        {0x0C01, "Fehler", ConnectionLevel::Fault},
        {0x0401, "Warnung", ConnectionLevel::Warning},
        {0x0001, "OK", ConnectionLevel::Ok},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(peer->device->setValue("GC5820Status", {static_cast<double>(c.word), ""}));
        EXPECT_TRUE(eventually([&] {
            gc.Reader().Step();
            gone.Reader().Step();
            return list.connectionState(handleOf(&gc)) == sConnectionState{QString::fromUtf8(c.text), c.level};
        })) << c.text << ": " << list.connectionState(handleOf(&gc)).text.toStdString();
    }
    EXPECT_EQ(list.connectionState(handleOf(&gone)), (sConnectionState{"keine Verbindung", ConnectionLevel::Fault}));
    // A broken connection leaves the table's last sample behind; it no longer counts.
    peer->server.stop();
    EXPECT_TRUE(eventually([&] { return list.connectionState(handleOf(&gc)).text == "keine Verbindung"; }));
}

} // namespace
} // namespace qrn::test
