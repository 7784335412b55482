/*
 * Checks that the Modbus state field of the device page follows the connection of the selected
 * device. The constructor loads the simulator matrix from the build stage, builds a simulated
 * device with the newest layout and serves it on loopback with port 0, so the system picks a free
 * port, which is then read back from the endpoints. The destructor removes every site device
 * before it stops the server. The helper eventually samples the page directly instead of waiting
 * for the page's timer.
 */
#include "SitesFixture.h"
#include "LoopbackModbus.h"

#include "tools/gcsim/SimMatrix.h"
#include "tools/gcsim/SimServer.h"
#include "ui/sites/CDlgDeviceSettings.h"
#include "ui/sites/CDlgDeviceSettingsModbus.h"

#include <QApplication>
#include <QLabel>
#include <chrono>
#include <thread>

namespace qrn::ui {
namespace {

// The state field reads the master of the selected device: a simulated GC on loopback answers,
// a port where nothing listens does not.
class ModbusStateTest : public SitesFixture {
protected:
    ModbusStateTest()
    {
        // Set before any device is added through device(), so every device in these tests is added
        // with it on.
        site.startDevices = true;
        sim::SimMatrix simMatrix;
        EXPECT_EQ(simMatrix.load(std::string(QRN_BINARY_DIR) + "/stage"), "");
        std::vector<sim::SimVariable> layout;
        EXPECT_EQ(simMatrix.layout(simMatrix.newestVersion(), layout), "");
        sim::SimDeviceConfig config;
        config.process.eventPeriodSeconds = 0;
        m_sim = std::make_shared<sim::SimDevice>(config, layout, simMatrix.newestVersion());
        EXPECT_EQ(m_server.addTcpDevice(m_sim, "127.0.0.1", 0), "");
        m_server.start();
        m_port = m_server.endpoints().at(0).port;
    }
    ~ModbusStateTest() override
    {
        // Devices are removed first, while the server they talk to is still running.
        while (!site.Devices().empty())
            site.RemoveDevice(*site.Devices().back());
        m_server.stop();
    }

    CDevice& device(const std::string& name, int port)
    {
        sDeviceRecord r;
        r.ipadresse = "127.0.0.1";
        r.ipport = port;
        return site.AddDevice(r, name, 0, 0, false);
    }

    // Samples as the page's timer does, for up to 10 s (a ceiling, not a measured time).
    static bool eventually(CDlgDeviceSettingsModbus& page, const QString& wanted)
    {
        // 1000 samples 10 ms apart give the 10 s ceiling; the loop returns as soon as the field
        // shows the wanted text.
        for (int i = 0; i < 1000; ++i) {
            page.sampleState();
            if (page.stateField()->text() == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    sim::SimServer m_server{1.0};
    std::shared_ptr<sim::SimDevice> m_sim;
    int m_port = 0;
};

TEST_F(ModbusStateTest, FieldFollowsTheSelectedDevicesConnection)
{
    CDevice& live = device("live", m_port);
    test::RefusingPort refusing;
    CDevice& dead = device("dead", refusing.Port());
    sDeviceSettingsServices s;
    s.site = &site;
    CDlgDeviceSettings dialog(s, &live);
    // Before the first sample, the field shows the label with no state after it.
    EXPECT_EQ(dialog.page()->stateField()->text(), QStringLiteral("Modbus ")) << "grey before the first reading";
    EXPECT_TRUE(eventually(*dialog.page(), QStringLiteral("Modbus OK")));
    EXPECT_TRUE(dialog.page()->stateField()->styleSheet().contains(QStringLiteral("#84bd00"))) << "green";
    answers = {true};
    // Entry 1 is the device on the refusing port, so its state must turn to the error text.
    ASSERT_TRUE(dialog.selectEntry(1));
    ASSERT_EQ(dialog.entryDevice(1), &dead);
    EXPECT_TRUE(eventually(*dialog.page(), QStringLiteral("Modbus Fehler")));

    // A new entry has no device and so nothing to sample; the field is empty.
    dialog.addEntry();
    EXPECT_TRUE(dialog.page()->stateField()->text().isEmpty()) << "an uncommitted entry has no state";
}

} // namespace
} // namespace qrn::ui
