/*
 * Drives the plot screen with two simulated analysers on loopback. The fixture writes kPlots as
 * the user's usrplot.xml, loads it into a CPlotStore and opens a CScreenPlots on the first device.
 * Tests then move the fixture's own clock (now, handed over as services.clock) and tick the plot
 * by hand, so time moves only when a test says so. Message boxes go to a responder that records
 * each text and answers yes; the destructor removes it. The tests cover the plot list and default,
 * curves per device, history, percent mode with range and markers, export, deletion, the editor,
 * printing and the colour dialog.
 */
#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/base/AtomicFile.h"
#include "core/device/sDeviceReader.h"
#include "core/plots/CPlotStore.h"
#include "ui/charts/CChart.h"
#include "ui/controls/CMessageBox.h"
#include "ui/plots/CDlgEditPlot.h"
#include "ui/plots/CScreenPlots.h"
#include "ui/plots/CWidgetPEPlot.h"
#include "ui/shell/CShellContext.h"

#include <QColorDialog>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <set>

namespace qrn::test {
namespace {

using ui::CScreenPlots;

// Temperature of every device (one unit: one value axis), and temperature with pressure (two
// units: percent mode).
const char* const kPlots =
    "<usrplot>"
    "<plist name=\"Temperatur\" autoscale=\"true\">"
    "<entry macro=\"ColumnTemp_0\" device=\"ALL_DEVICE\" color=\"#0000ff\" wmin=\"0\" wmax=\"160\" linetype=\"2\"/></plist>"
    "<plist name=\"Temperatur und Druck\" autoscale=\"true\">"
    "<entry macro=\"ColumnTemp_0\" device=\"0\" color=\"#ff0000\" wmin=\"0\" wmax=\"160\" linetype=\"2\"/>"
    "<entry macro=\"ColumnTemp_0\" device=\"1\" color=\"#ff8000\" wmin=\"0\" wmax=\"160\" linetype=\"2\"/>"
    "<entry macro=\"ColumnPressure_0\" device=\"0\" color=\"#0000ff\" wmin=\"0\" wmax=\"6\" linetype=\"2\"/>"
    "<entry macro=\"ColumnPressure_0\" device=\"1\" color=\"#008080\" wmin=\"0\" wmax=\"6\" linetype=\"2\"/></plist>"
    "</usrplot>";

class PlotScreen : public ::testing::Test {
protected:
    // The programs take their peers' ports and shell takes devices. This relies on the members'
    // declaration order: peers before programs, devices before shell, and the user and program
    // folders before store.
    PlotScreen() : first(peerA.port, "GC A"), second(peerB.port, "GC B"), shell(devices)
    {
        // A failed identify is recorded, but the fixture is still built.
        EXPECT_TRUE(first.identify());
        EXPECT_TRUE(second.identify());
        devices.add(first.device);
        devices.add(second.device);
        // Only the third folder is given: the temporary user folder.
        shell.setFolders({QString(), QString(), QString::fromStdString(user.path())});
        // The plot file goes into the user folder before Load. An empty string means it was
        // written.
        EXPECT_EQ(writeFileAtomically((user.path() + "/" + "usrplot.xml"), kPlots), "");
        // The store keeps a pointer to defaultName, so toggling the default on the screen writes
        // straight into this member.
        store.SetDefaultPlotName(&defaultName);
        // Loaded for the two devices added above.
        EXPECT_EQ(store.Load(devices.count()), "");
        services.store = &store;
        // The screen reads the fixture's now, which only the helpers and tests move.
        services.clock = [this] { return now; };
        // Every box is recorded and answered with true, so a question such as the delete
        // confirmation counts as yes.
        ui::CMessageBox::setResponder([this](ui::CMessageBox::EKind, const QString& text) {
            boxes << text;
            return true;
        });
    }
    ~PlotScreen() override { ui::CMessageBox::setResponder({}); }

