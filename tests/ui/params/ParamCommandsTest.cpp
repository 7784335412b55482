// The parameter protocol command and the parameter writer against the simulated analyser on
// loopback: real files, the real history log, the real device writes.

#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/params/CParWriter.h"
#include "core/params/CParameterFile.h"
#include "core/params/DeviceFiles.h"
#include "core/params/ICustomLists.h"
#include "core/params/ParamClass.h"
#include "ui/controls/CMessageBox.h"
#include "ui/params/CDlgParProt.h"
#include "ui/params/CDlgParWriter.h"
#include "ui/params/ParamCommands.h"
#include "ui/shell/CShellContext.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qrn::test {
namespace {

using ui::CDlgParProt;
using ui::CDlgParWriter;
using ui::CMessageBox;

// Builds a simulated analyser with the given calibration switch position. Each listed register
// gets a fault entry covering just that register, with Modbus exception 3, which the writer later
// reports as "Ungültige Daten".
sim::SimDeviceConfig analyser(bool calibrationSwitchOpen, std::vector<int> refusedRegisters = {})
{
    sim::SimDeviceConfig config;
    config.process.calibrationSwitchOpen = calibrationSwitchOpen;
    for (int reg : refusedRegisters)
        config.faults.exceptions.push_back({reg, reg, 3, true});
    return config;
}

int registerOf(const char* macro)
{
    // Register number of a macro in the shipped matrix, used to aim the refusal fault at one set
    // point.
    return shippedMatrix().find(nullptr, macro)->registerNo;
}

std::string readFile(const std::string& path)
{
    std::string contents;
    readWholeFile(path, contents);
    return contents;
}

// Replaces the value field of the line of `macro` in a parameter file.
void changeValue(const std::string& path, const std::string& macro, const std::string& value)
{
    std::string contents = readFile(path);
    // Lines end in CRLF and the macro is the last field, so ";macro\r\n" ends its line. The CRLF
    // before it plus 2 gives the line start, and the span between holds
    // Position;Name;Wert;Einheit.
    const std::size_t end = contents.find(";" + macro + "\r\n");
    ASSERT_NE(end, std::string::npos) << macro;
    const std::size_t begin = contents.rfind("\r\n", end) + 2;
    std::vector<std::string> fields = SplitParameterLine(std::string_view(contents).substr(begin, end - begin), ';');
    ASSERT_EQ(fields.size(), 4u);
    fields[2] = value;
    // Only the four fields before the macro are rebuilt, with the value in fields[2]. The macro
    // and the line end stay as they were.
    contents.replace(begin, end - begin, fields[0] + ";" + fields[1] + ";" + fields[2] + ";" + fields[3]);
    // writeFileAtomically returns an empty string on success.
    ASSERT_EQ(writeFileAtomically(path, contents), "");
}

// Boxes answered by the test: every text shown is kept; questions get `answer`.
struct AnsweredBoxes {
    // Makes message boxes answer at once: every text shown is recorded, and every kind of box
    // returns the same answer.
    explicit AnsweredBoxes(bool answer = true)
    {
        CMessageBox::setResponder([this, answer](CMessageBox::EKind, const QString& text) {
            shown.push_back(text.toStdString());
            return answer;
        });
    }
    // Clears the box responder and the writer's error responder that single tests install, so
    // neither carries over into the next test.
    ~AnsweredBoxes()
    {
        CMessageBox::setResponder({});
        CDlgParWriter::setErrorResponder({});
    }
    std::vector<std::string> shown;
};

class ParamCommands : public ::testing::Test {
protected:
    // The peer's calibration switch is open and it refuses writes to SetColumnTemp_1's register.
    // The program side connects to the peer's port as GC-Nord.
    ParamCommands() : peer(analyser(true, {registerOf("SetColumnTemp_1")})), program(peer.port, "GC-Nord") {}

    void SetUp() override
    {
        ASSERT_TRUE(program.identify());
        devices.add(program.device);
        // The temporary folder is the third folder. The default protocol names and prot_errors.csv
        // end up there, as the tests check.
        shell.setFolders({{}, {}, QString::fromStdString(folder.path())});
        services.inform = [this](QWidget*, const QString& text) { informed.push_back(text.toStdString()); };
        // History goes to the program's real history log, so historyLines can read it back.
        services.history = [this](const std::string& device, const std::string& line) {
            program.history.AddLine(device, line);
        };
        // The custom list "Schutz" holding SetColumnTemp_0 is what the writer dialog offers as its
        // blacklist, as the writer tests check.
        lists.Add("Schutz", {"SetColumnTemp_0"});
        services.lists = &lists;
    }

