// The user Modbus list editor on the offscreen platform against the simulated GC-Nord and its
// web server: a list built in the editor goes to the device and mbpoll reads its registers; the
// check's messages in the status line; the access level that "In GC speichern" needs; local files.
#include "../../core/device/DeviceTestSupport.h"
#include "../../core/usermodbus/MbpollClient.h"
#include "../LanguageAudit.h"
#include "../TestPictures.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/usermodbus/CUsrMblList.h"
#include "core/usermodbus/UsrMblFile.h"
#include "tools/gcsim/SimHttpServer.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CShellContext.h"
#include "ui/usermodbus/CEditUsrMbl.h"
#include "ui/usermodbus/UsrMblDeviceAccess.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace qrn::test {
namespace {

using ui::CEditUsrMbl;
using ui::CMessageBox;

// A device list with no devices; the editor reaches its device only through sUsrMblDeviceAccess,
// not through the shell's list.
class NoDevices : public ui::IDeviceList {
public:
    int count() const override { return 0; }
    ui::DeviceHandle deviceAt(int) const override { return {}; }
    QString name(ui::DeviceHandle) const override { return {}; }
    ui::sConnectionState connectionState(ui::DeviceHandle) const override { return {}; }
};

// Message boxes answered by the test.
struct Boxes {
    // Every box shown, with its kind and text, in the order shown.
    std::vector<std::pair<CMessageBox::EKind, QString>> shown;
    // The answer given to every box; a test sets it to false to refuse a question.
    bool answer = true;
    Boxes()
    {
        CMessageBox::setResponder([this](CMessageBox::EKind kind, const QString& text) {
            shown.emplace_back(kind, text);
            return answer;
        });
    }
    // Clears the responder, so a Boxes must stay in scope for as long as the editor may show
    // boxes.
    ~Boxes() { CMessageBox::setResponder(nullptr); }
    QString last() const { return shown.empty() ? QString() : shown.back().second; }
};

// Config of the simulated device; every field not set here keeps its default.
sim::SimDeviceConfig gcNord()
{
    sim::SimDeviceConfig config;
    config.name = "GC-Nord";
    config.process.eventPeriodSeconds = 0;
    return config;
}

class UsrMblEditor : public ::testing::Test {
protected:
    // The web server starts on port 0, so a free port is picked and access.httpPort reads it
    // afterwards; an empty string from start means it is running. The third folder is the
    // temporary one, the access level starts at 2 and the matrix version is the simulated device's
    // own.
    UsrMblEditor() : shell(devices)
    {
        EXPECT_EQ(web.start(0), "");
        shell.setFolders({QString(), QString(), QString::fromStdString(folder.path())});
        shell.setAccessLevel(2);
        const CDeviceWerte* version = shippedMatrix().version(peer.device->matrixVersion());
        access.matrix = &shippedMatrix();
        access.device = sMatrixDevice{version, peer.device->matrixVersion(), false};
        access.ipAddress = "127.0.0.1";
        access.httpPort = web.port();
        // The file dialogs return whatever openPath and savePath hold at the time of the call, so
        // a test sets the path before openFile or saveFile.
        dialogs.open = [this](QWidget*, const QString&, const QString&, const QString&) { return openPath; };
        dialogs.save = [this](QWidget*, const QString&, const QString&, const QString&) { return savePath; };
    }

    // Each editor is shown at a fixed size and gets a model tester in Fatal mode, kept in testers,
    // so any model that breaks the item model rules fails the test at once.
    std::unique_ptr<CEditUsrMbl> makeEditor()
    {
        auto editor = std::make_unique<CEditUsrMbl>(shell, access, dialogs);
        editor->resize(1100, 560);
        editor->show();
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            &editor->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        return editor;
    }

    // Runs a transfer's outcome through the event loop.
    bool waitForTransfer(CEditUsrMbl& editor)
    {
        return eventually([&] {
            QCoreApplication::processEvents();
            return !editor.transferRunning();
        });
    }

