/*
 * Tests the value screen against a live simulated analyser. The fixture identifies a LiveProgram's
 * device, lets the shell take its access level from the program's CAccessControl, and builds a
 * CScreenValues with the grid's timer stopped, so values change only when a test calls refresh.
 * Tests select a menu by coordinate, find a variable's row with rowOf and wait with settles, which
 * refreshes and processes queued events until a condition holds. They cover writes under different
 * access levels and their history lines, columns and tooltips, the filter, CSV recording including
 * failing files, and the recording dialog's checks.
 */
#include "LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CShellContext.h"
#include "ui/values/CDlgAufzeichnen.h"
#include "ui/values/CScreenValues.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sstream>

namespace qrn::test {
namespace {

using ui::CGridValuesModel;
using ui::CMessageBox;

// A menu's coordinate ("1.1.0") from one of its variables.
QString menuOf(const CDeviceValue* value)
{
    // Takes the first two coordinate parts; parts 1 and 1 give "1.1.0".
    return QString::fromStdString(formatPrintf("%u.%u.0", value->coordinate.part[0], value->coordinate.part[1]));
}

// Returns the row whose variable has this macro, or -1; model() is not const, hence the
// const_cast.
int rowOf(const ui::CGridValues& grid, const char* macro)
{
    const auto& rows = const_cast<ui::CGridValues&>(grid).model().rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].variable->macro == macro)
            return static_cast<int>(i);
    return -1;
}

// Splits on \n only; binary mode keeps any \r at the end of each line, which the failing-write
// test relies on.
std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ValueScreen : public ::testing::Test {
protected:
    // peer is declared before program, so program can connect to peer.port; identify is only an
    // EXPECT, so a failed identify lets the test go on.
    ValueScreen()
        : program(peer.port)
        , shell(devices)
    {
        EXPECT_TRUE(program.identify());
        devices.add(program.device);
        // The shell reads the level from the program's access control through this function
        // whenever it needs it.
        shell.setAccessLevelSource([this] { return program.access.Level(); });
        shell.setFolders({QString(), QString(), QString::fromStdString(program.folder.path())});
        screen = std::make_unique<ui::CScreenValues>(shell, ui::handleOf(&program.device));
        screen->resize(1200, 720);
        // With the timer stopped, only the tests' refresh calls update the grid.
        screen->grid().setTimerRunning(false);
        tester = std::make_unique<QAbstractItemModelTester>(&screen->grid().model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    ui::CGridValues& grid() { return screen->grid(); }
    QString valueText(int row) { return grid().model().index(row, CGridValuesModel::kColValue).data().toString(); }
    // Refreshes the grid and processes events on every try, since write results arrive as queued
    // calls.
    bool settles(const std::function<bool()>& condition)
    {
        return eventuallyWithEvents([&] {
            grid().refresh();
            return condition();
        });
    }

    // Declared first because program is built from its port.
    LivePeer peer{sim::SimDeviceConfig{}};
    LiveProgram program;
    TestDeviceList devices;
    ui::CShellContext shell;
    std::unique_ptr<ui::CScreenValues> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ValueScreen, ListsTheMenusOfTheAnalyserWithLiveValues)
{
    ASSERT_GT(screen->tree().topLevelItemCount(), 3);
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const int row = rowOf(grid(), "SetColumnTemp_0");
    ASSERT_GE(row, 0);
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {85.25, ""}));
    // Either rounding of 85.25 to one decimal is accepted.
    EXPECT_TRUE(settles([&] { return valueText(row) == "85.2" || valueText(row) == "85.3"; })) << valueText(row).toStdString();
    EXPECT_TRUE(grid().title().startsWith("GC1: ")) << grid().title().toStdString();
    for (const ui::sValueRow& r : grid().model().rows()) {
        EXPECT_NE(r.variable->type, EValueType::Head);
        EXPECT_NE(program.model.Matrix().accessKind(*r.variable, program.device.MatrixDevice())->letter, 'I');
    }
    EXPECT_EQ(grid().model().index(row, CGridValuesModel::kColUnit).data().toString().toStdString(), "\xC2\xB0" "C");
    qrn::test::SavePictureOnRequest(*screen, "values_screen");
}