    // The protocol command with the save dialog answered by `path` (empty: the default name).
    void saveProtocol(int mask, const std::string& path, std::string* defaultName = nullptr)
    {
        // Returning true accepts the dialog. An empty path keeps the dialog's default name.
        services.runFileDialog = [&](CDlgParProt& dialog) {
            if (defaultName)
                *defaultName = dialog.defaultName().toStdString();
            if (!path.empty())
                dialog.selectFile(QString::fromStdString(path));
            return true;
        };
        ui::runParameterProtocol(shell, services, nullptr, ui::handleOf(&program.device), mask);
    }

    // The writer command on `path`; `drive` works the dialog once it is prepared.
    void runWriter(const std::string& path, const std::function<void(CDlgParWriter&)>& drive)
    {
        services.runFileDialog = [&](CDlgParProt& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            return true;
        };
        // Reset before every run, so each run shows whether the writer dialog was reached.
        writerOpened = false;
        services.runWriter = [&](CDlgParWriter& dialog) {
            writerOpened = true;
            drive(dialog);
        };
        ui::runParameterWriter(shell, services, nullptr, ui::handleOf(&program.device));
    }

    // The writes run while events are processed, so the helper polls ended() with an event loop
    // instead of returning straight after the click.
    static void startAndFinish(CDlgParWriter& dialog)
    {
        dialog.startButton()->click();
        ASSERT_TRUE(eventuallyWithEvents([&] { return dialog.ended(); }));
    }

    std::vector<std::string> historyLines() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : program.history.Read())
            lines.push_back(entry.message);
        return lines;
    }

    LivePeer peer;
    LiveProgram program;
    TempFolder folder;
    TestDeviceList devices;
    ui::CShellContext shell{devices};
    ui::sParamServices services;
    CStaticCustomLists lists;
    std::vector<std::string> informed;
    bool writerOpened = false;
};

TEST_F(ParamCommands, TheProtocolCommandSavesAParameterFileOfTheChosenDevice)
{
    AnsweredBoxes boxes;
    // The default name follows the device and never takes an existing file's name.
    const std::string taken = DefaultProtocolFileName(folder.path(), "", "GC-Nord", ".html", std::time(nullptr), {});
    ASSERT_EQ(writeFileAtomically(taken, "old"), "");
    std::string defaultName;
    const std::string path = folder.path() + "/nord.csv";
    saveProtocol(kParMaskParameters, path, &defaultName);
    // ".html" is 5 characters, so "_1" goes just before the extension, as in "GC-Nord_5Dec19.html"
    // → "GC-Nord_5Dec19_1.html".
    EXPECT_EQ(defaultName, NameOfPath(taken).insert(NameOfPath(taken).size() - 5, "_1"));
    EXPECT_EQ(readFile(taken), "old");

    // gtest evaluates the streamed message only on failure, when shown is not empty.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    ASSERT_EQ(informed, (std::vector<std::string>{"Parameterprotokoll " + path + " erzeugt"}));
    const std::string contents = readFile(path);
    // The file starts with the UTF-8 byte order mark, then the header line.
    EXPECT_EQ(contents.rfind("\xEF\xBB\xBFQRNViewGC Configuration File v001 ", 0), 0u);
    EXPECT_NE(contents.find("\r\nMatrixVersion " + std::to_string(program.device.Identity().matrixVersionNumber)),
              std::string::npos);
    EXPECT_NE(contents.find(";SetColumnTemp_0\r\n"), std::string::npos);
    // The next protocol offers the parameter file first.
    EXPECT_EQ(services.lastFormat, ui::EParProtFormat::ParameterFile);

    // Without a renderer HTML is not available: said before any read-out, nothing written.
    informed.clear();
    saveProtocol(kParMaskParameters, folder.path() + "/nord.html");
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{LoadText(3640)}));
    EXPECT_TRUE(informed.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/nord.html"));
}

TEST_F(ParamCommands, TheSaveDialogsNameFollowsTheChosenDevice)
{
    LiveProgram south(peer.port, "GC-Süd");
    devices.add(south.device);
    CDlgParProt dialog(devices, ui::handleOf(&program.device), CDlgParProt::EMode::Save);
    dialog.setDirectory(QString::fromStdString(folder.path()));
    dialog.setNow(1575547200); // 5 December 2019, noon UTC
    dialog.setDefaultExtension(".pdf");
    // The default name is the device name, the date as day, short month and two-digit year, and
    // the extension.
    EXPECT_EQ(dialog.defaultName(), "GC-Nord_5Dec19.pdf");
    dialog.deviceChooser()->setCurrentIndex(1);
    EXPECT_EQ(dialog.device(), ui::handleOf(&south.device));
    // Choosing another device changes both the device and the name. The path joins the directory
    // and the new name.
    EXPECT_EQ(dialog.path().toStdString(), folder.path() + "/GC-Süd_5Dec19.pdf");
}

