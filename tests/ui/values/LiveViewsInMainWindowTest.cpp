/*
 * Opens a main window on one identified simulated device, with the value and error screens
 * registered, and checks that each screen works on the device it is given. The value screen opens
 * on the window's device and fills menu 1.1.0 with live values. The error screen is given
 * kNoDevice here and lists the two errors set on the device. The error table comes from the staged
 * program folder, and registering the error screens fills errors.source.
 */
#include "LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/errors/CDeviceErrorMonitor.h"
#include "ui/errors/CScreenErrors.h"
#include "ui/errors/ErrorScreens.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/values/CScreenValues.h"
#include "ui/values/ValueScreens.h"

namespace qrn::test {
namespace {

// The registrations put both screens into a main window, on the window's devices.
TEST(LiveViewsInMainWindow, TheRegisteredScreensOpenOnTheWindowsDevice)
{
    ScheduledPeer peer{0};
    LiveProgram program(peer.port);
    ASSERT_TRUE(program.identify());
    TestDeviceList devices;
    devices.add(program.device);
    ui::CShellContext shell(devices);
    shell.setSite(QStringLiteral("Raffinerie"), true);
    CErrorTable table;
    LoadGlobalErrorTable(table, stagedProgramFolder());
    ui::sValueScreenServices values;
    ui::registerValueScreens(shell, values);
    ui::sErrorScreenServices errors{&table, nullptr};
    ui::registerErrorScreens(shell, errors);
    ASSERT_NE(errors.source, nullptr);

    const ui::DeviceHandle handle = ui::handleOf(&program.device);
    // The frame gets the device as its first handle and kNoDevice as its second, and opens on the
    // value screen.
    auto frame = std::make_unique<ui::CMainFrame>(shell, handle, ui::kNoDevice, ui::kScreenValues);
    frame->resize(1200, 760);
    frame->show();
    auto* valueScreen = qobject_cast<ui::CScreenValues*>(frame->screen(ui::kScreenValues));
    ASSERT_NE(valueScreen, nullptr);
    EXPECT_EQ(valueScreen->device(), &program.device);
    ASSERT_TRUE(valueScreen->selectMenu(QStringLiteral("1.1.0")));
    EXPECT_TRUE(eventuallyWithEvents([&] {
        valueScreen->grid().refresh();
        return valueScreen->grid().model().rowCount() > 0
               && valueScreen->grid().model().rows().front().value != QStringLiteral("???");
    }));
    qrn::test::SavePictureOnRequest(*frame, "values_main_window");

    frame->setCurrentScreen(ui::kScreenErrors);
    auto* errorScreen = qobject_cast<ui::CScreenErrors*>(frame->screen(ui::kScreenErrors));
    ASSERT_NE(errorScreen, nullptr);
    EXPECT_EQ(errorScreen->device(), ui::kNoDevice);
    ASSERT_TRUE(peer.device->setValue("ErrorTab_0", {0x0201, ""})); // errors 0 and 9
    EXPECT_TRUE(eventuallyWithEvents([&] {
        errorScreen->refresh();
        return errorScreen->grid().model().rowCount() == 2;
    }));
    qrn::test::SavePictureOnRequest(*frame, "errors_main_window");
    // Switched off so that the unique_ptr alone deletes the frame.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame.reset();
}

} // namespace
} // namespace qrn::test