TEST_F(ValueScreen, OpensOnTheFirstMenuThatHasVariables)
{
    // The first heading ("Messwerte") has only submenus: the screen opens on "Pfad 1" below it.
    EXPECT_EQ(screen->tree().selectedPath(), menuOf(program.find("Conc_C1_1")));
    EXPECT_GE(rowOf(grid(), "Conc_C1_1"), 0);
}

// At configurator level the value cell is editable and white. Typing 91,5 writes 91.5 to the
// device, the grid shows 91.5 and the status line quotes the typed text. The history then holds
// exactly one line, naming the device, the operator, the macro and the new value.
TEST_F(ValueScreen, AValueWrittenAtLevelTwoIsReadBackAndLogged)
{
    program.access.SetAccessLevel(kLevelConfigurator, "");
    screen->accessLevelChanged();
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const int row = rowOf(grid(), "SetColumnTemp_0");
    const QModelIndex cell = grid().model().index(row, CGridValuesModel::kColValue);
    ASSERT_TRUE(grid().model().flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    ASSERT_TRUE(settles([&] { return valueText(row) != "???"; }));

    // beginEdit opens the row for editing before setData commits, the same order the grid uses.
    grid().model().beginEdit(row);
    ASSERT_TRUE(grid().model().setData(cell, QStringLiteral("91,5"), Qt::EditRole));
    EXPECT_TRUE(eventually([&] { return peer.device->value("SetColumnTemp_0")->number == 91.5; }));
    EXPECT_TRUE(settles([&] { return valueText(row) == "91.5"; })) << valueText(row).toStdString();
    EXPECT_TRUE(eventuallyWithEvents([&] { return screen->statusText().contains("91,5"); }));
    EXPECT_TRUE(screen->statusText().startsWith(QString::fromStdString(FillText(LoadText(2312), {"", ""})).left(5)));

    const std::vector<sHistoryEntry> lines = program.history.Read();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].device, "GC1");
    // The operator text comes from access.HistoryOperator, which the history log asks for on each
    // line.
    EXPECT_EQ(lines[0].op, "QRN Konfigurator");
    EXPECT_NE(lines[0].message.find("(SetColumnTemp_0)"), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[0].message.find("neuer Wert: 91,5"), std::string::npos) << lines[0].message;
    qrn::test::SavePictureOnRequest(*screen, "values_written");
}

