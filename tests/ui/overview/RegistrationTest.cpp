/*
 * Checks how the registered overview screens work inside a main window built on a live site with
 * an analyser and a gateway. registerOverviewScreens gives the frame its site and dashboard
 * screens and returns the list that the status-bits command fills. Both readers must be ready
 * before the shell and frame are built. The test then clicks a row, runs the command twice, and
 * round-trips one window through an XML element.
 */
#include "OverviewFixture.h"

#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/overview/CScreenDashboard.h"
#include "ui/overview/CScreenSite.h"
#include "ui/overview/CWidgetSiteContent.h"
#include "ui/overview/RegisterOverview.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QTest>

namespace qrn::test {
namespace {

using namespace qrn::ui;

// In a main window: a click on a device's row of the site overview opens it on the dashboard,
// and the menu command "Status Bits" opens a top-level window for the window's device.
TEST(OverviewRegistration, SiteClickOpensTheDashboardAndStatusBitsOpensAWindow)
{
    LiveSite site;
    CDevice& nord = site.add("GC-Nord", LiveSite::analyser());
    CDevice& gw = site.add("GW-Hafen", LiveSite::gateway());
    ASSERT_TRUE(site.stepUntil([&] { return nord.Reader().Ready() && gw.Reader().Ready(); }));
    CShellContext shell(site.list);
    shell.setSite("Verdichterstation Nord", true);
    // The returned list holds every status-bits window the command opens, and deleting a window
    // removes it from the list.
    CStatusBitsWindows& windows = registerOverviewScreens(shell, site.services);

    auto frame = std::make_unique<CMainFrame>(shell, handleOf(&nord), handleOf(&nord), kScreenSite);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(1200, 700);
    frame->show();
    auto* overview = qobject_cast<CScreenSite*>(frame->screen(kScreenSite));
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(qobject_cast<CScreenDashboard*>(frame->screen(kScreenDashboard)), nullptr);
    QApplication::processEvents();

    CWidgetSiteContent& table = overview->content();
    // y = 2 × kRowHeight + 10 must map to index 1, so row 0 starts one row height down, below the
    // header band.
    const QPoint secondRow(50, CWidgetSiteContent::kRowHeight * 2 + 10);
    ASSERT_EQ(table.rowAt(secondRow), 1);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, secondRow);
    EXPECT_EQ(frame->currentDevice(), handleOf(&gw));
    EXPECT_EQ(frame->currentScreen(), kScreenDashboard);
    auto* dashboard = qobject_cast<CScreenDashboard*>(frame->screen(kScreenDashboard));
    EXPECT_EQ(dashboard->device(), handleOf(&gw));
    EXPECT_TRUE(dashboard->gatewayForm());

    // Each run opens a new window rather than reusing one. Both windows are for the gateway, since
    // the click made it the frame's device.
    ASSERT_TRUE(shell.commands().run(cmd::kStatusBits, *frame));
    ASSERT_TRUE(shell.commands().run(cmd::kStatusBits, *frame));
    ASSERT_EQ(windows.windows().size(), 2);
    EXPECT_EQ(windows.windows().front()->device(), handleOf(&gw));
    EXPECT_TRUE(windows.windows().front()->isWindow());
    delete windows.windows().front();
    EXPECT_EQ(windows.windows().size(), 1); // a closed window leaves the list

    // The window configuration brings back the device, the word and the position.
    CDlgDeviceStatusBits* stored = windows.windows().front();
    stored->chooseDevice(handleOf(&nord));
    ASSERT_TRUE(stored->chooseMacro("PathStatus_0"));
    stored->move(140, 90);
    xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "dlgdevicestatusbits");
    CStatusBitsWindows::save(*stored, element);
    windows.closeAll();
    CDlgDeviceStatusBits* restored = windows.restore(element);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->device(), handleOf(&nord));
    EXPECT_EQ(restored->macro(), "PathStatus_0");
    EXPECT_EQ(restored->pos(), QPoint(140, 90));
    // The first child of the saved element carries the device name. When that name matches no
    // device, restore gives null instead of a window.
    xmlNodeSetContent(element->children, BAD_CAST "GC-Nirgendwo"); // "device" names no device now
    EXPECT_EQ(windows.restore(element), nullptr);
    xmlFreeNode(element);
    windows.closeAll();
    // closeAll runs first, so no status-bits window is still open when the frame is destroyed.
    frame.reset();
}

} // namespace
} // namespace qrn::test
