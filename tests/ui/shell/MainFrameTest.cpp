/*
 * Drives main windows opened through the fixture's window manager and checks what they show and
 * announce. The cases cover titles built from screen, device, site and program name, and the
 * device chooser that gains an all-devices entry on the error screen. They also cover window
 * placement and its tracking into the settings, closing and device removal that a screen can veto,
 * and broadcasts and language changes reaching open windows. RecordingScreen is plugged in through
 * the context's screen factory; it counts the calls the frame makes on a screen and refuses
 * closing or device removal on demand.
 */
#include "ShellFixture.h"

#include "core/base/CMessageLists.h"
#include "ui/controls/CWidgetTab.h"
#include "ui/shell/CMainForm.h"
#include "ui/shell/CScreen.h"
#include "ui/shell/CScreenPlaceholder.h"
#include "ui/shell/CWidgetDeviceCombo.h"
#include "ui/shell/CWidgetDeviceStatus.h"
#include "ui/shell/StartupUi.h"
#include "core/app/CQRNViewGCApp.h"

#include <QComboBox>
#include <QMenuBar>
#include <QSignalSpy>

using namespace qrn::ui;

namespace {

// A screen that records the notifications it receives and can refuse closing.
class RecordingScreen : public CScreen {
public:
    explicit RecordingScreen(QWidget* parent)
        : CScreen(true, parent)
    {
    }
    // Answers with the values screen's class name, matching the slot the tests install it in.
    QString className() const override { return QStringLiteral("CScreenValues"); }
    // The frame asks this before closing; setting allowClose false lets a test veto the close.
    bool mayClose() override { return allowClose; }
    // Refuses removal only for busyDevice; any other handle may be removed.
    bool mayRemoveDevice(DeviceHandle device) override { return device != busyDevice; }
    void retranslate() override { ++retranslations; }
    void deviceChosen(DeviceHandle device) override { lastDevice = device; }
    void activate() override { ++activations; }

    bool allowClose = true;
    // Counts retranslate calls, so a test can see that a language change reaches the screen
    // exactly once.
    int retranslations = 0;
    int activations = 0;
    // The last handle passed to deviceChosen.
    DeviceHandle lastDevice = 0;
    DeviceHandle busyDevice = 0;
};

} // namespace

using MainFrame = ShellFixture;

TEST_F(MainFrame, TitleNamesScreenDeviceSiteAndProgram)
{
    CMainFrame* frame = manager->openMainWindow(gc2, gc2, kScreenValues);
    // The title joins screen, device, site and program with " - ".
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Werte - GC-Süd - Raffinerie - QRNViewGC2.0"));
    // Clearing the site drops its part from the title, separator included.
    context->setSite(QString(), false);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Werte - GC-Süd - QRNViewGC2.0"));
}

TEST_F(MainFrame, StartScreenOutOfRangeShowsTheDashboard)
{
    // 9, -1 and 42 all lie outside the screen range, and each falls back to the dashboard.
    for (int start : {9, -1, 42})
        EXPECT_EQ(manager->openMainWindow(0, start)->currentScreen(), kScreenDashboard) << start;
}

TEST_F(MainFrame, TabSwitchAnnouncesTheScreenAndRenewsTheTitle)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenDashboard);
    // Each case takes exactly one emission off the spy, so a missing or doubled screenChanged
    // fails the ASSERT.
    QSignalSpy spy(frame, &CMainFrame::screenChanged);
    struct {
        int tab;
        bool errorScreen;
        const char* title;
    } cases[] = {
        {kScreenLogs, false, "Logs - GC-Nord - Raffinerie - QRNViewGC2.0"},
        {kScreenErrors, true, "Fehler - GC-Nord - Raffinerie - QRNViewGC2.0"},
        {kScreenSite, false, "Übersicht Anlage - GC-Nord - Raffinerie - QRNViewGC2.0"},
    };
    for (const auto& c : cases) {
        frame->form()->tabBar()->setCurrentIndex(c.tab);
        ASSERT_EQ(spy.count(), 1);
        const auto args = spy.takeFirst();
        EXPECT_EQ(args.at(0).toInt(), c.tab);
        // The second argument flags the error screen; in these cases it is true only for
        // kScreenErrors.
        EXPECT_EQ(args.at(1).toBool(), c.errorScreen);
        EXPECT_EQ(frame->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(frame->screen(c.tab)->isVisibleTo(frame));
        // The device row is hidden on the site overview only.
        EXPECT_EQ(frame->form()->deviceChooser()->isVisibleTo(frame), c.tab != kScreenSite);
    }
}