// A value the device refuses (out of its range: exception 3) is told in a box with the Modbus
// error; the line under the grid lasts until the next write.
TEST_F(ValueScreen, AWriteTheDeviceRefusesIsShownInABoxAndTheLineGoesWithTheNextWrite)
{
    QStringList boxes;
    CMessageBox::setResponder([&](CMessageBox::EKind, const QString& text) {
        boxes << text;
        return true;
    });
    program.access.SetAccessLevel(kLevelConfigurator, "");
    screen->accessLevelChanged();
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const int row = rowOf(grid(), "SetColumnTemp_0");
    const QModelIndex cell = grid().model().index(row, CGridValuesModel::kColValue);
    ASSERT_TRUE(settles([&] { return valueText(row) != "???"; }));

    grid().model().beginEdit(row);
    ASSERT_TRUE(grid().model().setData(cell, QStringLiteral("999"), Qt::EditRole));
    EXPECT_TRUE(eventuallyWithEvents([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Modbusfehler: Ung\u00FCltige Daten\nEichschalter ?\nLog-Speicher voll?")});
    // The line under the grid keeps the refused value until the next write.
    EXPECT_TRUE(screen->statusText().contains("999")) << screen->statusText().toStdString();

    grid().model().beginEdit(row);
    ASSERT_TRUE(grid().model().setData(cell, QStringLiteral("92"), Qt::EditRole));
    // The old line goes at once, before the new write's result arrives.
    EXPECT_FALSE(screen->statusText().contains("999")) << "a new write clears the old line";
    EXPECT_TRUE(eventuallyWithEvents([&] { return screen->statusText().contains("92"); }));
    // The accepted write adds no second box.
    EXPECT_EQ(boxes.size(), 1);
    // Reset here because the responder captures the local list by reference.
    CMessageBox::setResponder({});
}

// At operator level the cell is read-only and shows the light red 0xFF, 0x99, 0x99.
TEST_F(ValueScreen, BelowLevelTwoWritableValuesAreLightRedAndReadOnly)
{
    program.access.SetAccessLevel(kLevelOperator, "op");
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const int row = rowOf(grid(), "SetColumnTemp_0");
    const QModelIndex cell = grid().model().index(row, CGridValuesModel::kColValue);
    EXPECT_FALSE(grid().model().flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0x99, 0x99));
}

// The level is checked again in setData: dropping to monitor after beginEdit makes the commit fail
// with one writeMessage whose second argument is true, and nothing is written or logged.
TEST_F(ValueScreen, TheGateIsAskedAgainWhenTheEditIsCommitted)
{
    program.access.SetAccessLevel(kLevelConfigurator, "");
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const int row = rowOf(grid(), "SetColumnTemp_0");
    const QModelIndex cell = grid().model().index(row, CGridValuesModel::kColValue);
    ASSERT_TRUE(grid().model().flags(cell) & Qt::ItemIsEditable);
    grid().model().beginEdit(row);
    program.access.SetAccessLevel(kLevelMonitor, ""); // logged out while the cell was open
    QSignalSpy messages(&grid().model(), &CGridValuesModel::writeMessage);
    EXPECT_FALSE(grid().model().setData(cell, QStringLiteral("77"), Qt::EditRole));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages[0][1].toBool());
    EXPECT_TRUE(program.history.Read().empty());
    EXPECT_NE(peer.device->value("SetColumnTemp_0")->number, 77);
}

// An unparsable text is refused, the cell keeps its shown value and the status line quotes the
// text in the user's language.
TEST_F(ValueScreen, AnInvalidTextResetsTheCell)
{
    program.access.SetAccessLevel(kLevelExpert, "");
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const int row = rowOf(grid(), "SetColumnTemp_0");
    ASSERT_TRUE(settles([&] { return valueText(row) != "???"; }));
    const QString before = valueText(row);
    const QModelIndex cell = grid().model().index(row, CGridValuesModel::kColValue);
    grid().model().beginEdit(row);
    EXPECT_FALSE(grid().model().setData(cell, QStringLiteral("warm"), Qt::EditRole));
    EXPECT_EQ(valueText(row), before);
    EXPECT_TRUE(screen->statusText().contains("warm"));
    // The line is all in the user's language: the reader's own (English) reason stays out.
    EXPECT_FALSE(screen->statusText().contains("number")) << screen->statusText().toStdString();
}

TEST_F(ValueScreen, WhileTheConnectionIsInErrorEveryValueIsUnknown)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    ASSERT_TRUE(settles([&] { return valueText(0) != "???"; }));
    peer.server.stop();
    EXPECT_TRUE(settles([&] {
        for (int r = 0; r < grid().model().rowCount(); ++r)
            if (valueText(r) != "???")
                return false;
        return true;
    }));
}

// Turning on the register column through applySettings shows it at 120 pixels without a model
// reset, and a width the user dragged stays after the screen is resized.
TEST_F(ValueScreen, TheRegisterColumnComesWithoutRefillAndUserWidthsStay)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    QSignalSpy resets(&grid().model(), &QAbstractItemModel::modelReset);
    EXPECT_TRUE(grid().isColumnHidden(CGridValuesModel::kColRegister));
    // The second settings field switches on the register column; the first switches on tooltips
    // and the third is the CSV separator.
    grid().applySettings({true, true, ';'});
    EXPECT_FALSE(grid().isColumnHidden(CGridValuesModel::kColRegister));
    EXPECT_EQ(grid().columnWidth(CGridValuesModel::kColRegister), 120);
    EXPECT_EQ(resets.count(), 0);
    const int row = rowOf(grid(), "SetColumnTemp_0");
    EXPECT_EQ(grid().model().index(row, CGridValuesModel::kColRegister).data().toInt(),
              program.find("SetColumnTemp_0")->registerNo);

    grid().horizontalHeader()->resizeSection(CGridValuesModel::kColName, 333);
    screen->resize(1500, 720);
    EXPECT_EQ(grid().columnWidth(CGridValuesModel::kColName), 333);
}