    // Selects each macro in the variable tree and adds it as a row; a failing ASSERT returns from
    // this helper only, so the calling test goes on.
    void addVariables(CEditUsrMbl& editor, std::initializer_list<const char*> macros)
    {
        for (const char* macro : macros) {
            ASSERT_TRUE(editor.selectVariable(macro)) << macro;
            ASSERT_TRUE(editor.addSelected()) << macro;
        }
    }

    QModelIndex cell(CEditUsrMbl& editor, int row, int column) { return editor.model().index(row, column); }

    // Declared before web, which serves peer.device.
    SimPeer peer{gcNord(), 1e-9};
    sim::SimHttpServer web{peer.device, "127.0.0.1"};
    TempFolder folder;
    NoDevices devices;
    ui::CShellContext shell;
    ui::sUsrMblDeviceAccess access;
    ui::sUsrMblFileDialogs dialogs;
    QString openPath, savePath;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// Builds a list of six variables, sets the first register and one type by hand, and lets enumerate
// place the rest. The uploaded file must equal what WriteUsrMblFile makes of the rows, mbpoll must
// read the device's values at those registers, and a second editor must download the same rows.
TEST_F(UsrMblEditor, ListBuiltInTheEditorGoesToTheDeviceAndMbpollReadsIt)
{
    Boxes boxes;
    auto editor = makeEditor();
    addVariables(*editor, {"Ho_S1", "Density_S1", "AnalysisCount_S1", "PathStatus_0", "StreamEnable_S1", "LastAnalysis_S1"});
    ASSERT_TRUE(editor->selectVariable("Ho_S1"));
    // The parent of a variable item is its menu heading, and addSelected refuses a heading.
    QTreeWidgetItem* menu = editor->variableTree().currentItem()->parent();
    editor->variableTree().setCurrentItem(menu);
    EXPECT_FALSE(editor->addSelected()) << "a menu heading adds nothing";
    EXPECT_FALSE(editor->button(CEditUsrMbl::kSaveToGc).isEnabled()) << "registers and types are still empty";

    // Register 100 for row 0 and type f for row 3 are set after the defaults and before enumerate,
    // which lays out the remaining registers from them.
    editor->applyDefaults();
    ASSERT_TRUE(editor->model().setData(cell(*editor, 0, kUsrMblRegister), QStringLiteral("100")));
    ASSERT_TRUE(editor->model().setData(cell(*editor, 3, kUsrMblType), QStringLiteral("f"))); // a word as a float
    editor->enumerate();
    std::vector<std::string> placed;
    for (const sUsrMblRow& row : editor->list().rows())
        placed.push_back(row.registerText + row.typeText);
    // Each register follows from the sizes of the types before it: f and l take two registers and
    // M one, so 100f, 102f, 104l, 106f, 108M, then 109Z.
    EXPECT_EQ(placed, (std::vector<std::string>{"100f", "102f", "104l", "106f", "108M", "109Z"}));
    ASSERT_TRUE(editor->list().allValid());
    EXPECT_TRUE(editor->button(CEditUsrMbl::kSaveToGc).isEnabled());
    EXPECT_EQ(cell(*editor, 0, kUsrMblName).data().toString().toStdString(), editor->list().rows()[0].name);

    // saveToDevice returns once the transfer has started, and the save button stays off while it
    // runs.
    ASSERT_TRUE(editor->saveToDevice());
    EXPECT_FALSE(editor->button(CEditUsrMbl::kSaveToGc).isEnabled()) << "one transfer at a time";
    ASSERT_TRUE(waitForTransfer(*editor));
    // The upload shows exactly one box, an Information box saying "Transfer ok".
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, CMessageBox::EKind::Information);
    EXPECT_EQ(boxes.last(), "Transfer ok");
    EXPECT_EQ(peer.device->userModbusFile(), WriteUsrMblFile(editor->list().rows()));
    SavePictureOnRequest(*editor, "usrmbl-editor-uploaded");

