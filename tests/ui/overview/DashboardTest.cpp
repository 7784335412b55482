/*
 * Checks the overview dashboard at two levels. Pure functions map status inputs to lamp states and
 * picture state to colours. Live screens are fed by simulated devices in a LiveSite: the tests set
 * simulator values, step the site until the device reader is ready, and call tick on the screen
 * until tables, picture, lamps and history charts show the expected data. A clock injected with
 * setClock fixes the second that drives blinking. Switching to a device that has not answered must
 * clear every field until that device delivers data.
 */
#include "OverviewFixture.h"

#include "core/device/sDeviceReader.h"
#include "ui/charts/CChart.h"
#include "ui/overview/CDashboardPicture.h"
#include "ui/overview/CScreenDashboard.h"
#include "ui/overview/CWidgetValueTable.h"

namespace qrn::test {
namespace {

using namespace qrn::ui;

TEST(DashboardLamps, LampsFollowTheirStatusValuesAndBlinkWithTheSecond)
{
    struct Case {
        sLampInputs in;
        sLamps expected;
    };
    // Every case uses connectStatus 1, so each expected lamp set has the connect lamp on.
    auto inputs = [](double warn, double error, bool blink, double frontkey = 0, bool masterError = false) {
        sLampInputs in;
        in.warnStatus = warn;
        in.errorStatus = error;
        in.blinkOn = blink;
        in.frontkeyStatus = frontkey;
        in.masterError = masterError;
        in.connectStatus = 1;
        return in;
    };
    auto lamps = [](int power, int warning, int alarm, bool calSwitch = false) {
        sLamps l;
        l.power = power;
        l.connect = kConnectOn;
        l.warning = warning;
        l.alarm = alarm;
        l.calibrationSwitch = calSwitch;
        return l;
    };
    // The warning and alarm lamps blink with blinkOn for status 1 and stay on for status 2. A
    // frontkey status of 1 sets the calibration switch and blinks the power lamp.
    const Case cases[] = {
        {inputs(0, 0, false), lamps(kPowerGood, kWarningOff, kAlarmOff)},
        {inputs(1, 0, false), lamps(kPowerGood, kWarningOff, kAlarmOff)}, // warning 1 blinks...
        {inputs(1, 0, true), lamps(kPowerGood, kWarningOn, kAlarmOff)},   // ...with the second
        {inputs(2, 0, false), lamps(kPowerGood, kWarningOn, kAlarmOff)},  // 2 stays on
        {inputs(0, 1, true), lamps(kPowerGood, kWarningOff, kAlarmOn)},
        {inputs(0, 2, false), lamps(kPowerGood, kWarningOff, kAlarmOn)},
        {inputs(0, 0, false, 1), lamps(kPowerFault, kWarningOff, kAlarmOff, true)}, // open switch blinks power
        {inputs(0, 0, true, 1), lamps(kPowerGood, kWarningOff, kAlarmOff, true)},
        {inputs(2, 2, true, 0, true), lamps(kPowerFault, kWarningOn, kAlarmOn)},
    };
    for (const Case& c : cases) {
        sLamps got = lampsFor(c.in);
        // The gateway lamp is not part of these cases, so it is copied from the expectation before
        // comparing.
        got.gateway = c.expected.gateway;
        EXPECT_EQ(got, c.expected) << "warn " << c.in.warnStatus << " error " << c.in.errorStatus << " blink "
                                   << c.in.blinkOn;
    }
    // Default inputs apart from the gateway flags.
    sLampInputs gw;
    gw.gatewayTimeoutDefined = true;
    EXPECT_EQ(lampsFor(gw).gateway, kPowerGood);
    gw.gatewayTimeoutActive = true;
    EXPECT_EQ(lampsFor(gw).gateway, kAlarmOn);
    gw.gatewayTimeoutDefined = false; // a table without the name: the lamp shows the alarm too
    gw.gatewayTimeoutActive = false;
    EXPECT_EQ(lampsFor(gw).gateway, kAlarmOn);
}

TEST(DashboardPicture, StreamBoxesAndValvesTakeTheirColours)
{
    sPictureState s;
    // One state per stream box. Index 4 lies beyond the four entries of inUse and is drawn by
    // state alone.
    s.streamStates = {2, 1, 2, 0, 1, 0};
    s.inUse = {true, true, false, true};
    s.selectedValve = 2;
    s.samplingChannel = 4;
    // Streams 0 and 2 share state 2, but stream 2 is not in use, so only stream 0 takes the state
    // colour.
    EXPECT_EQ(CDashboardPicture::streamFill(s, 0), QColor(255, 255, 128)); // state 2: light yellow
    EXPECT_EQ(CDashboardPicture::streamFill(s, 1), QColor(230, 50, 50));
    EXPECT_EQ(CDashboardPicture::streamFill(s, 2), QColor(212, 208, 200)); // not in use: grey whatever its state
    EXPECT_EQ(CDashboardPicture::streamFill(s, 3), QColor(0, 200, 0));
    EXPECT_EQ(CDashboardPicture::streamFill(s, 4), QColor(230, 50, 50)); // Ref is always drawn by state
    EXPECT_EQ(CDashboardPicture::valveColor(s, 1), QColor(Qt::black));
    EXPECT_EQ(CDashboardPicture::valveColor(s, 3), QColor(0, 200, 0));
    EXPECT_EQ(CDashboardPicture::valveColor(s, 0), QColor(0, 102, 255));
}

class LiveDashboard : public ::testing::Test {
protected:
    // Ticks the screen on every simulation step, so the screen sees each new reading until the
    // condition holds.
    void tickUntil(CScreenDashboard& screen, const std::function<bool()>& condition)
    {
        ASSERT_TRUE(site.stepUntil([&] {
            screen.tick();
            return condition();
        }));
    }
    LiveSite site;
};

TEST_F(LiveDashboard, AnalyserFormFillsTablesPictureLampsAndHistory)
{
    CDevice& gc = site.add("GC-Nord", LiveSite::analyser());
    auto& sim = *site.peers[0]->device;
    ASSERT_TRUE(sim.setValue("SetColumnTemp_0", {85.0, ""}));
    // Switching off column index 1 greys the second column's cells in the temperature table.
    ASSERT_TRUE(sim.setValue("ColumnEnable_1", {0, ""}));
    ASSERT_TRUE(sim.setValue("WarnStatus", {1, ""}));
    ASSERT_TRUE(sim.setValue("MSMode", {0, ""}));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(sim.setValue("MSList_" + std::to_string(i), {i == 0 ? 1.0 : i == 1 ? 2.0 : 0.0, ""}));
    ASSERT_TRUE(sim.setValue("StreamStatus_S2", {2, ""}));
    ASSERT_TRUE(sim.setValue("StreamStatus_S3", {2, ""}));
    ASSERT_TRUE(site.stepUntil([&] { return gc.Reader().Ready(); }));

    CScreenDashboard screen(site.services);
    qint64 second = 0;
    // The screen reads its second from this variable, so the test decides when the blink turns on.
    screen.setClock([&] { return second; });
    screen.resize(1280, 760);
    screen.setDevice(handleOf(&gc));
    screen.show();
    EXPECT_FALSE(screen.gatewayForm());
    // Ticks until the set point's cell has text. The check only asks for a leading "85" because
    // the decimals are not fixed here.
    tickUntil(screen, [&] { return !screen.temperatureTable().cell(2, 2).text.isEmpty(); });
    EXPECT_TRUE(screen.temperatureTable().cell(2, 2).text.startsWith("85")) << screen.temperatureTable().cell(2, 2).text.toStdString();
    EXPECT_EQ(screen.temperatureTable().cell(2, 2).color, QColor(0, 0, 0));
    // Column 2 is switched off: its cells are grey.
    EXPECT_EQ(screen.temperatureTable().cell(2, 4).color, QColor(180, 180, 180));
    EXPECT_EQ(screen.temperatureTable().cell(0, 2).text, QString::fromUtf8("Säule 1"));
    EXPECT_EQ(screen.gasTable().cell(0, 3).icon, "state-ok");
    EXPECT_EQ(screen.locationText(), "Standort Simulator");
    // Stream 2 in state 2 is light yellow; stream 3 is not in the sequence: grey.
    EXPECT_EQ(CDashboardPicture::streamFill(screen.picture().state(), 1), QColor(255, 255, 128));
    EXPECT_EQ(CDashboardPicture::streamFill(screen.picture().state(), 2), QColor(212, 208, 200));

    // Warning 1 blinks with the parity of the second; 2 stays on.
    second = 10;
    screen.tick();
    EXPECT_EQ(screen.lamps().warning, kWarningOff);
    // An odd second lights the blinking warning that was off at the even second before.
    second = 11;
    screen.tick();
    EXPECT_EQ(screen.lamps().warning, kWarningOn);
    EXPECT_EQ(screen.lamps().power, kPowerGood);

    // The history charts take the status table's rings.
    tickUntil(screen, [&] { return gc.Reader().Table().SamplesTaken() >= 3; });
    // One more tick so the charts take the samples counted by the previous wait.
    screen.tick();
    ASSERT_FALSE(screen.temperatureChart().model().curves.empty());
    EXPECT_EQ(screen.temperatureChart().model().curves[0].name, QString::fromUtf8("Säule 1").toStdString());
    EXPECT_GE(screen.temperatureChart().model().curves[0].y.size(), 3u);
    EXPECT_FALSE(screen.pressureChart().model().curves.empty());

    // A broken connection turns the power lamp off at the next tick; the others keep their state.
    const sLamps before = screen.lamps();
    site.peers[0]->server.stop();
    // The power lamp is checked only after the device's master reports the broken connection.
    ASSERT_TRUE(eventually([&] { return gc.Master().ErrorState(); }));
    // At an even second a blinking warning would turn off. Expecting the earlier state shows the
    // lamp holds its value once the connection fails.
    second = 12;
    screen.tick();
    EXPECT_EQ(screen.lamps().power, kPowerFault);
    EXPECT_EQ(screen.lamps().warning, before.warning);
    EXPECT_EQ(screen.lamps().connect, before.connect);
}

// Choosing a device that has not answered must not leave the previous device's values under
// the new name.
TEST_F(LiveDashboard, ADeviceWithoutDataShowsNoData)
{
    CDevice& nord = site.add("GC-Nord", LiveSite::analyser());
    ASSERT_TRUE(site.peers[0]->device->setValue("MSMode", {6, ""}));
    // This device has no simulated analyser, so it never delivers data.
    CDevice& ost = site.add("GC-Ost", std::nullopt);
    ASSERT_TRUE(site.stepUntil([&] { return nord.Reader().Ready(); }));

    CScreenDashboard screen(site.services);
    screen.resize(1280, 760);
    screen.setDevice(handleOf(&nord));
    screen.show();
    // Waits until the device's serial number and its first stream status are both shown.
    tickUntil(screen, [&] { return screen.serialText() != "SNR ???" && screen.data().Valid("StreamStatus_S1"); });
    tickUntil(screen, [&] { return nord.Reader().Table().SamplesTaken() >= 2 && !screen.temperatureChart().model().curves.empty(); });
    ASSERT_EQ(screen.streamTable().cell(1, 0).text, "Skip");

    // The screen switches before the second device has answered.
    screen.setDevice(handleOf(&ost));
    // Covers every data cell of the three tables, the texts, the picture, both charts and all four
    // lamps, so no field can keep the first device's values.
    auto showsNothingOfAnyDevice = [&] {
        for (int row = 2; row < 5; ++row)
            for (int column = 2; column < 8; ++column)
                EXPECT_EQ(screen.temperatureTable().cell(row, column).text, "???") << row << "," << column;
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(screen.gasTable().cell(row, 2).text, "???") << row;
            EXPECT_TRUE(screen.gasTable().cell(row, 3).icon.isEmpty()) << row;
        }
        for (int column = 0; column < 7; ++column)
            EXPECT_TRUE(screen.streamTable().cell(1, column).text.isEmpty()) << column;
        EXPECT_EQ(screen.locationText(), "Standort ???");
        EXPECT_EQ(screen.serialText(), "SNR ???");
        EXPECT_EQ(screen.stateText(), "???");
        EXPECT_FALSE(screen.picture().state().known);
        EXPECT_TRUE(screen.temperatureChart().model().curves.empty());
        EXPECT_TRUE(screen.pressureChart().model().curves.empty());
        EXPECT_EQ(screen.lamps().power, kPowerFault);
        EXPECT_EQ(screen.lamps().connect, kConnectOff);
        EXPECT_EQ(screen.lamps().warning, kWarningOff);
        EXPECT_EQ(screen.lamps().alarm, kAlarmOff);
    };
    showsNothingOfAnyDevice();
    // Still nothing once the connection attempt has failed.
    tickUntil(screen, [&] { return ost.Master().ErrorState(); });
    screen.tick();
    showsNothingOfAnyDevice();

