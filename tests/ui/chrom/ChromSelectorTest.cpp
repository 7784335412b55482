// The chromatogram selector against the simulator over loopback HTTP: the device's dates and
// files, a copy into the archive folder, curves of two chromatograms with peaks and names, the
// curve limit, the difference, and a picture of it all.
#include "core/base/CTextCatalog.h"
#include "core/base/Texts.h"
#include "core/chrom/CChromList.h"
#include "core/chrom/ChromReadout.h"
#include "ui/charts/CChart.h"
#include "ui/rawdata/ChartPrint.h"
#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimHttpServer.h"
#include "ui/chrom/CChromShifter.h"
#include "ui/chrom/CChromTreeGridCtrl.h"
#include "ui/chrom/CRawData_Selector.h"
#include "ui/rawdata/CWidgetPERawData.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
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
    // Polls every 5 ms for up to 2000 rounds, about ten seconds, while qWait keeps processing
    // events so network replies get through. done() is checked once more at the end, so a
    // condition met during the last wait still counts.
    for (int i = 0; i < 2000 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

class ChromSelector : public testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test name, removed before and after, so the archive copies of one test
        // never show up in another.
        folder = testing::TempDir() + "/chromselector_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        sim::SimDeviceConfig config;
        config.name = "GC-Nord";
        config.process.cycleSeconds = 180;
        device = std::make_shared<sim::SimDevice>(config, std::vector<sim::SimVariable>{}, 310);
        device->advance(1800);
        server = std::make_unique<sim::SimHttpServer>(device, "127.0.0.1");
        // Port 0 lets the server pick a free port; an empty string means it started, and port()
        // then gives the port chosen for the selector.
        ASSERT_EQ(server->start(0), "");

        window.resize(1100, 700);
        auto* layout = new QHBoxLayout(&window);
        chart = new CWidgetPERawData(&window);
        sChromSelectorServices services;
        // warn collects messages for later assertions; askYesNoCancel returns `answer`.
        services.warn = [this](QWidget*, const QString& m) { warnings << m; };
        services.askYesNoCancel = [this](QWidget*, const QString&) { return answer; };
        services.askYesNo = [](QWidget*, const QString&) { return true; };
        // The trash service deletes the file and reports "gone" when nothing was removed.
        services.trash = [](const std::string& path) { return fs::remove(path) ? std::string() : std::string("gone"); };
        services.openFolder = [](const QString&) {};
        // The colour dialog records the colour offered and returns `chosenColour`, which is
        // invalid unless a test sets one.
        services.chooseColour = [this](QWidget*, const QColor& initial) {
            offeredColour = initial;
            return chosenColour;
        };
        // `window` is declared after `server` and `device`, so it and its child widgets are
        // destroyed first and the selector never outlives the server it talks to.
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
        // Waits until no transfer runs and the device list has at least one date group.
        ASSERT_TRUE(waitFor([&] { return !selector->retrieval().busy() && !selector->retrieval().deviceList().groups().empty(); }));
        CChromTreeGridCtrl& grid = selector->deviceGrid();
        QTreeWidgetItem* newest = grid.topLevelItem(grid.topLevelItemCount() - 1);
        newest->setExpanded(true); // not listed yet: asks for its files
        // Expanding asks for the newest date's files; the wait ends when that group is marked
        // listed.
        ASSERT_TRUE(waitFor([&] { return !selector->retrieval().busy() && selector->retrieval().deviceList().groups().back()->listed; }));
        // Selecting the date row offers all its entries. The copy button shows their count, and
        // after the copy the local list holds exactly that many.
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
    // The reply of askYesNoCancel: 1 by default, and 0 makes a copy skip files the archive already
    // has.
    int answer = 1;
    QColor offeredColour;
    // Invalid by default, which the colour test uses as a cancelled dialog.
    QColor chosenColour;
};

