// The remote-control screen and its display window against the simulator's front panel.

#include "tests/ui/overview/OverviewFixture.h"
#include "tests/ui/LanguageAudit.h"

#include "core/remote/VncWire.h"
#include "ui/overview/RegisterOverview.h"
#include "ui/remote/CDlgVNCPassword.h"
#include "ui/remote/CScreenRemoteControl.h"
#include "ui/remote/CVNCWnd.h"
#include "ui/remote/CWidgetRemoteFront.h"
#include "ui/remote/RegisterRemote.h"
#include "ui/remote/VncKeyMap.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "tools/gcsim/SimPanel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace qrn::test {
namespace {

using namespace qrn::ui;

// Pairs a Qt key with the virtual key code the device should receive for it.
struct KeyCase {
    int qt;
    int vk; // -1: the device does not get the key
};

class VncKeyMapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VncKeyMapTest, QtKeysBecomeTheDevicesVirtualKeyCodes)
{
    // An empty optional means the key is not sent; value_or(0xFFFF) turns a missing code into a
    // failed comparison instead of an exception.
    const auto code = VirtualKeyFor(GetParam().qt);
    if (GetParam().vk < 0)
        EXPECT_FALSE(code.has_value());
    else
        EXPECT_EQ(code.value_or(0xFFFF), GetParam().vk);
}

// Return and Enter both give 0x0D; Shift, F13 and the umlaut key have no device code.
INSTANTIATE_TEST_SUITE_P(Keys, VncKeyMapTest, ::testing::Values(
    KeyCase{Qt::Key_A, 0x41}, KeyCase{Qt::Key_Z, 0x5A}, KeyCase{Qt::Key_0, 0x30}, KeyCase{Qt::Key_9, 0x39},
    KeyCase{Qt::Key_Left, 0x25}, KeyCase{Qt::Key_Up, 0x26}, KeyCase{Qt::Key_Right, 0x27}, KeyCase{Qt::Key_Down, 0x28},
    KeyCase{Qt::Key_Return, 0x0D}, KeyCase{Qt::Key_Enter, 0x0D}, KeyCase{Qt::Key_Escape, 0x1B},
    KeyCase{Qt::Key_F1, 0x70}, KeyCase{Qt::Key_F12, 0x7B}, KeyCase{Qt::Key_Tab, 0x09},
    KeyCase{Qt::Key_Backspace, 0x08}, KeyCase{Qt::Key_Delete, 0x2E}, KeyCase{Qt::Key_Home, 0x24},
    KeyCase{Qt::Key_End, 0x23}, KeyCase{Qt::Key_PageUp, 0x21}, KeyCase{Qt::Key_PageDown, 0x22},
    KeyCase{Qt::Key_Shift, -1}, KeyCase{Qt::Key_F13, -1}, KeyCase{Qt::Key_Adiaeresis, -1}));

// The simulator's trace lines, collected across threads.
struct TraceLines {
    // The simulator calls add from its own thread while the test thread counts, so both take this
    // lock.
    std::mutex lock;
    std::vector<std::string> lines;
    void add(const std::string& line)
    {
        std::lock_guard guard(lock);
        lines.push_back(line);
    }
    // Matches by substring, so "panel key" counts pressed and released lines alike.
    int count(const std::string& text)
    {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

// Events are processed before every check, so queued signals from the client reach the widgets in
// between.
bool pumpUntil(const std::function<bool()>& condition)
{
    return eventually([&] {
        QApplication::processEvents();
        return condition();
    });
}

TEST(VncWindow, AHeldKeySendsOnePressPerRepeatAndOneRelease)
{
    TraceLines trace;
    SimPeer peer(LiveSite::analyser(), kStill, std::string("front5820"), [&](const std::string& l) { trace.add(l); });
    CVNCWnd window;
    window.setHost("127.0.0.1", peer.panelPort);
    window.setPasswordSource([] { return std::optional<QString>(QStringLiteral("front5820")); });
    window.show();
    // The first tick starts the connection attempt; pumpUntil then waits for the login.
    window.tick();
    ASSERT_TRUE(pumpUntil([&] { return window.loggedIn(); }));

    // Qt delivers a held key as press, then release and press marked as repeats, then release.
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&window, &event);
    };
    // One plain press, three repeat pairs and one plain release: the device must see four presses
    // and one release, so only the repeated releases are dropped.
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    ASSERT_TRUE(pumpUntil([&] { return trace.count("panel key 40 released") == 1; }));
    EXPECT_EQ(trace.count("panel key 40 pressed"), 4);
}