TEST_F(ParamCommands, AChangedValueIsWrittenBackWithAHistoryLine)
{
    AnsweredBoxes boxes;
    const std::string path = folder.path() + "/nord.csv";
    saveProtocol(kParMaskParameters, path);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The new value differs from the one read out, so the writer has a changed row to send.
    changeValue(path, "SetColumnTemp_0", "77.5");

    shell.setAccessLevel(2);
    runWriter(path, [&](CDlgParWriter& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), LoadText(834) + ": nord.csv");
        EXPECT_EQ(dialog.blacklistChooser()->currentText(), "Schutz");
        EXPECT_TRUE(dialog.skippedText().isEmpty());
        // No blacklist: the warning is answered with OK.
        dialog.blacklistChooser()->setCurrentIndex(dialog.blacklistChooser()->count() - 1);
        int asked = 0;
        CDlgParWriter::setErrorResponder([&](const QString& text) {
            ++asked;
            EXPECT_NE(text.toStdString().find("Modbusfehler: Ungültige Daten"), std::string::npos) << text.toStdString();
            return EParWriteChoice::Ignore;
        });
        startAndFinish(dialog);
        SavePictureOnRequest(dialog, "par_writer_done");
        EXPECT_EQ(asked, 1); // the refused set point of column 2
        EXPECT_EQ(dialog.status().toStdString(), "Fertig");
        EXPECT_EQ(dialog.cancelButton()->text().toStdString(), LoadText(3634));
        EXPECT_FALSE(dialog.startButton()->isEnabled());
        // Every row is written except the refused SetColumnTemp_1.
        EXPECT_EQ(dialog.writer().Written(), dialog.writer().Count() - 1);
        EXPECT_EQ(dialog.errorsFile(), folder.path() + "/prot_errors.csv");
    });
    ASSERT_TRUE(writerOpened);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{LoadText(3637)}));
    EXPECT_DOUBLE_EQ(peer.device->value("SetColumnTemp_0")->number, 77.5);

    const std::vector<std::string> history = historyLines();
    const std::string name = program.find("SetColumnTemp_0")->texts[0];
    // The history line has the form "name (macro) parametriert neuer Wert: value".
    EXPECT_NE(std::find(history.begin(), history.end(), name + " (SetColumnTemp_0) parametriert neuer Wert: 77.5"),
              history.end());
    const std::string errors = readFile(folder.path() + "/prot_errors.csv");
    EXPECT_NE(errors.find("Schreiben abgelehnt: SetColumnTemp_1 = "), std::string::npos) << errors;
    // Only the refused row is logged in prot_errors.csv, not the one that was written.
    EXPECT_EQ(errors.find("SetColumnTemp_0"), std::string::npos) << errors;
}

TEST_F(ParamCommands, TheWriterLeavesOutBlacklistedAndReadOnlyRows)
{
    AnsweredBoxes boxes;
    const std::string path = folder.path() + "/nord.csv";
    saveProtocol(kParMaskParameters, path);
    changeValue(path, "SetColumnTemp_0", "66.5");
    // A measured value, as a report of every variable carries it: the device does not take it.
    std::string contents = readFile(path);
    contents += "4.2.9;Säulentemperatur;70.0;;ColumnTemp_0\r\n";
    ASSERT_EQ(writeFileAtomically(path, contents), "");
    // 60 differs from the file's 66.5. If it is still 60 after the run, the blacklisted row was
    // not written.
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {60.0, ""}));
    shell.setAccessLevel(2);
    runWriter(path, [&](CDlgParWriter& dialog) {
        // The version rows are read-only: listed, not written.
        EXPECT_NE(dialog.skippedText().toStdString().find(LoadText(3639)), std::string::npos);
        const std::string coordinate = program.find("ColumnTemp_0")->coordinate.text();
        // The list holds exactly heading 3639 and the appended measured-value row, as coordinate
        // plus macro.
        EXPECT_EQ(dialog.skippedText().toStdString(), LoadText(3639) + "\n" + coordinate + " ColumnTemp_0");
        CDlgParWriter::setErrorResponder([](const QString&) { return EParWriteChoice::Ignore; });
        startAndFinish(dialog); // blacklist "Schutz"
        EXPECT_EQ(dialog.status().toStdString(), "Fertig");
        EXPECT_EQ(dialog.writer().Count(), dialog.writer().Written() + 2); // the blacklisted and the refused
    });
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_DOUBLE_EQ(peer.device->value("SetColumnTemp_0")->number, 60.0);
}