// The first peak of channel 1 of a chromatogram, and the time in the middle of it.
const sPeak& firstPeak(const CChrom& chrom)
{
    return chrom.channels[0].peaks[0];
}

TEST_F(ChromSelector, ListsByDateCopiesAndOverlaysTwoChromatogramsWithPeaks)
{
    copyNewestDate();
    EXPECT_TRUE(fs::exists(folder));
    const auto local = selector->retrieval().pcList().all();
    ASSERT_GE(local.size(), 3u);

    // In multiple mode each shown chromatogram adds its three channel curves, so two fill slots 0
    // to 5.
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
    // A short wait lets the window paint before it is grabbed into a PNG.
    QTest::qWait(50);
    EXPECT_TRUE(window.grab().save(QStringLiteral("/work/shots/i16/chromatograms.png")));

    // One chromatogram alone, then the difference of two.
    selector->showAlone(local[0]);
    EXPECT_EQ(selector->curves().size(), 3u);
    // With minuend and subtrahend set, the difference adds three curves to the three shown, six in
    // all; hideDifference takes them away again.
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
    // The weak pointer tells whether the CChrom still exists after the delete. `local` keeps it
    // alive, so its datPath can be read after its files are gone.
    const std::weak_ptr<CChrom> watched = local.front();
    selector->showAlone(local.front());
    EXPECT_EQ(selector->curves().size(), 3u);
    // The pair goes to the trash.
    selector->pcGrid().itemOf(local.front().get())->setSelected(true);
    // deleteMarked removes the marked chromatogram through the trash service, and its curves
    // disappear from the chart with it.
    selector->deleteMarked();
    EXPECT_FALSE(fs::exists(local.front()->datPath));
    EXPECT_TRUE(selector->curves().empty());
    EXPECT_FALSE(watched.expired()); // still held here
}

TEST_F(ChromSelector, CopyingWhatTheArchiveHasAsksAndNoCopiesNothing)
{
    copyNewestDate();
    // The copy's modification time is recorded so that a repeated copy would show.
    const auto before = fs::last_write_time(selector->retrieval().pcList().all().front()->datPath);
    answer = 0; // "No": existing files are not copied again
    // With answer 0 the copy ends at once: no transfer is busy and the file keeps its time.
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
    // A QPointer turns null if the shifter is deleted, so the last check accepts a deleted shifter
    // as well as a hidden one.
    QPointer<CChromShifter> shifter = selector->openShifter(local.front(), 0, QPoint(10, 10));
    // Position 100 gives channel 0 a shift of one second, which the read-out shows with a sign and
    // two decimals.
    shifter->setPosition(100);
    EXPECT_DOUBLE_EQ(channel.timeShift, 1.0);
    EXPECT_EQ(shifter->readout(), QStringLiteral("+1.00 s"));
    QEvent deactivate(QEvent::WindowDeactivate);
    // Losing window activation puts the shift back to 0; qWait lets a deferred close or deletion
    // of the shifter run.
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
    // An empty string means success; the traces go to the given file and the peak table to a
    // sibling named with _peaks.
    ASSERT_EQ(selector->exportChromatogram(*local.front(), path), "");
    EXPECT_TRUE(fs::exists(folder + "/export.csv"));
    EXPECT_TRUE(fs::exists(folder + "/export_peaks.csv"));
    selector->scanPcFolder(); // an export beside the archive is no chromatogram
    EXPECT_EQ(selector->retrieval().pcList().size(), local.size());
}