TEST_F(MainFrame, DeviceChooserOffersAllDevicesOnTheErrorScreenOnly)
{
    CMainFrame* frame = manager->openMainWindow(gc2, gc2, kScreenValues);
    CWidgetDeviceCombo* chooser = frame->form()->deviceChooser();
    // Outside the error screen the chooser lists only the devices, with the window's device
    // selected.
    EXPECT_EQ(chooser->entries(), (QStringList{"GC-Nord", "GC-Süd", "GC-West"}));
    EXPECT_EQ(chooser->combo()->currentText(), QStringLiteral("GC-Süd"));

    frame->setCurrentScreen(kScreenErrors);
    // On the error screen an "Alle " entry, trailing space included, comes first, and the list
    // opens tall enough for all four rows.
    EXPECT_EQ(chooser->entries(), (QStringList{"Alle ", "GC-Nord", "GC-Süd", "GC-West"}));
    EXPECT_EQ(chooser->combo()->maxVisibleItems(), 4) << "the list opens tall enough for all entries";

    QSignalSpy chosen(frame, &CMainFrame::deviceChosen);
    chooser->combo()->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the test emits it itself to act as a user's
    // choice.
    emit chooser->combo()->activated(0);
    ASSERT_EQ(chosen.count(), 1);
    // Row 0, the all entry, is announced as kNoDevice.
    EXPECT_EQ(chosen.first().at(0).value<DeviceHandle>(), kNoDevice);
    EXPECT_EQ(frame->selectedDevice(), kNoDevice);
    EXPECT_EQ(frame->currentDevice(), gc2) << "all devices leave the current device as it was";
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Fehler - Alle  - Raffinerie - QRNViewGC2.0"));

    frame->setCurrentScreen(kScreenValues);
    EXPECT_EQ(chooser->entries().size(), 3);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Werte - GC-Süd - Raffinerie - QRNViewGC2.0"));
}

TEST_F(MainFrame, SecondWindowIsOffsetAndClosingTheFirstKeepsTheProgram)
{
    QSignalSpy last(manager.get(), &CWindowManager::lastWindowClosed);
    CMainFrame* first = manager->openMainWindow(gc1, gc1, kScreenValues);
    // The expected geometry of the first window comes from the fixture's setup.
    EXPECT_EQ(first->geometry(), QRect(100, 80, 600, 400));
    first->runCommand(cmd::kNewWindow);
    ASSERT_EQ(manager->mainWindows().size(), 2u);
    CMainFrame* second = manager->mainWindows()[1];
    // kNewWindow opens a copy shifted by 10,10 with the same size, screen and device.
    EXPECT_EQ(second->geometry().topLeft(), first->geometry().topLeft() + QPoint(10, 10));
    EXPECT_EQ(second->geometry().size(), first->geometry().size());
    EXPECT_EQ(second->currentScreen(), kScreenValues);
    EXPECT_EQ(second->currentDevice(), gc1);

    EXPECT_EQ(manager->mainWindow(), first);
    EXPECT_TRUE(first->close());
    // processEvents lets the closed window leave the manager's list.
    QApplication::processEvents();
    EXPECT_EQ(manager->mainWindows().size(), 1u);
    EXPECT_EQ(manager->mainWindow(), second);
    // lastWindowClosed has not fired yet, because one window is still open.
    EXPECT_EQ(last.count(), 0);
    EXPECT_TRUE(second->close());
    EXPECT_EQ(last.count(), 1);
}

TEST_F(MainFrame, AScreenMayRefuseClosing)
{
    RecordingScreen* screen = nullptr;
    // The factory keeps a pointer to the screen it builds; the screen's parent takes ownership.
    context->setScreenFactory(kScreenValues, [&](CMainFrame&, QWidget* parent) {
        return screen = new RecordingScreen(parent);
    });
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    ASSERT_NE(screen, nullptr);
    // Opening on this screen activates it exactly once.
    EXPECT_EQ(screen->activations, 1);
    screen->allowClose = false;
    // With allowClose false, close returns false and the window stays registered.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(manager->mainWindows().size(), 1u);
    screen->allowClose = true;
    EXPECT_TRUE(frame->close());
}

TEST_F(MainFrame, AScreenMayRefuseTheRemovalOfItsDevice)
{
    RecordingScreen* screen = nullptr;
    context->setScreenFactory(kScreenValues, [&](CMainFrame&, QWidget* parent) {
        return screen = new RecordingScreen(parent);
    });
    manager->openMainWindow(gc1, gc1, kScreenValues);
    screen->busyDevice = gc2;
    // The manager asks the open windows' screens: busy gc2 is refused, while gc3 is allowed.
    EXPECT_FALSE(manager->mayRemoveDevice(gc2));
    EXPECT_TRUE(manager->mayRemoveDevice(gc3));
}