// A main window on a simulated analyser whose front panel wants "front5820".
class RemoteScreenInWindow : public ::testing::Test {
protected:
    // The order matters: the panel password and the device record must be in place, and the reader
    // ready, before the screens are registered and the frame opens on the remote screen.
    void SetUp() override
    {
        site.panelPassword = "front5820";
        site.trace = [this](const std::string& l) { trace.add(l); };
        gc = &site.add("GC-Nord", LiveSite::analyser());
        gc->vncPort = site.peers[0]->panelPort;
        gc->vncPassword = "front5820";
        ASSERT_TRUE(site.stepUntil([&] { return gc->Reader().Ready(); }));
        registerOverviewScreens(shell, site.services);
        remote.devices = &site.list;
        // Counts every prompt and answers with typed; an empty optional stands for Cancel.
        remote.askPassword = [this](QWidget*) {
            ++asked;
            return typed;
        };
        registerRemoteScreen(shell, remote);
        frame = std::make_unique<CMainFrame>(shell, handleOf(gc), handleOf(gc), kScreenRemoteControl);
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(1200, 800);
        frame->show();
        screen = qobject_cast<CScreenRemoteControl*>(frame->screen(kScreenRemoteControl));
        ASSERT_NE(screen, nullptr);
        // The lamp blinking reads this clock, so the test decides the second instead of the wall
        // clock.
        screen->setClock([this] { return second; });
    }
    void TearDown() override { frame.reset(); }

    // Ticks the display each round and requires both a finished login and a running client
    // attempt.
    bool loggedIn()
    {
        return pumpUntil([&] {
            screen->display().tick();
            return screen->display().loggedIn() && screen->display().client().AttemptRunning();
        });
    }

    LiveSite site;
    TraceLines trace;
    CShellContext shell{site.list};
    sRemoteServices remote;
    std::optional<QString> typed;
    int asked = 0;
    qint64 second = 0;
    CDevice* gc = nullptr;
    std::unique_ptr<CMainFrame> frame;
    CScreenRemoteControl* screen = nullptr;
};

TEST_F(RemoteScreenInWindow, ShowsTheDeviceDisplayAndSendsTheFrontKeyFromTheRoundKeyOnly)
{
    EXPECT_EQ(frame->currentScreen(), kScreenRemoteControl);
    EXPECT_EQ(screen->display().parentWidget(), &screen->front());
    // The display sits at (176, 104) inside the front picture with a size of 640 x 240.
    EXPECT_EQ(screen->display().geometry(), QRect(176, 104, 640, 240));
    EXPECT_EQ(frame->focusWidget(), &screen->display()) << "keys go to the device";
    ASSERT_TRUE(loggedIn());
    ASSERT_TRUE(pumpUntil([&] { return trace.count("panel login ok") == 1; }));
    // The colour goes through the VNC pixel format and back, so the expected pixel is exactly what
    // the display can show after decoding.
    ASSERT_TRUE(pumpUntil([&] { return screen->display().image().pixel(0, 0) == VncPixelToRgb(VncPixelFromRgb(0, 70, 140)); }));
    EXPECT_EQ(asked, 0) << "the device record's password needs no dialog";
    EXPECT_EQ(screen->statusText(), "Login erfolgreich");

    // The corner of the key's bounding box is outside the round key: nothing is sent.
    QTest::mouseClick(&screen->front(), Qt::LeftButton, {}, QPoint(736, 431));
    QTest::mouseClick(&screen->front(), Qt::LeftButton, {}, QPoint(600, 500));
    QTest::mouseClick(&screen->front(), Qt::LeftButton, {}, QPoint(780, 477));
    ASSERT_TRUE(pumpUntil([&] { return trace.count("panel key 227 pressed, page Menue") == 1; }));
    EXPECT_EQ(trace.count("panel key"), 1);

    // A click on the display's ESC button goes to the device as a pointer event.
    const QPoint escButton(sim::SimPanel::buttonLeft(3) + 20, sim::SimPanel::kButtonTop + 10);
    QTest::mouseClick(&screen->display(), Qt::LeftButton, {}, escButton);
    EXPECT_TRUE(pumpUntil([&] { return trace.count("pressed, page Hauptseite") == 1; }));
    // Trace entries never reach the status line.
    EXPECT_FALSE(screen->statusText().startsWith("  "));
}