    // Values are set on the simulated device after the upload and read back through the user
    // Modbus registers.
    peer.device->setValue("Ho_S1", {11.437, ""});
    peer.device->setValue("Density_S1", {0.7812, ""});
    peer.device->setValue("AnalysisCount_S1", {48211, ""});
    peer.device->setValue("PathStatus_0", {7, ""});
    peer.device->setValue("StreamEnable_S1", {1, ""});
    peer.device->setValue("LastAnalysis_S1", {1765612800, ""});
    // Values come back keyed by register number, so the second float of this two-register read is
    // at 102.
    sMbpollRead floats = MbpollRead(peer.port, 100, 2, "4:float");
    ASSERT_EQ(floats.exitCode, 0) << floats.command << "\n" << floats.output;
    sMbpollRead count = MbpollRead(peer.port, 104, 1, "4:int");
    // Row 3 was typed f, so PathStatus_0's value 7 is read as a float.
    sMbpollRead status = MbpollRead(peer.port, 106, 1, "4:float");
    sMbpollRead word = MbpollRead(peer.port, 108, 1, "4");
    sMbpollRead time = MbpollRead(peer.port, 109, 1, "4:int");
    EXPECT_EQ(floats.values[100], "11.437");
    EXPECT_EQ(floats.values[102], "0.7812");
    EXPECT_EQ(count.values[104], "48211");
    EXPECT_EQ(status.values[106], "7");
    EXPECT_EQ(word.values[108], "1");
    EXPECT_EQ(time.values[109], "1765612800");

    // With QRN_TEST_PICTURES set, the uploaded file and each mbpoll command with its output are
    // written to mbpoll-gc-nord.txt in that folder; a file that cannot be opened is skipped.
    const QString pictures = qEnvironmentVariable("QRN_TEST_PICTURES");
    if (!pictures.isEmpty()) {
        QFile out(pictures + QStringLiteral("/mbpoll-gc-nord.txt"));
        if (out.open(QIODevice::WriteOnly)) {
            std::string text = "# usrmbl.csv on GC-Nord as uploaded by the editor:\n" + peer.device->userModbusFile();
            for (const sMbpollRead* read : {&floats, &count, &status, &word, &time})
                text += "\n$ " + read->command + "\n" + read->output;
            out.write(text.data(), static_cast<qint64>(text.size()));
        }
    }