TEST_F(MainFrame, RemovedDeviceMovesWindowsToTheFirstDevice)
{
    CMainFrame* onDevice = manager->openMainWindow(gc2, gc2, kScreenValues);
    CMainFrame* allDevices = manager->openMainWindow(gc2, kNoDevice, kScreenErrors);
    // Removing gc2 moves every window on it to the first remaining device, gc1.
    devices.remove(gc2);
    EXPECT_EQ(onDevice->currentDevice(), gc1);
    EXPECT_EQ(onDevice->selectedDevice(), gc1);
    EXPECT_EQ(onDevice->windowTitle(), QStringLiteral("Werte - GC-Nord - Raffinerie - QRNViewGC2.0"));
    EXPECT_EQ(allDevices->currentDevice(), gc1);
    EXPECT_EQ(allDevices->selectedDevice(), kNoDevice) << "a window on all devices stays on all devices";
    // The chooser drops the removed device but keeps the all entry.
    EXPECT_EQ(allDevices->form()->deviceChooser()->entries(), (QStringList{"Alle ", "GC-Nord", "GC-West"}));
    EXPECT_EQ(onDevice->form()->deviceStatus()->device(), gc1);
}

TEST_F(MainFrame, LanguageChangeRenewsEveryOpenWindow)
{
    std::vector<RecordingScreen*> screens;
    context->setScreenFactory(kScreenValues, [&](CMainFrame&, QWidget* parent) {
        screens.push_back(new RecordingScreen(parent));
        return screens.back();
    });
    manager->openMainWindow(gc1, gc1, kScreenValues);
    manager->openMainWindow(gc3, gc3, kScreenDashboard);
    ASSERT_EQ(screens.size(), 2u);
    // kScreenPlots has no screen in this build, so its slot holds a placeholder.
    auto* placeholder = qobject_cast<CScreenPlaceholder*>(manager->mainWindows()[1]->screen(kScreenPlots));
    ASSERT_NE(placeholder, nullptr) << "a screen not in this build shows the placeholder";
    context->setLanguage(2);
    for (RecordingScreen* s : screens)
        EXPECT_EQ(s->retranslations, 1);
    // Setting the language already in force must not retranslate again.
    context->setLanguage(2);
    EXPECT_EQ(screens[0]->retranslations, 1) << "the same language again changes nothing";
}

TEST_F(MainFrame, WindowTracksItsPlacementIntoWinpos)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    frame->setGeometry(150, 120, 640, 420);
    // sScreenRect holds right and bottom edges: 150+640=790 and 120+420=540.
    EXPECT_EQ(context->winpos().normal, (qrn::sScreenRect{150, 120, 790, 540}));
    EXPECT_EQ(context->winpos().showCmd, kShowNormal);
    // The same address shows that the context hands out the settings' own Winpos.
    EXPECT_EQ(&context->winpos(), &settings->Values().Winpos) << "the window moves the setting itself";
}

TEST_F(MainFrame, DeviceStatusShowsTheCurrentDevicesState)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    CWidgetDeviceStatus* status = frame->form()->deviceStatus();
    EXPECT_EQ(status->shownState().level, ConnectionLevel::Ok);
    // Changing gc1's state in the device list updates the shown state with no call on the widget.
    devices.setConnectionState(gc1, {QStringLiteral("keine Verbindung"), ConnectionLevel::Fault});
    EXPECT_EQ(status->shownState().text, QStringLiteral("keine Verbindung"));
}

TEST_F(MainFrame, PopupMessagesCarryDeviceWordAndName)
{
    qrn::sMessageEntry entry{"GC-Nord", 0, "Verbindung unterbrochen"};
    // popupText puts "GC", the device name and a colon on the first line and the message on the
    // next; the 0 in the entry does not appear.
    EXPECT_EQ(CWindowManager::popupText(entry), QStringLiteral("GC GC-Nord:\nVerbindung unterbrochen"));
    // An empty queue shows nothing; a changed device log is announced.
    qrn::CMessageLists lists;
    // One queued device message is enough for showQueuedMessages to announce the changed lists
    // once.
    lists.AddDeviceMessage("GC-Nord", "%s", "Timeout");
    QSignalSpy changed(context.get(), &CShellContext::messageListsChanged);
    manager->showQueuedMessages(lists);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MainFrame, ApplicationBroadcastsReachTheWindows)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    QSignalSpy user(context.get(), &CShellContext::userSettingsChanged);
    QSignalSpy level(context.get(), &CShellContext::accessLevelChanged);
    QSignalSpy language(context.get(), &CShellContext::languageChanged);
    dispatchBroadcast(*context, qrn::kMsgUserSettingsChanged, 0);
    dispatchBroadcast(*context, qrn::kMsgAccessLevelChanged, 0);
    // Each broadcast raises one context signal; the language broadcast's argument 1 becomes the
    // context's language.
    dispatchBroadcast(*context, qrn::kMsgLanguageChanged, 1);
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(level.count(), 1);
    EXPECT_EQ(language.count(), 1);
    EXPECT_EQ(context->language(), 1);
    context->setSite(QStringLiteral("Kraftwerk"), true);
    // The site broadcast renews the title with the new site name.
    dispatchBroadcast(*context, qrn::kMsgSiteSettingsChanged, 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Werte - GC-Nord - Kraftwerk - QRNViewGC2.0"));
}
