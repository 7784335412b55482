// The chromatogram selector against the simulator over loopback HTTP: the device's dates and
// files, a copy into the archive folder, curves of two chromatograms with peaks and names, the
// curve limit, the difference, and a picture of it all.
#include "core/chrom/CChromList.h"
#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimHttpServer.h"
#include "ui/chrom/CChromShifter.h"
#include "ui/chrom/CChromTreeGridCtrl.h"
#include "ui/chrom/CRawData_Selector.h"
#include "ui/rawdata/CWidgetPERawData.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace qrn::ui {
namespace {

namespace fs = std::filesystem;

// Lets the event loop run until `done` holds (the transfers end by themselves).
template <typename Done>
bool waitFor(Done done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

class ChromSelector : public testing::Test {
protected:
    void SetUp() override
    {
        folder = testing::TempDir() + "/chromselector_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        sim::SimDeviceConfig config;
        config.name = "GC-Nord";
        config.process.cycleSeconds = 180;
        device = std::make_shared<sim::SimDevice>(config, std::vector<sim::SimVariable>{}, 310);
        device->advance(1800);
        server = std::make_unique<sim::SimHttpServer>(device, "127.0.0.1");
        ASSERT_EQ(server->start(0), "");

        window.resize(1100, 700);
        auto* layout = new QHBoxLayout(&window);
        chart = new CWidgetPERawData(&window);
        sChromSelectorServices services;
        services.warn = [this](QWidget*, const QString& m) { warnings << m; };
        services.askYesNoCancel = [this](QWidget*, const QString&) { return answer; };
        services.askYesNo = [](QWidget*, const QString&) { return true; };
        services.trash = [](const std::string& path) { return fs::remove(path) ? std::string() : std::string("gone"); };
        services.openFolder = [](const QString&) {};
        selector = new CRawData_Selector(*chart, {"127.0.0.1", server->port()}, folder, services, &window);
        selector->setFixedWidth(300);
        layout->addWidget(selector);
        layout->addWidget(chart, 1);
        window.show();
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }

    // Lists the newest date and copies all of its chromatograms.
    void copyNewestDate()
    {
        ASSERT_TRUE(waitFor([&] { return !selector->retrieval().busy() && !selector->retrieval().deviceList().groups().empty(); }));
        CChromTreeGridCtrl& grid = selector->deviceGrid();
        QTreeWidgetItem* newest = grid.topLevelItem(grid.topLevelItemCount() - 1);
        newest->setExpanded(true); // not listed yet: asks for its files
        ASSERT_TRUE(waitFor([&] { return !selector->retrieval().busy() && selector->retrieval().deviceList().groups().back()->listed; }));
        grid.topLevelItem(grid.topLevelItemCount() - 1)->setSelected(true);
        const int offered = static_cast<int>(selector->retrieval().deviceList().groups().back()->entries.size());
        EXPECT_EQ(selector->copyButtonText(), QStringLiteral("Kopieren (%1)").arg(offered));
        selector->copyOrCancel();
        ASSERT_TRUE(waitFor([&] { return !selector->retrieval().busy(); }));
        EXPECT_EQ(static_cast<int>(selector->retrieval().pcList().size()), offered);
    }

    std::shared_ptr<sim::SimDevice> device;
    std::unique_ptr<sim::SimHttpServer> server;
    std::string folder;
    QWidget window;
    CWidgetPERawData* chart = nullptr;
    CRawData_Selector* selector = nullptr;
    QStringList warnings;
    int answer = 1;
};

TEST_F(ChromSelector, ListsByDateCopiesAndOverlaysTwoChromatogramsWithPeaks)
{
    copyNewestDate();
    EXPECT_TRUE(fs::exists(folder));
    const auto local = selector->retrieval().pcList().all();
    ASSERT_GE(local.size(), 3u);

    selector->setMultiple(true);
    EXPECT_TRUE(selector->setShown(local[0], true));
    EXPECT_TRUE(selector->setShown(local[1], true));
    EXPECT_EQ(selector->curves().size(), 6u); // three channels of each
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_TRUE(chart->hasValues(slot)) << slot;
    EXPECT_EQ(selector->chartTitle(), QStringLiteral("Chromatogramm: <mehrere Kurven>"));
    // A third is refused: 3 boxes x 3 chromatograms > 6.
    EXPECT_FALSE(selector->setShown(local[2], true));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front(), QStringLiteral("maximal 6 Kurven"));

    fs::create_directories("/work/shots/i16");
    QTest::qWait(50);
    EXPECT_TRUE(window.grab().save(QStringLiteral("/work/shots/i16/chromatograms.png")));

    // One chromatogram alone, then the difference of two.
    selector->showAlone(local[0]);
    EXPECT_EQ(selector->curves().size(), 3u);
    EXPECT_TRUE(selector->setMinuend(local[0]));
    EXPECT_TRUE(selector->setSubtrahend(local[1]));
    ASSERT_TRUE(selector->difference());
    EXPECT_EQ(selector->curves().size(), 6u);
    selector->hideDifference();
    EXPECT_FALSE(selector->difference());
}

TEST_F(ChromSelector, ARescanThatDropsAShownChromatogramLeavesTheViewSound)
{
    copyNewestDate();
    const auto local = selector->retrieval().pcList().all();
    ASSERT_FALSE(local.empty());
    const std::weak_ptr<CChrom> watched = local.front();
    selector->showAlone(local.front());
    EXPECT_EQ(selector->curves().size(), 3u);
    // The pair goes to the trash.
    selector->pcGrid().itemOf(local.front().get())->setSelected(true);
    selector->deleteMarked();
    EXPECT_FALSE(fs::exists(local.front()->datPath));
    EXPECT_TRUE(selector->curves().empty());
    EXPECT_FALSE(watched.expired()); // still held here
}

TEST_F(ChromSelector, CopyingWhatTheArchiveHasAsksAndNoCopiesNothing)
{
    copyNewestDate();
    const auto before = fs::last_write_time(selector->retrieval().pcList().all().front()->datPath);
    answer = 0; // "No": existing files are not copied again
    selector->copyOrCancel();
    EXPECT_FALSE(selector->retrieval().busy());
    EXPECT_EQ(fs::last_write_time(selector->retrieval().pcList().all().front()->datPath), before);
}

TEST_F(ChromSelector, TheShifterMovesACurveBySecondsUntilItLosesActivation)
{
    copyNewestDate();
    const auto local = selector->retrieval().pcList().all();
    selector->showAlone(local.front());
    const sChromChannel& channel = local.front()->channels[0];
    QPointer<CChromShifter> shifter = selector->openShifter(local.front(), 0, QPoint(10, 10));
    shifter->setPosition(100);
    EXPECT_DOUBLE_EQ(channel.timeShift, 1.0);
    EXPECT_EQ(shifter->readout(), QStringLiteral("+1.00 s"));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(shifter, &deactivate);
    EXPECT_DOUBLE_EQ(channel.timeShift, 0.0);
    QTest::qWait(10);
    EXPECT_TRUE(shifter.isNull() || !shifter->isVisible());
}

TEST_F(ChromSelector, ExportsTracesAndPeakTableAsCsv)
{
    copyNewestDate();
    const auto local = selector->retrieval().pcList().all();
    selector->showAlone(local.front());
    const QString path = QString::fromStdString(folder) + QStringLiteral("/export.csv");
    ASSERT_EQ(selector->exportChromatogram(*local.front(), path), "");
    EXPECT_TRUE(fs::exists(folder + "/export.csv"));
    EXPECT_TRUE(fs::exists(folder + "/export_peaks.csv"));
    selector->scanPcFolder(); // an export beside the archive is no chromatogram
    EXPECT_EQ(selector->retrieval().pcList().size(), local.size());
}

} // namespace
} // namespace qrn::ui