    std::unique_ptr<CScreenPlots> open()
    {
        // The screen is built for the first device and shown at a fixed size, so the layout and
        // the saved pictures always have the same dimensions.
        auto screen = std::make_unique<CScreenPlots>(shell, services, ui::handleOf(&first.device));
        screen->resize(1200, 760);
        screen->show();
        return screen;
    }
    // One second: the devices' readers sample their status tables, the plot takes its point.
    void second_(CScreenPlots& screen)
    {
        ++now;
        screen.plot().tick();
    }
    // Until both devices deliver the plotted values.
    bool valuesArrive(CScreenPlots& screen)
    {
        // Each round moves now on by one second and ticks. It is done when a newest point exists
        // and no curve has kNoValue there, and it returns false if eventuallyWithEvents gives up
        // first.
        return eventuallyWithEvents([&] {
            ++now;
            screen.plot().tick();
            const auto& t = screen.plot().timeline();
            const auto newest = t.NewestPoint();
            if (!newest)
                return false;
            for (int c = 0; c < t.CurveCount(); ++c)
                if (t.Raw(c, *newest) == CPlotTimeline::kNoValue)
                    return false;
            return true;
        });
    }
    // Samples taken by the status tables, a second each, as the program's timer takes them.
    void sampleHistory(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            first.device.Reader().Step();
            second.device.Reader().Step();
        }
        // now lands one second after the later of the two last sample times, so the screen's first
        // tick follows the whole history.
        now = std::max(first.device.Reader().Table().LastSampleTime(), second.device.Reader().Table().LastSampleTime()) + 1;
    }