    // Back on the device that answers, its values come back.
    screen.setDevice(handleOf(&nord));
    // The first device's values must come back once the screen returns to it.
    tickUntil(screen, [&] { return screen.serialText() != "SNR ???"; });
    EXPECT_EQ(screen.streamTable().cell(1, 0).text, "Skip");
}

TEST_F(LiveDashboard, GatewayVariantShowsTheGatewayFormOnceIdentified)
{
    CDevice& gw = site.add("GW-Hafen", LiveSite::gateway());
    // Opened before identification: nothing is known yet, so the analyser form shows first.
    CScreenDashboard screen(site.services);
    // The screen opens on the gateway before it is identified.
    screen.resize(1100, 600);
    screen.setDevice(handleOf(&gw));
    screen.show();
    EXPECT_FALSE(screen.gatewayForm());
    // Identification switches the screen to the gateway form during ticks, without another
    // setDevice.
    tickUntil(screen, [&] { return gw.Reader().Ready() && screen.gatewayForm(); });
    EXPECT_FALSE(screen.picture().isVisible());
    EXPECT_FALSE(screen.temperatureTable().isVisible());
    // Only the gateway's few values are read.
    EXPECT_LE(screen.data().Size(), 5u);
    // The gateway lamp is read only after the gateway's connection status is valid.
    tickUntil(screen, [&] { return screen.data().Valid("ConnectStatus"); });
    // The shipped error table does not name the gateway's time-out: lamp 5 shows the alarm.
    EXPECT_EQ(screen.lamps().gateway, kAlarmOn);
}

} // namespace
} // namespace qrn::test