TEST_F(ParamCommands, TheLevelIsAskedAgainAndACancelledRunEndsAborted)
{
    AnsweredBoxes boxes;
    const std::string path = folder.path() + "/nord.csv";
    saveProtocol(kParMaskParameters, path);

    // Below level 2 the command is refused.
    shell.setAccessLevel(1);
    // Below level 2 the dialog never opens, and exactly one box is shown.
    runWriter(path, [](CDlgParWriter&) {});
    EXPECT_FALSE(writerOpened);
    ASSERT_EQ(boxes.shown.size(), 1u);

    // Logged out between opening and starting: nothing is written.
    shell.setAccessLevel(2);
    runWriter(path, [&](CDlgParWriter& dialog) {
        // The level drops after the dialog has opened. The start checks the level again, ends with
        // status 3641 and writes nothing.
        shell.setAccessLevel(1);
        startAndFinish(dialog);
        EXPECT_EQ(dialog.status().toStdString(), LoadText(3641));
        EXPECT_EQ(dialog.writer().Written(), 0);
    });
    EXPECT_TRUE(writerOpened);

    // "Abbrechen" while writing: the write in flight completes, the run ends "Abgebrochen".
    shell.setAccessLevel(2);
    runWriter(path, [&](CDlgParWriter& dialog) {
        dialog.startButton()->click();
        // running() is already true right after the click, so starting does not wait for the
        // writes to finish.
        ASSERT_TRUE(dialog.running());
        dialog.cancelButton()->click();
        ASSERT_TRUE(eventuallyWithEvents([&] { return dialog.ended(); }));
        EXPECT_EQ(dialog.status().toStdString(), "Abgebrochen");
        EXPECT_EQ(dialog.writer().Written(), 1);
        EXPECT_EQ(dialog.cancelButton()->text().toStdString(), LoadText(3634));
    });
}

TEST_F(ParamCommands, RejectedLinesGoToProtErrorsAndTheUserDecides)
{
    const std::string path = folder.path() + "/nord.csv";
    {
        AnsweredBoxes boxes;
        saveProtocol(kParMaskParameters, path);
    }
    std::string contents = readFile(path);
    // An unknown macro is rejected into prot_errors.csv. The box text 3630, filled with the file
    // path and the error file path, asks whether to go on.
    contents += "9.9.9;Unbekannt;1;;NoSuchMacro\r\n";
    ASSERT_EQ(writeFileAtomically(path, contents), "");
    shell.setAccessLevel(2);
    const std::string errors = folder.path() + "/prot_errors.csv";
    // With false the writer dialog never opens, and with true it opens. In both cases the error
    // file is written and the question is shown.
    for (const bool goOn : {false, true}) {
        AnsweredBoxes boxes(goOn);
        runWriter(path, [](CDlgParWriter&) {});
        EXPECT_EQ(writerOpened, goOn);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.front(), FillText(LoadText(3630), {path, errors}));
        EXPECT_NE(readFile(errors).find("Makro NoSuchMacro nicht gefunden"), std::string::npos);
    }
}

TEST(ParamWriterSwitch, AClosedCalibrationSwitchStopsTheWriter)
{
    LivePeer peer(analyser(false));
    LiveProgram program(peer.port);
    ASSERT_TRUE(program.identify());
    TestDeviceList devices;
    devices.add(program.device);
    ui::CShellContext shell{devices};
    shell.setAccessLevel(2);
    TempFolder folder;
    const std::string path = folder.path() + "/p.csv";
    // A parameter file holding only the header lines, with no parameter rows.
    ASSERT_EQ(writeFileAtomically(path, "\xEF\xBB\xBFQRNView Configuration File\r\nPosition;Name;Wert;Einheit;Makro\r\n"), "");
    ui::sParamServices services;
    services.runFileDialog = [&](CDlgParProt& dialog) {
        dialog.selectFile(QString::fromStdString(path));
        return true;
    };
    bool opened = false;
    services.runWriter = [&](CDlgParWriter&) { opened = true; };
    AnsweredBoxes boxes;
    ui::runParameterWriter(shell, services, nullptr, ui::handleOf(&program.device));
    EXPECT_FALSE(opened);
    // With the switch closed the command shows only text 3629 and never opens the writer.
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{LoadText(3629)}));
}

} // namespace
} // namespace qrn::test