// With the register column the columns still share the grid's width as laid down: switched on
// while the screen is open, and set from the start (a restart with the setting on).
TEST_F(ValueScreen, WithTheRegisterColumnTheColumnsStillFillTheGrid)
{
    // The value column gets a third of what is left after the fixed widths 155, 100, 100 and the
    // register column's 120, and the name column gets the rest. For example, a 1000-pixel viewport
    // leaves 525, giving 175 and 350. The check passes when the visible widths add up to the
    // viewport width.
    auto fillsTheGrid = [](ui::CGridValues& g) {
        int sum = 0;
        for (int c = 0; c < g.model().columnCount(); ++c)
            sum += g.isColumnHidden(c) ? 0 : g.columnWidth(c);
        const int remaining = g.viewport()->width() - 155 - 100 - 100 - 120;
        EXPECT_EQ(g.columnWidth(CGridValuesModel::kColRegister), 120);
        EXPECT_EQ(g.columnWidth(CGridValuesModel::kColValue), remaining / 3);
        EXPECT_EQ(g.columnWidth(CGridValuesModel::kColName), remaining - remaining / 3);
        return sum == g.viewport()->width();
    };
    screen->show();
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    QApplication::processEvents();
    grid().applySettings({false, true, ';'});
    EXPECT_TRUE(fillsTheGrid(grid()));

    // A second screen gets the setting before it is sized, shown and filled, as it would after a
    // restart.
    ui::CScreenValues restarted(shell, ui::handleOf(&program.device));
    restarted.grid().setTimerRunning(false);
    restarted.grid().applySettings({false, true, ';'});
    restarted.resize(1200, 720);
    restarted.show();
    ASSERT_TRUE(restarted.selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    QApplication::processEvents();
    // Makes sure the check measures a viewport that has been laid out.
    EXPECT_GT(restarted.grid().viewport()->width(), 800);
    EXPECT_TRUE(fillsTheGrid(restarted.grid()));
}

// Macro names match the filter only when UseMacroForFiltering is on; the settings are handed to
// the shell and taken back before the locals go out of scope.
TEST_F(ValueScreen, TheFilterNarrowsTheMenus)
{
    const int all = screen->tree().topLevelItemCount();
    screen->filterEdit().setText(QStringLiteral("SetColumnTemp"));
    screen->applyFilter();
    EXPECT_EQ(screen->tree().topLevelItemCount(), 0); // macro names count only with the setting
    CIni ini(program.folder.path() + "/settings.ini");
    CAppSettings settings(ini);
    settings.Values().UseMacroForFiltering = true;
    shell.setSettings(&settings);
    screen->applyFilter();
    ASSERT_GT(screen->tree().topLevelItemCount(), 0);
    EXPECT_LT(screen->tree().topLevelItemCount(), all);
    shell.setSettings(nullptr);
}

// Searches the matrix for a non-heading variable that the device's version lacks; filling the grid
// with it and one present variable must give a single row, for the present one.
TEST_F(ValueScreen, AVariableMissingInTheDevicesVersionGetsNoRow)
{
    const sMatrixDevice md = program.device.MatrixDevice();
    const CVariableMatrix& matrix = program.model.Matrix();
    const CDeviceValue* missing = nullptr;
    for (std::size_t i = 0; i < matrix.descriptorCount() && !missing; ++i) {
        const CDeviceValue& d = matrix.descriptorAt(i);
        if (d.type != EValueType::Head && !matrix.existsForDevice(d, md))
            missing = &d;
    }
    ASSERT_NE(missing, nullptr) << "every installed version has the same variables";
    const CDeviceValue* present = program.find("SetColumnTemp_0");
    grid().fillFromVariables({{&program.device, missing}, {&program.device, present}}, QStringLiteral("Liste"));
    ASSERT_EQ(grid().model().rowCount(), 1);
    EXPECT_EQ(grid().model().rows()[0].variable->macro, "SetColumnTemp_0");
}

// Coordinate tooltips appear only when the first settings field is on. They then hold the macro,
// text 2317, the register number, the menu text in all three languages and one labelled line each
// for the values 80, 30 and 150.
TEST_F(ValueScreen, TooltipsDescribeTheVariableOnlyWhenSwitchedOn)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const int row = rowOf(grid(), "SetColumnTemp_0");
    const QModelIndex coordinate = grid().model().index(row, CGridValuesModel::kColCoordinate);
    grid().applySettings({false, false, ';'});
    EXPECT_FALSE(coordinate.data(Qt::ToolTipRole).isValid());
    grid().applySettings({true, false, ';'});
    const QString tip = coordinate.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains("SetColumnTemp_0")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromStdString(LoadText(2317)))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::number(program.find("SetColumnTemp_0")->registerNo)));
    // The menu texts of all three languages, the default and the range.
    for (const char* text : {"Sollwert S\u00E4ulentemperatur", "Column temperature set point",
                             "\u0423\u0441\u0442\u0430\u0432\u043A\u0430 \u0442\u0435\u043C\u043F. \u043A\u043E\u043B\u043E\u043D\u043A\u0438"})
        EXPECT_TRUE(tip.contains(QString::fromUtf8(text))) << text << "\n" << tip.toStdString();
    // Each line is the label text, any spaces, a colon, the value and a newline.
    for (const auto& [label, value] : {std::pair{1025, "80"}, std::pair{59, "30"}, std::pair{60, "150"}}) {
        const QRegularExpression line(QRegularExpression::escape(QString::fromStdString(LoadText(label))) +
                                      QStringLiteral(" *: %1\n").arg(QLatin1String(value)));
        EXPECT_TRUE(tip.contains(line)) << LoadText(label) << "\n" << tip.toStdString();
    }
}