    LivePeer peerA{sim::SimDeviceConfig{}};
    LivePeer peerB{sim::SimDeviceConfig{}};
    LiveProgram first;
    LiveProgram second;
    TestDeviceList devices;
    ui::CShellContext shell;
    TempFolder user, program;
    // With "Temperatur" as the default name, the screen opens on that plot.
    std::string defaultName = "Temperatur";
    // The store reads from the program and user folders and finds macros in the shipped matrix,
    // with no device given.
    CPlotStore store{{program.path(), user.path(),
                      [](std::string_view macro) { return shippedMatrix().find(nullptr, macro); }, {}}};
    ui::sPlotScreenServices services;
    std::int64_t now = 2000000;
    QStringList boxes;
};

TEST_F(PlotScreen, ListsTheUniversalPlotsThenTheSiteSpecificOnesAndOpensOnTheDefault)
{
    auto screen = open();
    QStringList rows;
    for (int i = 0; i < screen->list().count(); ++i)
        rows << screen->list().item(i)->text().trimmed();
    // Trimmed, so leading or trailing spaces in the rows do not matter. Temperatur, whose entry is
    // for ALL_DEVICE, stands under Universell. The plot whose entries name devices 0 and 1 stands
    // under Anlagenspezifisch, after an empty row.
    EXPECT_EQ(rows, (QStringList{"Universell", "Temperatur", "", "Anlagenspezifisch", "Temperatur und Druck"}));
    ASSERT_NE(screen->currentPlot(), nullptr);
    EXPECT_EQ(screen->currentPlot()->name, "Temperatur");
    EXPECT_TRUE(screen->button(CScreenPlots::Default).isChecked());
    EXPECT_EQ(screen->button(CScreenPlots::Default).toolTip(), "Plot ist Default");
    // Toggling off clears defaultName through the pointer set in the constructor, and the tool tip
    // goes back to the offer.
    screen->toggleDefault();
    EXPECT_EQ(defaultName, "");
    EXPECT_EQ(screen->button(CScreenPlots::Default).toolTip(), "Plot als Default setzen");
    EXPECT_FALSE(screen->button(CScreenPlots::ZoomReset).isVisibleTo(screen.get()));
}

TEST_F(PlotScreen, AnEntryForAllDevicesDrawsOneCurvePerDeviceInColoursOfTheirOwn)
{
    CValueModel model(shippedMatrix());
    CMessageLists messages;
    RecordingEvents events;
    // A third device with its own model and no peer is added before open. The ALL_DEVICE entry
    // then expands to three curves, even for a device that never connects.
    CDevice third("GC C", 0, 0, model, messages, events);
    devices.add(third);
    auto screen = open();
    const auto& curves = screen->plot().curves();
    ASSERT_EQ(curves.size(), 3u);
    std::set<std::uint32_t> colors;
    for (const auto& c : curves)
        colors.insert(c.color);
    // A set of size three means the three colours all differ.
    EXPECT_EQ(colors.size(), 3u);
    // Curves follow the order in which devices were added, so the third device's curve is last.
    EXPECT_EQ(curves[2].device, &third);
}

// The window opens filled from the status tables' history; with one unit the curves share a
// value axis titled with it.
TEST_F(PlotScreen, OpensWithTheHistoryOfTheStatusTablesAndOneAxisForOneUnit)
{
    // 300 reader steps of history are taken before the screen opens.
    sampleHistory(300);
    auto screen = open();
    const auto& t = screen->plot().timeline();
    int filled = 0;
    // Counts the points of curve 0 that hold a value.
    for (int i = 0; i < t.Points(); ++i)
        filled += t.Raw(0, i) != CPlotTimeline::kNoValue;
    // The test's reader clock moves with every call, so 300 steps leave well over 100 samples.
    EXPECT_GE(filled, 120);
    ASSERT_TRUE(valuesArrive(*screen));
    EXPECT_FALSE(t.PercentMode());
    EXPECT_EQ(screen->plot().chart().model().yLabel, "°C");
    // With one unit the legend has four columns. The percent test finds five, with Bereich as the
    // range column.
    EXPECT_EQ(screen->plot().legend().columnCount(), 4);
    EXPECT_EQ(screen->plot().legend().item(1, 0)->text(), "GC B");
    EXPECT_FALSE(screen->plot().legend().item(0, 2)->text().isEmpty()); // the newest value at the cursor
    SavePictureOnRequest(*screen, "plot_temperature_two_devices");

    // A longer span starts afresh and takes in as much history as there is.
    screen->plot().setSpan(CPlotTimeline::kOneHour);
    EXPECT_EQ(screen->plot().timeline().Points(), CPlotTimeline::kOneHour);
    filled = 0;
    for (int i = 0; i < screen->plot().timeline().Points(); ++i)
        filled += screen->plot().timeline().Raw(0, i) != CPlotTimeline::kNoValue;
    EXPECT_GE(filled, 120);
}

TEST_F(PlotScreen, TemperatureWithPressureIsDrawnInPercentWithTheRangeColumn)
{
    sampleHistory(120);
    auto screen = open();
    ASSERT_TRUE(screen->selectPlot("Temperatur und Druck"));
    // Four curves, one per entry, since each entry names a single device.
    ASSERT_EQ(screen->plot().curves().size(), 4u);
    ASSERT_TRUE(valuesArrive(*screen));
    for (int i = 0; i < 20; ++i)
        second_(*screen);
    const auto& t = screen->plot().timeline();
    EXPECT_TRUE(t.PercentMode());
    EXPECT_EQ(screen->plot().chart().model().yLabel, "Prozent");
    // In percent mode the value axis runs from 0 to 100.
    EXPECT_EQ(t.Axis(), (CPlotTimeline::sRange{0, 100}));
    ASSERT_EQ(screen->plot().legend().columnCount(), 5);
    EXPECT_EQ(screen->plot().legend().horizontalHeaderItem(3)->text(), "Bereich");
    // Row 2 is the third entry, device 0's pressure. Its range cell reads as "min - max".
    EXPECT_TRUE(screen->plot().legend().item(2, 3)->text().contains(" - "));
    EXPECT_EQ(screen->plot().legend().item(2, 4)->text(), "bar");

    // A value beyond the range seen widens it, and the range column says so at once.
    ASSERT_TRUE(peerA.device->setValue("ColumnPressure_0", {4.5, ""}));
    // Ticks until row 2's value column shows 4.50. The upper end of the range must then read 4.50
    // as well.
    ASSERT_TRUE(eventuallyWithEvents([&] {
        second_(*screen);
        return screen->plot().legend().item(2, 2)->text() == "4.50";
    }));
    EXPECT_TRUE(screen->plot().legend().item(2, 3)->text().endsWith(" - 4.50"))
        << screen->plot().legend().item(2, 3)->text().toStdString();

    // Two markers add difference, minimum, maximum and average.
    screen->plot().setMarker(0, double(t.TimeOf(0)));
    screen->plot().setMarker(1, double(t.TimeOf(*t.NewestPoint())));
    // Nine columns: the five above plus difference, minimum, maximum and average.
    ASSERT_EQ(screen->plot().legend().columnCount(), 9);
    EXPECT_FALSE(screen->plot().legend().item(0, 6)->text().isEmpty());
    // The chart draws one line per marker.
    EXPECT_EQ(screen->plot().chart().model().lines.size(), 2u);
    SavePictureOnRequest(*screen, "plot_percent_mode");
}

TEST_F(PlotScreen, ExportsCsvAndJpegAndReportsWhatCannotBeWritten)
{
    auto screen = open();
    ASSERT_TRUE(valuesArrive(*screen));
    // exportCsv returns an empty string on success and a message otherwise.
    EXPECT_EQ(screen->exportCsv(QString::fromStdString((user.path() + "/" + "plot.csv"))), "");
    std::string csv;
    ASSERT_TRUE(readWholeFile((user.path() + "/" + "plot.csv"), csv));
    // rfind from position 0 tests the prefix. The file begins with those three bytes, then a time
    // column and one column per device, split by semicolons and ended by CR LF.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFZeit;GC A;GC B\r\n", 0), 0u) << csv.substr(0, 80);
    // Some line has an empty time cell followed by the variable text for each device.
    EXPECT_NE(csv.find("\r\n;Säulentemperatur;Säulentemperatur\r\n"), std::string::npos);

    const QString jpeg = QString::fromStdString((user.path() + "/" + "plot.jpg"));
    EXPECT_EQ(screen->exportJpeg(jpeg, QSize(800, 500)), "");
    // The picture is written at exactly the requested size.
    EXPECT_EQ(QImage(jpeg).size(), QSize(800, 500));

    const QString missing = QString::fromStdString((user.path() + "/" + "no/such/folder/plot"));
    // A folder that does not exist makes both exports return messages. The CSV one starts with
    // "Die Datei ", and the JPEG one names the full file.
    EXPECT_TRUE(screen->exportCsv(missing + ".csv").startsWith("Die Datei "));
    EXPECT_EQ(screen->exportJpeg(missing + ".jpg", QSize(100, 100)), "Das Bild " + missing + ".jpg konnte nicht geschrieben werden.");
}

TEST_F(PlotScreen, DeletingAskedAndAnsweredYesRemovesThePlotAndItsFileEntry)
{
    auto screen = open();
    ASSERT_TRUE(screen->selectPlot("Temperatur und Druck"));
    // The responder answers the question with yes, so the plot leaves the store and the selection
    // moves to Temperatur.
    screen->deleteCurrent();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Wollen Sie die Plot Temperatur und Druck wirklich löschen?");
    EXPECT_EQ(store.Find("Temperatur und Druck"), nullptr);
    ASSERT_NE(screen->currentPlot(), nullptr);
    EXPECT_EQ(screen->currentPlot()->name, "Temperatur");
}

// The editor's unit label and range cells follow the units of its rows.
TEST_F(PlotScreen, TheEditorKeepsOneRangeForOneUnitAndEveryRangeForMixedUnits)
{
    sPlotList plot;
    plot.name = plot.name_de = "Neu";
    ui::CDlgEditPlot editor(shell, plot, &first.device, {&first.device, &second.device});
    const CVariableMatrix& m = shippedMatrix();
    for (const char* macro : {"ColumnPressure_0", "ColumnPressure_1", "ColumnPressure_0"})
        editor.addVariable(m.find(nullptr, macro));
    // The second ColumnPressure_0 adds no row.
    EXPECT_EQ(editor.grid().rowCount(), 2); // the same variable twice keeps one row
    EXPECT_EQ(editor.unitLabel().text(), "y-Einheit: bar");
    // With one unit only the first row's minimum can be edited; the other rows keep to its range.
    EXPECT_TRUE(editor.grid().item(0, ui::CDlgEditPlot::ColMin)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(editor.grid().item(1, ui::CDlgEditPlot::ColMin)->flags() & Qt::ItemIsEditable);
    editor.addVariable(m.find(nullptr, "ColumnTemp_0"));
    // Temperature next to pressure mixes units. The label turns to percent, and every row's range
    // becomes editable.
    EXPECT_EQ(editor.unitLabel().text(), "y-Einheit: %");
    EXPECT_TRUE(editor.grid().item(1, ui::CDlgEditPlot::ColMin)->flags() & Qt::ItemIsEditable);

    // A range that is no number keeps the dialog open on that cell.
    editor.grid().item(2, ui::CDlgEditPlot::ColMax)->setText("viel");
    editor.accept();
    // The failed accept leaves no result and puts the current row on the faulty cell.
    EXPECT_FALSE(editor.result());
    EXPECT_EQ(editor.grid().currentRow(), 2);
    // A comma decimal is taken: "150,5" becomes 150.5.
    editor.grid().item(2, ui::CDlgEditPlot::ColMax)->setText("150,5");
    // A line type of 9 is saved as 1.
    editor.grid().item(2, ui::CDlgEditPlot::ColLineType)->setText("9");
    editor.accept();
    ASSERT_TRUE(editor.result());
    ASSERT_EQ(editor.result()->entries.size(), 3u);
    EXPECT_DOUBLE_EQ(editor.result()->entries[2].wmax, 150.5);
    EXPECT_EQ(editor.result()->entries[2].lineType, 1);

    // Removing every row deletes the plot on "Speichern".
    ui::CDlgEditPlot emptied(shell, *editor.result(), &first.device, {&first.device});
    emptied.grid().selectAll();
    emptied.removeSelectedRows();
    emptied.accept();
    // A change with no result is what the comment above calls deleting the plot.
    EXPECT_TRUE(emptied.changed());
    EXPECT_FALSE(emptied.result());
}

// What pdftotext reads from a PDF file.
QString pdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(PlotScreen, PrintsTheChartIntoThePrintAreaOfAPage)
{
    // 120 seconds of history give the printed chart its curves.
    sampleHistory(120);
    auto screen = open();
    ASSERT_TRUE(screen->selectPlot("Temperatur und Druck"));
    ASSERT_TRUE(valuesArrive(*screen));
    const QString pdf = QString::fromStdString(user.path() + "/plot.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The print settings are passed as one braced list of five numbers.
    ASSERT_TRUE(screen->printTo(printer, {180, 120, 20, 15, 0}));
    const QString printed = pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Prozent"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("100")));
    // The time axis in local clock times.
    const QString newest = QDateTime::fromSecsSinceEpoch(screen->plot().timeline().WindowStart()).toString("HH:mm");
    EXPECT_TRUE(printed.contains(newest)) << newest.toStdString();

    // A printer that cannot start (here a PDF file in a folder that does not exist) says so.
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(QString::fromStdString(user.path() + "/no/such/folder/plot.pdf"));
    // printTo returns false when the printer cannot begin.
    EXPECT_FALSE(screen->printTo(nowhere, {180, 120, 20, 15, 0}));
}

// The editor's colour cell opens the colour dialog with the entry's colour; a chosen colour is
// stored and shown, a cancelled dialog changes nothing, and an entry for all devices has none.
TEST_F(PlotScreen, TheColourCellOpensTheColourDialogWithTheEntrysColour)
{
    const sPlotList* plot = store.Find("Temperatur und Druck");
    ASSERT_NE(plot, nullptr);
    ui::CDlgEditPlot editor(shell, *plot, &first.device, {&first.device, &second.device});
    editor.show();
    // The editor must be exposed before mouse events reach its viewport.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTableWidget& grid = editor.grid();
    QColor offered;
    // answerDialog queues a zero-delay single shot. It runs inside the modal loop started by the
    // next double-click, records the offered colour, then accepts with choose, or rejects when
    // choose is invalid. With no active QColorDialog it does nothing.
    auto answerDialog = [&](QColor choose) {
        QTimer::singleShot(0, [&offered, choose] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            offered = dialog->currentColor();
            if (choose.isValid()) {
                dialog->setCurrentColor(choose);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    };
    // Row 1 is the second entry: device 1's temperature, in #ff8000.
    const QRect cell = grid.visualRect(grid.model()->index(1, ui::CDlgEditPlot::ColColor));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center()); // the window takes the first click
    answerDialog(QColor(0x20, 0x40, 0x60));
    // The double-click opens the dialog, and 0x204060 is chosen.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(offered, QColor(0xFF, 0x80, 0x00)) << "the second entry's #ff8000";
    EXPECT_EQ(grid.item(1, ui::CDlgEditPlot::ColColor)->background().color(), QColor(0x20, 0x40, 0x60));
    // An invalid colour turns the answer into a cancel. The dialog offers the colour chosen
    // before, and the cell keeps it.
    answerDialog(QColor());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(offered, QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(grid.item(1, ui::CDlgEditPlot::ColColor)->background().color(), QColor(0x20, 0x40, 0x60));
    editor.accept();
    ASSERT_TRUE(editor.result());
    // The colour is stored as 0xRRGGBB: red 0x20, green 0x40, blue 0x60.
    EXPECT_EQ(editor.result()->entries[1].color, 0x204060u) << "a new colour alone is saved";

    const sPlotList* all = store.Find("Temperatur");
    ui::CDlgEditPlot forAll(shell, *all, &first.device, {&first.device, &second.device});
    forAll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&forAll));
    // The colour cell of the ALL_DEVICE entry reads "auto".
    EXPECT_EQ(forAll.grid().item(0, ui::CDlgEditPlot::ColColor)->text(), "auto");
    offered = QColor();
    answerDialog(QColor()); // closes a dialog that should not have opened
    QTest::mouseDClick(forAll.grid().viewport(), Qt::LeftButton, {},
                       forAll.grid().visualRect(forAll.grid().model()->index(0, ui::CDlgEditPlot::ColColor)).center());
    // Runs the queued single shot. It finds no colour dialog, so offered stays invalid.
    QApplication::processEvents();
    EXPECT_FALSE(offered.isValid()) << "no dialog for an entry of all devices";
}

} // namespace
} // namespace qrn::test