TEST_F(RemoteScreenInWindow, HidingTheScreenDropsTheConnectionAndShowingItReconnects)
{
    ASSERT_TRUE(loggedIn());
    frame->setCurrentScreen(kScreenDashboard);
    // The tick lets the screen act on being hidden, so the connection is dropped before the
    // checks.
    screen->tick();
    EXPECT_FALSE(screen->display().loggedIn());
    EXPECT_FALSE(screen->display().client().AttemptRunning());
    EXPECT_TRUE(pumpUntil([&] { return trace.count("panel connection closed by the program") == 1; }));
    // Hidden, the display makes no attempt of its own.
    screen->display().tick();
    EXPECT_FALSE(screen->display().client().AttemptRunning());

    frame->setCurrentScreen(kScreenRemoteControl);
    ASSERT_TRUE(loggedIn());
    EXPECT_TRUE(pumpUntil([&] { return trace.count("panel login ok") == 2; }));
}

TEST_F(RemoteScreenInWindow, TheLampsFollowTheDevicesWarning)
{
    // WarnStatus 2 gives a steady warning lamp and ConnectStatus 1 the connect lamp; alarm stays
    // off and power good.
    ASSERT_TRUE(site.peers[0]->device->setValue("WarnStatus", {2, ""}));
    ASSERT_TRUE(site.peers[0]->device->setValue("ConnectStatus", {1, ""}));
    ASSERT_TRUE(pumpUntil([&] {
        screen->tick();
        return screen->front().lamps().warning == kWarningOn && screen->front().lamps().connect == kConnectOn;
    }));
    EXPECT_EQ(screen->front().lamps().alarm, kAlarmOff);
    EXPECT_EQ(screen->front().lamps().power, kPowerGood);
    // Warning 1 blinks with the second, as on the dashboard.
    ASSERT_TRUE(site.peers[0]->device->setValue("WarnStatus", {1, ""}));
    // With WarnStatus 1 the lamp follows the clock: at second 2 it is off, at second 3 on.
    second = 2;
    ASSERT_TRUE(pumpUntil([&] {
        screen->tick();
        return screen->front().lamps().warning == kWarningOff;
    }));
    second = 3;
    screen->tick();
    EXPECT_EQ(screen->front().lamps().warning, kWarningOn);
}