// ---- CSV recording

struct CsvCase {
    char separator;
    bool decimalComma;
};

// Runs the recording test once for each separator and decimal mark pair listed in
// INSTANTIATE_TEST_SUITE_P.
class CsvRecording : public ValueScreen, public ::testing::WithParamInterface<CsvCase> {};

// The injected clock moves one second per refresh, so 600 refreshes at a one-second interval
// record 600 data lines in a 603-line file. A Python script then checks that the file parses with
// the given separator and decimal mark, with 600 lines over all rows.
TEST_P(CsvRecording, TenMinutesAtOneSecondGiveSixHundredLinesAStandardReaderParses)
{
    program.model.csvDecimalComma = GetParam().decimalComma;
    grid().applySettings({true, false, GetParam().separator});
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    ASSERT_TRUE(settles([&] { return grid().model().rows().size() > 3 && valueText(0) != "???"; }));
    std::time_t clock = 1765540800; // injected: ten minutes pass in no time
    grid().setClock([&] { return clock; });
    const std::string path = program.folder.path() + "/rec.csv";
    // An empty message means the recording started; CP1252 is the encoding passed for the file.
    ASSERT_EQ(grid().startRecording(QString::fromStdString(path), 1, "CP1252").toStdString(), "");
    for (int i = 0; i < 600; ++i) {
        ++clock;
        grid().refresh();
    }
    ASSERT_TRUE(grid().stopRecording(false));
    EXPECT_EQ(readLines(path).size(), 603u);

    const std::string script = std::string(QRN_SOURCE_DIR) + "/tests/ui/values/check_recording.py";
    const std::string command = "python3 '" + script + "' '" + path + "' " +
                                (GetParam().separator == '\t' ? "tab" : "semicolon") + " " +
                                (GetParam().decimalComma ? "comma" : "point") + " 600 " +
                                std::to_string(grid().model().rows().size());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

INSTANTIATE_TEST_SUITE_P(SeparatorsAndDecimalMarks, CsvRecording,
                         ::testing::Values(CsvCase{';', false}, CsvCase{';', true}, CsvCase{'\t', false}));

// Switching the menu changes the rows, so the next refresh stops the recording and warns once,
// naming the file, which keeps its 4 lines.
TEST_F(ValueScreen, RowsChangingDuringARecordingStopItWithAMessage)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    QStringList warnings;
    grid().showWarning = [&](const QString& text) { warnings << text; };
    const std::string path = program.folder.path() + "/rows.csv";
    ASSERT_EQ(grid().startRecording(QString::fromStdString(path), 1).toStdString(), "");
    grid().refresh();
    ASSERT_TRUE(screen->selectMenu(QStringLiteral("1.1.0")));
    grid().refresh();
    EXPECT_FALSE(grid().recording());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(path)));
    EXPECT_EQ(readLines(path).size(), 4u);
}

