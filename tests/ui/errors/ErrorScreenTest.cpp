/*
 * Checks the errors screen against simulated analysers. Each test loads the global error table,
 * builds a CScreenErrors over a CDeviceErrorSource and polls until the grid rows match the
 * expected device and text pairs. Tests change which errors are active by advancing the peer's
 * clock or writing ErrorTab registers. A fatal QAbstractItemModelTester watches the grid model
 * through every refresh, and row kinds and colours tell the no-errors row, ordinary messages and
 * the communication-error row apart.
 */
#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/base/Texts.h"
#include "core/errors/CDeviceErrorMonitor.h"
#include "ui/errors/CDeviceErrorSource.h"
#include "ui/errors/CScreenErrors.h"
#include "ui/shell/CShellContext.h"

#include <QAbstractItemModelTester>

namespace qrn::test {
namespace {

using ui::sErrorRow;

// Flattens the grid model's rows into (device, text) pairs in row order, so a whole screen can be
// compared with one vector equality.
std::vector<std::pair<std::string, std::string>> shown(ui::CScreenErrors& screen)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const sErrorRow& row : screen.grid().model().rows())
        rows.emplace_back(row.device.toStdString(), row.text.toStdString());
    return rows;
}

// refresh() sits inside the polled predicate so that every retry rebuilds the rows from the
// device's current state instead of re-reading the same rows.
bool showsEventually(ui::CScreenErrors& screen, const std::vector<std::pair<std::string, std::string>>& expected)
{
    return eventually([&] {
        screen.refresh();
        return shown(screen) == expected;
    });
}

// Members are built in declaration order, so peer exists before first takes its port and table
// before source reads it; in reverse, tester is destroyed before the screen whose model it
// watches.
class ErrorScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(first.identify()); }

    void start(ui::DeviceHandle device)
    {
        // The table must load without problems before the screen exists, because source reads it
        // and the expected texts below come from table.Text.
        const sErrorTableLoad load = LoadGlobalErrorTable(table, stagedProgramFolder());
        ASSERT_TRUE(load.problems.empty());
        screen = std::make_unique<ui::CScreenErrors>(shell, source, device);
        screen->resize(900, 400);
        tester = std::make_unique<QAbstractItemModelTester>(&screen->grid().model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    ScheduledPeer peer{300};
    LiveProgram first{peer.port, "GC Nord"};
    TestDeviceList devices;
    ui::CShellContext shell{devices};
    CErrorTable table;
    ui::CDeviceErrorSource source{table};
    std::unique_ptr<ui::CScreenErrors> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ErrorScreen, TheSimulatorsScheduledErrorsAppearWithTheirTexts)
{
    devices.add(first.device);
    start(ui::handleOf(&first.device));
    EXPECT_TRUE(showsEventually(*screen, {{"GC Nord", LoadText(2306)}}));
    // The idle screen is not empty: it shows one row, marked NoErrors.
    EXPECT_EQ(screen->grid().model().rows()[0].kind, sErrorRow::Kind::NoErrors);

    // Worked example: the cycle is 300 s and error 19 is active from 120 s to 180 s, so advancing
    // to 130 s lands inside that window.
    peer.device->advance(130); // error 19: from 120 s for 60 s of every 300 s
    ASSERT_TRUE(showsEventually(*screen, {{"GC Nord", table.Text(19, 0)}}));
    EXPECT_EQ(table.Text(19, 0), "Tr\xC3\xA4gergas 1 Druck niedrig");
    const QModelIndex message = screen->grid().model().index(0, 1);
    EXPECT_EQ(message.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0x33, 0x3F, 0x48));
    EXPECT_FALSE(message.data(Qt::DecorationRole).value<QIcon>().isNull());
    qrn::test::SavePictureOnRequest(*screen, "errors_screen");

    // The texts follow the user's language.
    shell.setLanguage(1);
    screen->retranslate();
    EXPECT_TRUE(showsEventually(*screen, {{"GC Nord", "Carrier gas 1 pressure low"}}));
    // Switches back so that the texts in later expectations, all taken in language 0, still match.
    shell.setLanguage(0);

    // At 500 s only the sample gas warning 21 is active; error 70 has no line in the error
    // table: no row for it.
    peer.device->advance(370);
    // The clock is now at 500 s, which is 200 s into the cycle and past error 19's window.
    EXPECT_TRUE(showsEventually(*screen, {{"GC Nord", table.Text(21, 0)}}));
    // Error n is bit n % 16 of register ErrorTab_(n / 16): error 70 is bit 6 of ErrorTab_4, and
    // error 9 is bit 9 of ErrorTab_0.
    ASSERT_TRUE(peer.device->setValue("ErrorTab_4", {1 << (70 % 16), ""}));
    ASSERT_TRUE(peer.device->setValue("ErrorTab_0", {1 << 9, ""}));
    ASSERT_FALSE(table.Entry(70).defined);
    // Rows of one device are ordered by error number, 9 before 21, and the undefined error 70 adds
    // no row.
    EXPECT_TRUE(showsEventually(*screen, {{"GC Nord", table.Text(9, 0)}, {"GC Nord", table.Text(21, 0)}}));
}