TEST_F(RemoteScreenInWindow, WithoutAStoredPasswordItIsAskedForEveryAttemptAndCancelClosesTheScreen)
{
    // The client is dropped first, so the next attempt finds the cleared password and has to ask.
    screen->display().disconnectClient();
    gc->vncPassword.clear();
    typed = QStringLiteral("front5820");
    ASSERT_TRUE(loggedIn());
    EXPECT_EQ(asked, 1);
    // Destroying the peer takes the simulated device and its panel port away, which the display
    // sees as a lost connection.
    site.peers[0].reset(); // the device goes away: the connection is lost
    ASSERT_TRUE(pumpUntil([&] { return !screen->display().loggedIn(); }));
    EXPECT_TRUE(pumpUntil([&] { return screen->statusText() == "Verbindung verloren"; }));

    typed.reset(); // Cancel
    screen->display().tick(); // takes the lost connection in
    // After resetRetry the next tick makes a new attempt; it asks again (asked becomes 2), and the
    // cancelled prompt switches the frame to the dashboard without a running attempt.
    screen->display().resetRetry();
    screen->display().tick();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(frame->currentScreen(), kScreenDashboard);
    EXPECT_FALSE(screen->display().client().AttemptRunning());
}

TEST_F(RemoteScreenInWindow, ScrollingKeepsDisplayKeyAndStatusLineWithThePicture)
{
    // 500 x 400 is smaller than the front picture, so both scroll bars get a range.
    frame->resize(500, 400);
    QApplication::processEvents();
    QScrollArea& area = screen->scrollArea();
    ASSERT_GT(area.horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    // Scrolled to the far corner, so that the round key is in view.
    area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Widgets move by the negative scroll values; e.g. the display at (176, 104) in the picture
    // appears at (176 - h, 104 - v) in the viewport.
    const QPoint offset(-area.horizontalScrollBar()->value(), -area.verticalScrollBar()->value());
    EXPECT_EQ(screen->display().mapTo(area.viewport(), QPoint(0, 0)), QPoint(176, 104) + offset);
    auto* status = screen->front().findChild<QStatusBar*>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->mapTo(area.viewport(), QPoint(0, 0)), QPoint(20, 590) + offset);
    EXPECT_EQ(screen->front().mapTo(area.viewport(), QPoint(780, 477)), QPoint(780, 477) + offset);
    // The front widget, not a child placed over it, is under the key's point, so a click there
    // still reaches the key.
    QWidget* under = area.viewport()->childAt(QPoint(780, 477) + offset);
    EXPECT_EQ(under, &screen->front()) << "the round key is still where the picture shows it";
}

// The screen, connected and logged in, and the password prompt in German, English and Russian:
// every text they show belongs to the language in force.
TEST_F(RemoteScreenInWindow, SpeaksTheLanguageInForce)
{
    // Languages 0, 1 and 2 are German, English and Russian, as the comment above lists them.
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        const CLanguageInForce inForce(language);
        shell.setLanguage(language);
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        // A connection made in this language (the status line shows the client's last message).
        frame->setCurrentScreen(kScreenDashboard);
        screen->tick();
        frame->setCurrentScreen(kScreenRemoteControl);
        ASSERT_TRUE(loggedIn());
        // Each pass adds one login, so the count is 1, 2 and 3 in turn.
        ASSERT_TRUE(pumpUntil([&] { return trace.count("panel login ok") == language + 1; }));
        screen->display().tick();
        QApplication::processEvents();
        // The device name is exempt, as it is the same in every language.
        QStringList foreign = audit.foreignTexts(*screen, {QStringLiteral("GC-Nord")});
        EXPECT_TRUE(foreign.isEmpty()) << "screen: " << foreign.join(" | ").toStdString();
        CDlgVNCPassword prompt;
        prompt.show();
        QApplication::processEvents();
        foreign = audit.foreignTexts(prompt, {});
        EXPECT_TRUE(foreign.isEmpty()) << "password prompt: " << foreign.join(" | ").toStdString();
    }
    // Back to language 0, so later tests see the default language.
    shell.setLanguage(0);
}

TEST(VncPasswordDialog, TitleAndFocusedPasswordField)
{
    CDlgVNCPassword dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Password für Fernbedienung"));
    EXPECT_EQ(dialog.passwordField()->objectName(), "1602");
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.focusWidget(), dialog.passwordField());
}

} // namespace
} // namespace qrn::test