// A file that can take no more (full disk, size limit) ends the recording with a message and
// keeps only whole lines.
TEST_F(ValueScreen, AFailingWriteStopsTheRecordingWithAMessageAndLeavesWholeLines)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    ASSERT_TRUE(settles([&] { return valueText(0) != "???"; }));
    QStringList warnings;
    grid().showWarning = [&](const QString& text) { warnings << text; };
    const std::string path = program.folder.path() + "/full.csv";
    ASSERT_EQ(grid().startRecording(QString::fromStdString(path), 1).toStdString(), "");
    grid().refresh();
    const auto size = std::filesystem::file_size(path);
    // The limit falls inside the next line.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that passing the limit makes the write fail instead of ending the
    // process; the limit and the handler are both restored right after the refresh.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // Ten bytes above the current size, so the next line cannot fit in full.
    limit.rlim_cur = size + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    grid().refresh();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(grid().recording());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(path)));
    // The size from before the refresh, so no part of the refused line stayed in the file.
    EXPECT_EQ(std::filesystem::file_size(path), size);
    const std::vector<std::string> lines = readLines(path);
    ASSERT_EQ(lines.size(), 4u);
    // Every whole line ends in \r, because readLines splits on \n alone.
    for (const std::string& line : lines)
        EXPECT_EQ(line.back(), '\r');
}

// /dev/full refuses writes and a folder that does not exist cannot take the file; both give a
// message and start no recording.
TEST_F(ValueScreen, AFileThatCannotBeWrittenIsReportedAndNothingRecords)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    EXPECT_FALSE(grid().startRecording(QStringLiteral("/dev/full"), 1).isEmpty());
    EXPECT_FALSE(grid().recording());
    EXPECT_FALSE(grid().startRecording(QString::fromStdString(program.folder.path() + "/no/such/folder.csv"), 1).isEmpty());
    EXPECT_FALSE(grid().recording());
}

// mayClose asks whether to stop, naming the file: no keeps the recording and the screen open, yes
// stops the recording and lets the screen close.
TEST_F(ValueScreen, TheStopQuestionKeepsTheRecordingOnNo)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    const std::string path = program.folder.path() + "/ask.csv";
    QStringList asked;
    bool answer = false;
    grid().askYesNo = [&](const QString& text) {
        asked << text;
        return answer;
    };
    ASSERT_EQ(grid().startRecording(QString::fromStdString(path), 5).toStdString(), "");
    EXPECT_FALSE(screen->mayClose());
    EXPECT_TRUE(grid().recording());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QString::fromStdString(path)));
    answer = true;
    EXPECT_TRUE(screen->mayClose());
    EXPECT_FALSE(grid().recording());
}

TEST_F(ValueScreen, StartingFromTheHeaderUsesTheDefaultNameAndRemembersTheFolder)
{
    ASSERT_TRUE(screen->selectMenu(menuOf(program.find("SetColumnTemp_0"))));
    QString proposed;
    // Stands in for the dialog, recording the proposed path and choosing an interval of 2.
    screen->runDialog = [&](QString& path, int& interval) {
        proposed = path;
        interval = 2;
        return true;
    };
    screen->startRecording();
    ASSERT_TRUE(grid().recording());
    // The proposed name lies in the program folder, starts with the device name and "_ ", and ends
    // in .csv.
    EXPECT_TRUE(proposed.startsWith(QString::fromStdString(program.folder.path() + "/GC1_ ")));
    EXPECT_TRUE(proposed.endsWith(".csv"));
    EXPECT_EQ(grid().recorder().Interval(), 2);
    qrn::test::SavePictureOnRequest(*screen, "values_recording");
    grid().stopRecording(false);
}

// ---- the dialog

struct DialogCase {
    const char* path;
    const char* interval;
    bool accepted;
};

// Zero, negative and non-numeric intervals, a folder that does not exist and a ? in the name keep
// the dialog open; an accepted relative name is placed in the given folder.
TEST(DlgAufzeichnen, KeepsItselfOpenOnABadIntervalOrPath)
{
    TempFolder folder;
    const DialogCase cases[] = {
        {"a.csv", "0", false},  {"a.csv", "-3", false},   {"a.csv", "x5", false},
        {"a.csv", "5", true},   {"/no/such/dir/a.csv", "5", false}, {"a?.csv", "5", false},
    };
    for (const DialogCase& c : cases) {
        ui::CDlgAufzeichnen dialog(QString(), 1, QString::fromStdString(folder.path()));
        dialog.pathEdit()->setText(c.path);
        dialog.intervalEdit()->setText(c.interval);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.path << " " << c.interval;
        if (c.accepted) {
            EXPECT_EQ(dialog.path().toStdString(), folder.path() + "/" + c.path);
        }
    }
}

} // namespace
} // namespace qrn::test