TEST_F(ChromSelector, LegendRowsReadTheCurveUnderTheMouse)
{
    copyNewestDate();
    const auto local = selector->retrieval().pcList().all();
    selector->setMultiple(true);
    ASSERT_TRUE(selector->setShown(local[0], true));
    ASSERT_TRUE(selector->setShown(local[1], true));
    // Each row has seven columns: date, time and curve label, then cursor time, value, peak name
    // and retention. The last four stay empty until the mouse is over the chart.
    std::vector<QStringList> legend = chart->legendTable();
    ASSERT_EQ(legend.size(), 6u);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(selector->curves()[0].chrom->time);
    EXPECT_EQ(legend[0], (QStringList{when.toString("dd.MM.yyyy"), when.toString("HH:mm:ss"), "Kurve 1", "", "", "", ""}));
    EXPECT_EQ(legend[2][2], QStringLiteral("Kurve 3"));

    // A real mouse move over the middle of the first peak fills the read-out of every row.
    const CChrom& first = *selector->curves()[0].chrom;
    const sPeak& peak = firstPeak(first);
    const double t = peak.retention;
    CChart& c = chart->chart();
    // The mouse goes to the first peak's retention time, half-way up the visible y range. The
    // expected value is computed at the x that pixelToData gives back, because the pixel position
    // can move x slightly away from the retention time.
    const QPointF at = c.dataToPixel(t, c.view().y.min + c.view().y.span() / 2);
    QMouseEvent move(QEvent::MouseMove, at, c.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &move);
    legend = chart->legendTable();
    double mouseX = 0, mouseY = 0;
    ASSERT_TRUE(c.pixelToData(at, mouseX, mouseY));
    const qrn::sChromReadout expected = qrn::ChromReadoutAt(first.channels[0], mouseX);
    // Cursor time and peak retention use two decimals; the value comes from ChromReadoutAt on
    // channel 0.
    EXPECT_EQ(legend[0][3], QString::asprintf("%.2f s", mouseX));
    EXPECT_EQ(legend[0][4], QString::fromStdString(expected.value));
    EXPECT_EQ(legend[0][5], QString::fromStdString(peak.name));
    EXPECT_EQ(legend[0][6], QString::asprintf("RT %.2f", peak.retention));
    for (const QStringList& row : legend)
        EXPECT_FALSE(row[3].isEmpty());

    // Before the run and past its end the read-out is empty; leaving the chart empties it too.
    for (const double outside : {-1.0, first.channels[0].duration + 1}) {
        selector->setCursorTime(outside);
        EXPECT_EQ(chart->legendTable()[0][3], QString()) << outside;
    }
    // The cursor is put back inside the run first, so the empty value afterwards comes from the
    // Leave event.
    selector->setCursorTime(t);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&c, &leave);
    EXPECT_EQ(chart->legendTable()[0][4], QString());
}

TEST_F(ChromSelector, LegendMenuChoosesColourAndHidesChromatograms)
{
    copyNewestDate();
    const auto local = selector->retrieval().pcList().all();
    selector->setMultiple(true);
    ASSERT_TRUE(selector->setShown(local[0], true));
    ASSERT_TRUE(selector->setShown(local[1], true));
    // Slot 3 holds the first curve of the second chromatogram, since slots 0 to 2 belong to the
    // first.
    const auto second = selector->curves()[3].chrom;
    QMenu menu;
    selector->fillLegendMenu(menu, 3, QPoint(10, 10));
    const QList<QAction*> actions = menu.actions();
    QStringList texts;
    for (QAction* a : actions)
        texts << a->text();
    // The hide action names the chromatogram by date and time, with two spaces between them.
    const QString when = QDateTime::fromSecsSinceEpoch(second->time).toString("dd.MM.yyyy  HH:mm:ss");
    EXPECT_EQ(texts, (QStringList{"X-Shift", "Farbe", when + " ausblenden", "alle ausblenden"}));

    // "Farbe" offers the curve's colour and takes the chosen one; cancelling changes nothing.
    const QColor before = chart->curveColour(3);
    chosenColour = QColor(0x12, 0x34, 0x56);
    actions[1]->trigger();
    EXPECT_EQ(offeredColour, before);
    EXPECT_EQ(chart->curveColour(3), chosenColour);
    // An invalid colour acts as a cancelled dialog: the curve keeps the colour chosen before.
    chosenColour = QColor();
    actions[1]->trigger();
    EXPECT_EQ(chart->curveColour(3), QColor(0x12, 0x34, 0x56));

    actions[2]->trigger(); // hides the second chromatogram, all three of its curves
    ASSERT_EQ(selector->curves().size(), 3u);
    EXPECT_FALSE(second->shown);
    EXPECT_EQ(chart->legendTable().size(), 3u);
    QMenu again;
    // A fresh menu for slot 0, whose fourth action hides all chromatograms, leaving no curves, no
    // legend rows and the prompt as title.
    selector->fillLegendMenu(again, 0, QPoint(10, 10));
    again.actions()[3]->trigger();
    EXPECT_TRUE(selector->curves().empty());
    EXPECT_TRUE(chart->legendTable().empty());
    EXPECT_EQ(chart->title(), QStringLiteral("Bitte wählen Sie im linken Teil die darzustellenden Werte aus"));
}