    // A second editor loads the list back from the device.
    auto again = makeEditor();
    // The download only starts here; the rows arrive through the event loop and must match the
    // first editor's list exactly.
    ASSERT_TRUE(again->loadFromDevice());
    ASSERT_TRUE(waitForTransfer(*again));
    EXPECT_EQ(again->list().rows(), editor->list().rows());
    // The count is still the one box from the upload.
    EXPECT_EQ(boxes.shown.size(), 1u) << "a successful download shows no box";
}

// Row 1 gets register 101, which lies inside row 0's float at 100, plus a macro that does not
// exist and an unknown type. Hovering over a cell must put that cell's message in the status line,
// and a cell is shaded exactly when it has a message.
TEST_F(UsrMblEditor, StatusLineShowsTheMessageOfTheCellUnderTheMouse)
{
    Boxes boxes;
    auto editor = makeEditor();
    addVariables(*editor, {"Ho_S1", "Density_S1"});
    editor->model().setData(cell(*editor, 0, kUsrMblRegister), QStringLiteral("100"));
    editor->model().setData(cell(*editor, 0, kUsrMblType), QStringLiteral("f"));
    editor->model().setData(cell(*editor, 1, kUsrMblRegister), QStringLiteral("101"));
    editor->model().setData(cell(*editor, 1, kUsrMblMacro), QStringLiteral("Gibtsnicht"));
    editor->model().setData(cell(*editor, 1, kUsrMblType), QStringLiteral("x"));
    const struct {
        int row, column;
        QString message;
    } cases[] = {
        {1, kUsrMblRegister, QStringLiteral("Register doppelt belegt oder falsch sortiert")},
        {1, kUsrMblMacro, QStringLiteral("Makro Gibtsnicht nicht gefunden")},
        {1, kUsrMblType, QStringLiteral("gültige Typen ,Register: i(nteger),1 M(enu),1 f(loat),2 l(ong),2 Z(eit),2 "
                                        "d(ouble),4 S(tring),20 C(ode),20 ")},
        {0, kUsrMblMacro, QString()},
        {0, kUsrMblRegister, QStringLiteral("Register doppelt belegt oder falsch sortiert")}, // both of the pair
        {0, kUsrMblType, QString()},
    };
    for (const auto& c : cases) {
        emit editor->grid().entered(cell(*editor, c.row, c.column));
        EXPECT_EQ(editor->statusText(), c.message) << c.row << "," << c.column;
        // A background is set exactly when the cell has a message.
        EXPECT_EQ(cell(*editor, c.row, c.column).data(Qt::BackgroundRole).isValid(), !c.message.isEmpty());
    }
    EXPECT_FALSE(editor->button(CEditUsrMbl::kSaveToGc).isEnabled());
    emit editor->grid().entered(cell(*editor, 1, kUsrMblMacro));
    SavePictureOnRequest(*editor, "usrmbl-editor-check");
    // A float at 100 covers 100 and 101, so moving row 1 to 102 ends the clash and row 0's
    // register message goes away.
    editor->model().setData(cell(*editor, 1, kUsrMblRegister), QStringLiteral("102"));
    EXPECT_FALSE(cell(*editor, 0, kUsrMblRegister).data(ui::CUsrMblTableModel::kMessageRole).isValid())
        << "the float ends before the next entry";

    // Removing the broken row leaves a valid list and enables saving again.
    editor->grid().selectRows({1});
    editor->deleteSelected();
    EXPECT_TRUE(editor->list().allValid());
    EXPECT_TRUE(editor->button(CEditUsrMbl::kSaveToGc).isEnabled());
}

// At levels 0 and 1 the save button is off and saveToDevice refuses with a box naming the needed
// level, while loading stays enabled; no file reaches the device.
TEST_F(UsrMblEditor, SavingToTheDeviceNeedsLevelTwo)
{
    Boxes boxes;
    auto editor = makeEditor();
    addVariables(*editor, {"Ho_S1"});
    editor->applyDefaults();
    for (int level : {0, 1}) {
        shell.setAccessLevel(level);
        EXPECT_FALSE(editor->button(CEditUsrMbl::kSaveToGc).isEnabled()) << level;
        EXPECT_TRUE(editor->button(CEditUsrMbl::kLoadFromGc).isEnabled()) << "reading needs no level";
        EXPECT_FALSE(editor->saveToDevice()) << level;
        EXPECT_EQ(boxes.last(), "In GC speichern erfordert die Zugriffsebene Konfigurator");
    }
    EXPECT_EQ(peer.device->userModbusFile(), "") << "nothing was sent";
    shell.setAccessLevel(2);
    EXPECT_TRUE(editor->button(CEditUsrMbl::kSaveToGc).isEnabled());

    // An empty list is sent only after the question.
    editor->grid().selectAll();
    editor->deleteSelected();
    // A no answer aborts the send; a yes sends the empty list, and the transfer reports ok.
    boxes.answer = false;
    EXPECT_FALSE(editor->saveToDevice());
    EXPECT_EQ(boxes.last(), "Liste ist leer! weitermachen ?");
    boxes.answer = true;
    EXPECT_TRUE(editor->saveToDevice());
    ASSERT_TRUE(waitForTransfer(*editor));
    EXPECT_EQ(boxes.last(), "Transfer ok");
}

// Saving adds .csv to a name typed without an extension. Opening a file with a syntax error, or a
// file that is not there, shows a box and leaves the edited list untouched, while a good file
// loads the same rows into a fresh editor.
TEST_F(UsrMblEditor, LocalFilesOpenAndSaveAndABadFileKeepsTheList)
{
    Boxes boxes;
    auto editor = makeEditor();
    addVariables(*editor, {"Ho_S1", "StreamName_S1"});
    editor->applyDefaults();
    const std::vector<sUsrMblRow> built = editor->list().rows();

    savePath = QString::fromStdString(folder.path() + "/liste"); // the extension is added
    ASSERT_TRUE(editor->saveFile());
    std::string saved;
    ASSERT_TRUE(readWholeFile(folder.path() + "/liste.csv", saved));
    EXPECT_EQ(saved, WriteUsrMblFile(built));

    const std::string bad = folder.path() + "/kaputt.csv";
    ASSERT_EQ(writeFileAtomically(bad, ";Kommentar\n1130;Ho_S1;f\n1132;Density_S1\n"), "");
    openPath = QString::fromStdString(bad);
    EXPECT_FALSE(editor->openFile());
    EXPECT_EQ(boxes.last().toStdString(), bad + " Syntaxfehler Zeile 3");
    EXPECT_EQ(editor->list().rows(), built) << "the list being edited stays";

    openPath = QString::fromStdString(folder.path() + "/fehlt.csv");
    EXPECT_FALSE(editor->openFile());
    EXPECT_EQ(boxes.last().toStdString(), "kann " + folder.path() + "/fehlt.csv nicht öffnen");

    auto other = makeEditor();
    openPath = QString::fromStdString(folder.path() + "/liste.csv");
    ASSERT_TRUE(other->openFile());
    EXPECT_EQ(other->list().rows(), built);
}

// With the web server stopped, a download shows "Verbindungsfehler" and keeps the list. An upload
// shows the same error inside a Warning box, with the progress bar back at zero.
TEST_F(UsrMblEditor, TransferFailuresAreShownInTheirBoxes)
{
    Boxes boxes;
    auto editor = makeEditor();
    addVariables(*editor, {"Ho_S1"});
    editor->applyDefaults();
    web.stop();
    // loadFromDevice still returns true because it only starts the transfer; the failure comes
    // later through the event loop.
    ASSERT_TRUE(editor->loadFromDevice());
    ASSERT_TRUE(waitForTransfer(*editor));
    EXPECT_EQ(boxes.last(), "Verbindungsfehler");
    EXPECT_EQ(editor->list().size(), 1u) << "a failed download leaves the list";
    ASSERT_TRUE(editor->saveToDevice());
    ASSERT_TRUE(waitForTransfer(*editor));
    EXPECT_EQ(boxes.last(), "Transfer gescheitert:\nVerbindungsfehler");
    EXPECT_EQ(boxes.shown.back().first, CMessageBox::EKind::Warning);
    EXPECT_EQ(editor->progress().value(), 0);
}

// Delete removes the selected middle row so that Wobbe_S1 moves up to row 1; Ctrl+A then selects
// both remaining rows for the second Delete.
TEST_F(UsrMblEditor, DeleteKeyRemovesTheSelectedRowsAndCtrlASelectsAll)
{
    auto editor = makeEditor();
    addVariables(*editor, {"Ho_S1", "Density_S1", "Wobbe_S1"});
    editor->grid().setFocus();
    editor->grid().selectRows({1});
    QTest::keyClick(&editor->grid(), Qt::Key_Delete);
    ASSERT_EQ(editor->list().size(), 2u);
    EXPECT_EQ(editor->list().rows()[1].macro, "Wobbe_S1");
    QTest::keyClick(&editor->grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->grid().selectedRows().size(), 2u);
    QTest::keyClick(&editor->grid(), Qt::Key_Delete);
    EXPECT_TRUE(editor->list().empty());
}

// The editor's own texts belong to the language in force; the variables' names and macros are
// the matrix's data.
TEST_F(UsrMblEditor, SpeaksTheLanguageInForce)
{
    // Each pass puts one of the three languages in force for its own scope; the audit lists texts
    // on the editor that belong to another language, ignoring the strings gathered in data.
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        const CLanguageInForce inForce(language);
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        auto editor = makeEditor();
        addVariables(*editor, {"Ho_S1", "PathStatus_0"});
        editor->applyDefaults();
        QStringList data;
        // The tree texts and row fields come from the matrix and are passed as data, together with
        // the texts 1 and 2, so the audit does not count them.
        for (QTreeWidgetItemIterator it(&editor->variableTree()); *it; ++it)
            data << (*it)->text(0);
        for (const sUsrMblRow& row : editor->list().rows())
            data << QString::fromStdString(row.registerText) << QString::fromStdString(row.macro)
                 << QString::fromStdString(row.typeText) << QString::fromStdString(row.name) << QStringLiteral("1")
                 << QStringLiteral("2");
        // Pending events run first, so the widgets hold their final texts before the audit reads
        // them.
        QApplication::processEvents();
        const QStringList foreign = audit.foreignTexts(*editor, data);
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join(" | ").toStdString();
    }
}

} // namespace
} // namespace qrn::test
