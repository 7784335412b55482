// The log screen on the offscreen platform against the simulated analyser and its web server:
// the event archive with its marks, the parameter archive after a write through the value
// screen, the password prompt, the history filters, the exports and the message log.
#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"
#include "../LanguageAudit.h"

#include "core/base/Texts.h"
#include "core/errors/ArchiveRegisters.h"
#include "tools/gcsim/SimHttpServer.h"
#include "ui/controls/CMessageBox.h"
#include "ui/logs/CDlgHttpPassword.h"
#include "ui/logs/CGridLogs.h"
#include "ui/logs/CScreenLogs.h"
#include "ui/logs/LogTypes.h"
#include "ui/shell/CMainFrame.h"
#include "ui/values/ValueScreens.h"
#include "ui/shell/CShellContext.h"
#include "ui/values/CScreenValues.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

namespace qrn::test {
namespace {

using ui::CMessageBox;
using ui::CScreenLogs;

// The simulated device keeps its default archive password.
const std::string kArchivePassword = sim::SimDeviceConfig{}.archivePassword;

// Reads the whole file in binary mode. A file that cannot be opened yields an empty string rather
// than an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Message boxes answered by the test: the texts shown, and the answer to questions.
struct Boxes {
    std::vector<QString> shown;
    // The answer returned to every question box; tests set it to false to decline.
    bool answer = true;
    Boxes()
    {
        // Routes every message box to this lambda, which records its text instead of showing a
        // dialog.
        CMessageBox::setResponder([this](CMessageBox::EKind, const QString& text) {
            shown.push_back(text);
            return answer;
        });
    }
    // Removes the responder so a later test does not call into a destroyed Boxes.
    ~Boxes() { CMessageBox::setResponder(nullptr); }
};

class LogScreen : public ::testing::Test {
protected:
    // Initialisers rely on member order: peer is declared before program and devices before shell,
    // so both exist when they are used here.
    LogScreen() : program(peer.port), shell(devices)
    {
        EXPECT_TRUE(program.identify());
        devices.add(program.device);
        // An empty string means the web server started. Port 0 is passed here, and archiveSource
        // later reads the actual port back through web.port().
        EXPECT_EQ(web.start(0), "");
        shell.setAccessLevelSource([this] { return program.access.Level(); });
        shell.setFolders({QString(), QString(), QString::fromStdString(program.folder.path())});
        // The service lambdas read fixture members at call time, so a test can change history,
        // password, promptAnswer or savePath before showing a list.
        services.readHistory = [this] { return history; };
        services.deleteHistory = [this] {
            ++deletions;
            history.clear();
            return std::string();
        };
        services.readMessages = [this] { return program.messages.ReadDeviceMessages(); };
        services.archiveSource = [this](ui::DeviceHandle) {
            // Uses the password member, so a test that sets a wrong password makes the download
            // fail authentication.
            return sArchiveSource{"127.0.0.1", web.port(), password};
        };
        services.registerLookup = [this](ui::DeviceHandle) {
            return ArchiveRegisterLookup(program.device.Identity().matrixVersion, 0);
        };
        // Counts each prompt and returns promptAnswer. std::nullopt stands for a cancelled prompt.
        services.askPassword = [this](QWidget*) {
            ++prompts;
            return promptAnswer;
        };
        // Every save dialog returns savePath unchanged, whatever title or filter is passed.
        services.saveFileName = [this](QWidget*, const QString&, const QString&, QString*) { return savePath; };
        services.openFile = [this](const QString& path) { opened.push_back(path); };
        screen = std::make_unique<CScreenLogs>(shell, services, ui::handleOf(&program.device));
        screen->resize(1200, 720);
        screen->show();
        // With Fatal reporting, any breach of the model contract during a test aborts it
        // immediately.
        tester = std::make_unique<QAbstractItemModelTester>(&screen->grid().model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Chooses a log and waits until the grid shows it (downloads end on the UI thread).
    bool show(int type)
    {
        screen->chooseType(type);
        // The download finishes on the UI thread, so events are processed until the grid is filled
        // and no read is running.
        return eventuallyWithEvents([&] { return screen->filled() && !screen->reading(); });
    }
    QString cell(int row, int column) { return screen->grid().model().cell(row, column); }
    int rows() { return screen->grid().model().rowCount(); }

    ScheduledPeer peer{60};
    LiveProgram program;
    sim::SimHttpServer web{peer.device, "127.0.0.1"};
    TestDeviceList devices;
    ui::CShellContext shell;
    ui::sLogScreenServices services;
    std::string password = kArchivePassword;
    std::vector<sHistoryEntry> history;
    int deletions = 0;
    int prompts = 0;
    std::optional<std::string> promptAnswer;
    QString savePath;
    std::vector<QString> opened;
    std::unique_ptr<CScreenLogs> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(LogScreen, EventArchiveListsWhatCameAndWentWithTheirMarks)
{
    // Before any list is chosen, the header shows a fixed text-table entry rather than a list
    // name.
    EXPECT_EQ(screen->headerTitle(), QString::fromStdString(LoadText(3109))) << "nothing is read before a refresh";
    ASSERT_TRUE(show(ui::kLogEvents));
    ASSERT_GT(rows(), 0);
    EXPECT_EQ(screen->grid().model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Typ");
    int came = 0, went = 0;
    for (int r = 0; r < rows(); ++r) {
        const QString mark = cell(r, 1);
        // Each event mark is "+" or "-" followed by a letter; the six allowed marks are spelled
        // out.
        ASSERT_TRUE(QStringList({"+ W", "- W", "+ A", "- A", "+ H", "- H"}).contains(mark)) << mark.toStdString();
        (mark.startsWith('+') ? came : went)++;
        EXPECT_TRUE(cell(r, 2).startsWith(' ')) << "the message keeps the blank after the mark";
    }
    EXPECT_GT(came, 0);
    EXPECT_GT(went, 0);
    EXPECT_EQ(screen->headerTitle(), "Logs:  " + ui::logListText(ui::kLogEvents));
    EXPECT_EQ(prompts, 0);
    SavePictureOnRequest(*screen, "logs_event_archive");
}

TEST_F(LogScreen, ParameterArchiveShowsAWriteOfTheValueScreen)
{
    // The configurator level lets the value screen write to the device.
    program.access.SetAccessLevel(kLevelConfigurator, "");
    ui::CScreenValues values(shell, ui::handleOf(&program.device));
    const CDeviceValue* setPoint = program.find("SetColumnTemp_0");
    // The menu path is built from the set point's first two coordinate parts plus ".0".
    ASSERT_TRUE(values.selectMenu(QString::fromStdString(
        formatPrintf("%u.%u.0", setPoint->coordinate.part[0], setPoint->coordinate.part[1]))));
    auto& model = values.grid().model();
    int row = -1;
    for (std::size_t i = 0; i < model.rows().size(); ++i)
        if (model.rows()[i].variable->macro == "SetColumnTemp_0")
            row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    model.beginEdit(row);
    // The editor takes the decimal comma: "95,5" must reach the device as 95.5.
    ASSERT_TRUE(model.setData(model.index(row, ui::CGridValuesModel::kColValue), QStringLiteral("95,5"), Qt::EditRole));
    ASSERT_TRUE(eventually([&] { return peer.device->value("SetColumnTemp_0")->number == 95.5; }));

    // The write through the value screen should produce exactly one entry in the parameter
    // archive.
    ASSERT_TRUE(show(ui::kLogParameters));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, 1), QString::fromStdString(setPoint->coordinate.text()));
    EXPECT_EQ(cell(0, 2), QString::fromStdString(setPoint->texts[0]));
    // Unlike the editor, the archive row shows the new value with a decimal point.
    EXPECT_EQ(cell(0, 4), "95.5");
    EXPECT_EQ(screen->grid().model().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "alter Wert");
    SavePictureOnRequest(*screen, "logs_parameter_archive");
}

TEST_F(LogScreen, WrongPasswordAsksAndACancelledPromptEndsTheDownload)
{
    Boxes boxes;
    // The stored password is wrong, so the first download asks for a new one.
    password = "falsch";
    promptAnswer = std::nullopt;
    ASSERT_TRUE(show(ui::kLogEvents));
    // A cancelled prompt ends the download without asking again and without a message box.
    EXPECT_EQ(prompts, 1) << "no second prompt after a cancel";
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(rows(), 0);

    promptAnswer = kArchivePassword;
    // The stored password is still wrong, so the refresh prompts a second time; this time the
    // prompt answers with the right password.
    screen->refresh();
    ASSERT_TRUE(eventuallyWithEvents([&] { return screen->filled() && !screen->reading(); }));
    EXPECT_EQ(prompts, 2);
    EXPECT_GT(rows(), 0) << "the new password is taken and the download repeated";
}

// Every list of the screen, and the archive password prompt, in German, English and Russian:
// the screen's own texts belong to the language in force; the rows are the device's and the
// program's records.
TEST_F(LogScreen, SpeaksTheLanguageInForce)
{
    // Gives the history list one row, so each language is checked on real rows too.
    history = {{"2026-01-02 10:00:00", "GC1", "QRN Konfigurator", "eingeloggt als Max"}};
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        // Sets the language for this loop pass only. retranslate is called explicitly because
        // nothing here triggers it the way the main window would.
        const CLanguageInForce inForce(language);
        shell.setLanguage(language);
        screen->retranslate(); // as the main window's form does
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        for (const int type : {ui::kLogHistory, ui::kLogParameters, ui::kLogEvents, ui::kLogMessages}) {
            ASSERT_TRUE(show(type)) << type;
            // The device name and every cell are device or program records, so the audit ignores
            // them as foreign text.
            QStringList records{QString::fromStdString(program.device.Name())};
            for (int r = 0; r < rows(); ++r)
                for (int c = 0; c < screen->grid().model().columnCount(); ++c)
                    records << cell(r, c);
            const QStringList foreign = audit.foreignTexts(*screen, records);
            EXPECT_TRUE(foreign.isEmpty()) << "list " << type << ": " << foreign.join(" | ").toStdString();
        }
        // The password prompt is audited separately because it never appears while a list
        // downloads.
        ui::CDlgHttpPassword prompt;
        prompt.show();
        QApplication::processEvents();
        const QStringList foreign = audit.foreignTexts(prompt, {});
        EXPECT_TRUE(foreign.isEmpty()) << "password prompt: " << foreign.join(" | ").toStdString();
    }
    shell.setLanguage(0);
}

TEST_F(LogScreen, TransferErrorIsShownOnce)
{
    Boxes boxes;
    // With the web server stopped, the archive download fails at the connection.
    web.stop();
    ASSERT_TRUE(show(ui::kLogEvents));
    // One failure must produce one box, not one per retry or per list part.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Verbindungsfehler");
}

TEST_F(LogScreen, HistoryFiltersHideRowsWithoutTheTextInTheirColumn)
{
    // The first row belongs to this device, the second has no device, and the third names another
    // device.
    history = {{"2026-01-02 10:00:00", "GC1", "QRN Konfigurator", "Sollwert (SetColumnTemp_0): alter Wert: 80"},
               {"2026-01-02 10:05:00", "", "", "eingeloggt als Max"},
               {"2026-01-02 10:06:00", "GC2", "QRN Experte", "other device"}};
    ASSERT_TRUE(show(ui::kLogHistory));
    // Only the other device's line is dropped; a line without a device stays.
    ASSERT_EQ(rows(), 2) << "another device's lines are not this device's history";
    EXPECT_TRUE(screen->filterEdit(0).isVisible());
    // The filter ignores case, so "gc1" matches "GC1" and hides the row with an empty device
    // column.
    screen->filterEdit(0).setText(QStringLiteral("gc1"));
    EXPECT_TRUE(screen->grid().rowShown(0));
    EXPECT_FALSE(screen->grid().rowShown(1));
    screen->filterEdit(0).clear();
    // Upper-case text also matches the lower-case message, leaving only the second row.
    screen->filterEdit(2).setText(QStringLiteral("EINGELOGGT"));
    EXPECT_EQ(screen->grid().shownRowCount(), 1);
    EXPECT_TRUE(screen->grid().rowShown(1));
}

TEST_F(LogScreen, ArchiveExportsAsPaddedTextOrCsvAndReportsAFailedWrite)
{
    Boxes boxes;
    ASSERT_TRUE(show(ui::kLogEvents));
    const std::string folder = program.folder.path();

    savePath = QString::fromStdString(folder + "/events.txt");
    screen->exportLog();
    const std::string text = readFile(folder + "/events.txt");
    // The text export pads each column. "Zeit" plus 16 blanks puts "Typ" at position 20, which
    // makes the 23 characters checked here.
    EXPECT_EQ(text.substr(0, 23), "Zeit                Typ") << text.substr(0, 60);
    savePath = QString::fromStdString(folder + "/events.csv");
    screen->exportLog();
    const std::string csv = readFile(folder + "/events.csv");
    // The CSV export uses semicolons and no padding. The data row after the header starts with the
    // time, whose first character is "2".
    EXPECT_EQ(csv.substr(0, 15), "Zeit;Typ;Info\n2") << csv.substr(0, 40);
    // Each successful export shows one box, so two boxes are expected after two exports.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1], "Log exportiert");

    boxes.shown.clear();
    // The parent folder does not exist, so the write fails.
    savePath = QString::fromStdString(folder + "/missing-folder/events.csv");
    screen->exportLog();
    ASSERT_EQ(boxes.shown.size(), 1u) << "an error, and no success after it";
    EXPECT_TRUE(boxes.shown[0].startsWith("Log kann nicht exportiert werden")) << boxes.shown[0].toStdString();
}

TEST_F(LogScreen, HistoryPdfIsWrittenAndOpened)
{
    history = {{"2026-01-02 10:00:00", "GC1", "QRN Konfigurator", "Sollwert geändert"}};
    ASSERT_TRUE(show(ui::kLogHistory));
    // Given without an extension, the path comes back from the export with ".pdf" added, and the
    // file is passed to openFile.
    savePath = QString::fromStdString(program.folder.path() + "/history");
    screen->exportLog();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith("history.pdf"));
    // Checks the PDF file signature instead of the layout.
    EXPECT_EQ(readFile(opened[0].toStdString()).substr(0, 5), "%PDF-");
}

TEST_F(LogScreen, DeletingTheHistoryAsksFirstForAllDevices)
{
    Boxes boxes;
    history = {{"2026-01-02 10:00:00", "GC1", "", "x"}};
    ASSERT_TRUE(show(ui::kLogHistory));
    // Declining the question must leave the history untouched.
    boxes.answer = false;
    screen->deleteHistory();
    EXPECT_EQ(deletions, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Only the first 30 characters of the expected text are compared.
    EXPECT_TRUE(boxes.shown[0].contains(QString::fromStdString(LoadText(3114)).left(30)));
    boxes.answer = true;
    screen->deleteHistory();
    EXPECT_EQ(deletions, 1);
    // The delete service clears history, and the screen reads the list again, so it ends empty.
    EXPECT_EQ(rows(), 0) << "read again after the deletion";
}

TEST_F(LogScreen, MessageLogFollowsNewMessages)
{
    program.messages.AddDeviceMessage("GC1", "%s", "first");
    ASSERT_TRUE(show(ui::kLogMessages));
    const int before = rows();
    program.messages.AddDeviceMessage("GC1", "%s", "Timeout");
    // The screen rereads the message list as soon as it is notified, so the new row is checked
    // without waiting for events.
    shell.notifyMessageListsChanged();
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(cell(rows() - 1, 2), "Timeout");
}

// In a main window as the program builds it: a value written on the value screen, then the log
// tab with the device's event archive and its parameter archive.
TEST_F(LogScreen, RegisteredInTheMainWindowAfterAWriteOnTheValueScreen)
{
    ui::sValueScreenServices valueServices;
    // Both screen groups are registered on the shell the way the program builds its main window,
    // including the device error log command.
    ui::registerValueScreens(shell, valueServices);
    ui::registerLogScreens(shell, services);
    EXPECT_TRUE(shell.commands().has(ui::cmd::kDeviceErrorLog));
    program.access.SetAccessLevel(kLevelConfigurator, "");
    auto frame = std::make_unique<ui::CMainFrame>(shell, ui::handleOf(&program.device), ui::kNoDevice, ui::kScreenValues);
    frame->resize(1280, 760);
    frame->show();
    auto* values = qobject_cast<ui::CScreenValues*>(frame->screen(ui::kScreenValues));
    ASSERT_NE(values, nullptr);
    const CDeviceValue* setPoint = program.find("SetColumnTemp_0");
    ASSERT_TRUE(values->selectMenu(QString::fromStdString(
        formatPrintf("%u.%u.0", setPoint->coordinate.part[0], setPoint->coordinate.part[1]))));
    auto& model = values->grid().model();
    int row = 0;
    // The row is found by comparing variable pointers with the set point found by macro name.
    while (row < model.rowCount() && model.rows()[static_cast<std::size_t>(row)].variable != setPoint)
        ++row;
    ASSERT_LT(row, model.rowCount());
    model.beginEdit(row);
    ASSERT_TRUE(model.setData(model.index(row, ui::CGridValuesModel::kColValue), QStringLiteral("92,5"), Qt::EditRole));
    ASSERT_TRUE(eventually([&] { return peer.device->value("SetColumnTemp_0")->number == 92.5; }));

    frame->setCurrentScreen(ui::kScreenLogs);
    auto* logs = qobject_cast<CScreenLogs*>(frame->screen(ui::kScreenLogs));
    ASSERT_NE(logs, nullptr);
    // The event archive is read through the frame's own log screen, which uses the fixture's
    // services.
    logs->chooseType(ui::kLogEvents);
    ASSERT_TRUE(eventuallyWithEvents([&] { return logs->filled() && !logs->reading(); }));
    EXPECT_GT(logs->grid().model().rowCount(), 0);
    SavePictureOnRequest(*frame, "logs_main_window_events");
    logs->chooseType(ui::kLogParameters);
    ASSERT_TRUE(eventuallyWithEvents([&] { return logs->filled() && !logs->reading(); }));
    ASSERT_EQ(logs->grid().model().rowCount(), 1);
    EXPECT_EQ(logs->grid().model().cell(0, 4), "92.5");
    SavePictureOnRequest(*frame, "logs_main_window_parameters");
    // Clearing WA_DeleteOnClose leaves the unique_ptr as the frame's only owner, so reset cannot
    // delete it twice.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame.reset();
}

TEST_F(LogScreen, LogTypeAndFiltersSurviveTheWindowConfiguration)
{
    screen->chooseType(ui::kLogEvents);
    // The filter text carries blanks at both ends, and the restored screen must show it trimmed.
    screen->filterEdit(1).setText(QStringLiteral("  Konfig "));
    // A libxml2 element stands in for the window configuration. It is freed only after
    // restoreSettings has read it.
    xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "CScreenLogs");
    screen->saveSettings(element);
    CScreenLogs restored(shell, services, ui::handleOf(&program.device));
    restored.restoreSettings(element);
    xmlFreeNode(element);
    EXPECT_EQ(restored.logType(), ui::kLogEvents);
    EXPECT_EQ(restored.filterEdit(1).text(), "Konfig");
    // Text that names no list maps to kLogNone.
    EXPECT_EQ(ui::logTypeOfListText(QStringLiteral("none of them")), ui::kLogNone);
}

} // namespace
} // namespace qrn::test