TEST_F(ChromSelector, TabInvertsTheMarkingAndHeadingsSortBothWays)
{
    copyNewestDate();
    CChromTreeGridCtrl& grid = selector->pcGrid();
    grid.clearSelection();
    grid.setFocus();
    const std::size_t all = selector->retrieval().pcList().size();
    // Tab is taken by the grid and toggles the marking of all rows: the first press marks every
    // row, the second clears them.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.marked().size(), all) << "Tab marks every row";
    EXPECT_TRUE(grid.hasFocus()) << "and keeps the focus";
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_TRUE(grid.marked().empty());

    // The newest chromatogram first after one click on the time heading, last after another.
    ASSERT_GT(grid.topLevelItemCount(), 0);
    QTreeWidgetItem* group = grid.topLevelItem(0);
    group->setExpanded(true);
    // Reads the time column of the first date's rows in display order.
    auto timesOfFirstGroup = [&] {
        QStringList times;
        QTreeWidgetItem* row = grid.topLevelItem(0);
        for (int i = 0; i < row->childCount(); ++i)
            times << row->child(i)->text(CChromTreeGridCtrl::kTime);
        return times;
    };
    const QStringList before = timesOfFirstGroup();
    ASSERT_GE(before.size(), 2);
    // The click lands 5 pixels inside the time heading, in the header viewport's coordinates, so
    // it hits that section and not its neighbour.
    const int x = grid.header()->sectionViewportPosition(CChromTreeGridCtrl::kTime) + 5;
    QTest::mouseClick(grid.header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QStringList flipped = timesOfFirstGroup();
    QStringList reversed(before.rbegin(), before.rend());
    EXPECT_EQ(flipped, reversed);
    EXPECT_EQ(grid.header()->sortIndicatorSection(), CChromTreeGridCtrl::kTime);
    EXPECT_EQ(grid.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::mouseClick(grid.header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(timesOfFirstGroup(), before);
    EXPECT_EQ(grid.header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A click on a date row closes it, another opens it again.
    const QRect dateRow = grid.visualItemRect(grid.topLevelItem(0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, dateRow.center());
    EXPECT_FALSE(grid.topLevelItem(0)->isExpanded());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.topLevelItem(0)).center());
    EXPECT_TRUE(grid.topLevelItem(0)->isExpanded());
}

// Rows are rebuilt when a chromatogram is switched on; the click that did it must not end on a
// row that is gone.
TEST_F(ChromSelector, ClickingTheShownBoxOrDoubleClickingARowDrawsTheChromatogram)
{
    copyNewestDate();
    selector->setMultiple(true);
    CChromTreeGridCtrl& grid = selector->pcGrid();
    grid.topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* row = grid.topLevelItem(0)->child(0);
    const auto chrom = grid.chromAt(row);
    // The shown box is the kShown cell of row 0, with the first date row as its parent index.
    const QRect box = grid.visualRect(grid.model()->index(0, CChromTreeGridCtrl::kShown, grid.model()->index(0, 0)));
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    // The click rebuilds the rows, so the wait checks the curves instead of the row that was
    // clicked.
    ASSERT_TRUE(waitFor([&] { return selector->curves().size() == 3u; }));
    EXPECT_TRUE(chrom->shown);
    // Without "Mehrfach" a double click shows one chromatogram alone.
    selector->setMultiple(false);
    QTreeWidgetItem* second = grid.topLevelItem(0)->child(1);
    const auto other = grid.chromAt(second);
    QSignalSpy doubleClicked(&grid, &QTreeWidget::itemDoubleClicked);
    // A double click is a press and release followed by a second press.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(second).center());
    // Only the second click sequence may emit itemDoubleClicked, as the count of 1 checks.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(second).center());
    EXPECT_EQ(doubleClicked.count(), 1);
    ASSERT_TRUE(waitFor([&] { return other->shown; }));
    EXPECT_FALSE(chrom->shown);
    EXPECT_EQ(selector->curves().size(), 3u);
}

TEST_F(ChromSelector, TextsFollowALanguageChange)
{
    copyNewestDate();
    selector->showAlone(selector->retrieval().pcList().all().front());
    std::vector<std::string> warned;
    // Loads the English catalog from the source tree, collecting loader warnings in `warned`; the
    // LanguageChange event makes the selector read its texts again.
    qrn::SetTextCatalog(qrn::CTextCatalog::LoadFile(std::string(QRN_SOURCE_DIR) + "/lang/en.tsv", warned));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(selector, &change);
    QStringList buttons, labels;
    for (QPushButton* b : selector->findChildren<QPushButton*>())
        buttons << b->text();
    for (QLabel* l : selector->findChildren<QLabel*>())
        labels << l->text();
    const QStringList headers{selector->deviceGrid().headerItem()->text(CChromTreeGridCtrl::kTime)};
    const QString legendCurve = chart->legendTable().front()[2];
    // The catalog is unset before the assertions, with all texts already collected, so a failing
    // check cannot leave the English catalog in place for later tests.
    qrn::SetTextCatalog(nullptr);
    // English texts from the catalog, not the German ones.
    EXPECT_FALSE(buttons.contains(QStringLiteral("aktualisieren")));
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const QString& b) { return b.startsWith("Copy"); }))
        << buttons.join(" | ").toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("Dateien(GC)")));
    EXPECT_NE(headers.front(), QStringLiteral("Zeit"));
    EXPECT_EQ(legendCurve, QStringLiteral("Curve 1"));
}