TEST_F(ErrorScreen, AllDevicesListInDeviceOrderThenByNumber)
{
    ScheduledPeer second{0};
    LiveProgram other{second.port, "GC Sued"};
    ASSERT_TRUE(other.identify());
    devices.add(first.device);
    devices.add(other.device);
    // kNoDevice asks for every device in the list; with nothing active, the screen shows a single
    // row with LoadText(849) in the device column.
    start(ui::kNoDevice);
    ASSERT_TRUE(showsEventually(*screen, {{LoadText(849), LoadText(2306)}}));
    EXPECT_EQ(LoadText(849).find('<'), std::string::npos) << LoadText(849);

    peer.device->advance(130);
    // Value 5 sets bits 0 and 2 of ErrorTab_2, which are errors 32 and 34.
    ASSERT_TRUE(second.device->setValue("ErrorTab_2", {5, ""}));
    // GC Nord comes first because it was added first; each device's rows then follow by error
    // number.
    EXPECT_TRUE(showsEventually(*screen, {{"GC Nord", table.Text(19, 0)},
                                          {"GC Sued", table.Text(32, 0)},
                                          {"GC Sued", table.Text(34, 0)}}));
    qrn::test::SavePictureOnRequest(*screen, "errors_all_devices");
}

TEST_F(ErrorScreen, ADeviceThatCannotBeReadShowsOnlyTheCommunicationErrorInRed)
{
    devices.add(first.device);
    start(ui::handleOf(&first.device));
    ASSERT_TRUE(showsEventually(*screen, {{"GC Nord", LoadText(2306)}}));
    // Once the server stops, reads fail, and the single communication-error row replaces the
    // device's earlier row.
    peer.server.stop();
    ASSERT_TRUE(showsEventually(*screen, {{"GC Nord", "Kommunikationsfehler (Modbus)"}}));
    const QModelIndex message = screen->grid().model().index(0, 1);
    EXPECT_EQ(message.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(screen->grid().model().rows()[0].kind, sErrorRow::Kind::CommunicationError);
    qrn::test::SavePictureOnRequest(*screen, "errors_no_connection");
}

TEST_F(ErrorScreen, AddingAndDroppingRowsKeepsTheModelConsistent)
{
    ui::CErrorListModel model;
    QAbstractItemModelTester check(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The sequence grows the model, shrinks it, empties it and then changes only one row's kind,
    // so the tester sees inserts, removals and data changes in turn.
    const std::vector<std::vector<sErrorRow>> refreshes = {
        {{"A", "x"}},
        {{"A", "x"}, {"A", "y"}, {"B", "z"}},
        {{"B", "z"}},
        {},
        {{"A", "x", sErrorRow::Kind::CommunicationError}},
    };
    for (const auto& rows : refreshes) {
        model.setRows(rows);
        EXPECT_EQ(model.rows(), rows);
    }
}

} // namespace
} // namespace qrn::test