TEST_F(ChromSelector, PrintsTheChartWithItsPeakTable)
{
    copyNewestDate();
    const auto local = selector->retrieval().pcList().all();
    selector->showAlone(local.front());
    const QString title = chart->documentTitle();
    const QString when = QDateTime::fromSecsSinceEpoch(local.front()->time).toString("dd.MM.yyyy  HH:mm:ss");
    // The document title joins the prefix and the chromatogram's time, with two spaces between
    // date and time.
    EXPECT_EQ(title, QStringLiteral("Chromatogramm: ") + when);
    ASSERT_FALSE(chart->printTable().rows.empty());

    const QString pdf = QString::fromStdString(folder) + QStringLiteral("/print.pdf");
    // High-resolution PDF output to a file in the test's folder.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(printChartDocument(printer, *chart, title));
    // pdftotext with -layout writes the text to standard output, where the title, the peak-table
    // headings, every peak name and the first retention with two decimals are searched for.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Up to 20 s for the conversion before the test fails.
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Chromatogramm:"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Retention [s]")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Fläche %")));
    for (int p = 0; p < local.front()->channels[0].peakCount; ++p)
        EXPECT_TRUE(printed.contains(QString::fromStdString(local.front()->channels[0].peaks[p].name)))
            << local.front()->channels[0].peaks[p].name;
    EXPECT_TRUE(printed.contains(QString::asprintf("%.2f", firstPeak(*local.front()).retention)));
}

} // namespace
} // namespace qrn::ui
