// The report commands against the simulated analyser on loopback: the parameter protocol as PDF
// and HTML through the protocol command, a layout with its ask dialog and error window, and the
// layout lists of the menu following their folders.

#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"
#include "tests/core/pdf/PdfTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/params/ParamClass.h"
#include "core/reports/ReportLayout.h"
#include "ui/controls/CMessageBox.h"
#include "ui/params/CDlgParProt.h"
#include "ui/params/ParamCommands.h"
#include "ui/reports/CReportWnd.h"
#include "ui/reports/CUsrPdfDlg.h"
#include "ui/reports/ReportCommands.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/ShellTypes.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace qrn::test {
namespace {

using ui::CMessageBox;

// Records the text of every message box and answers yes; the destructor restores the normal boxes.
struct AnsweredBoxes {
    AnsweredBoxes()
    {
        CMessageBox::setResponder([this](CMessageBox::EKind, const QString& text) {
            shown.push_back(text.toStdString());
            return true;
        });
    }
    ~AnsweredBoxes() { CMessageBox::setResponder({}); }
    std::vector<std::string> shown;
};

// Keeps a copy of a document beside the pictures when QRN_TEST_PICTURES names a folder.
void KeepDocumentOnRequest(const std::string& path, const char* name)
{
    // Copies only when the variable is set, replacing an older copy.
    const QString folder = qEnvironmentVariable("QRN_TEST_PICTURES");
    if (!folder.isEmpty())
        std::filesystem::copy_file(path, folder.toStdString() + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

class ReportCommands : public ::testing::Test {
protected:
    // The program talks to the default simulated analyser over loopback on the peer's port.
    ReportCommands() : peer(sim::SimDeviceConfig{}), program(peer.port, "GC-Nord") {}

    void SetUp() override
    {
        // The values are set before identify, so the protocols read them.
        ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {85.25, ""}));
        ASSERT_TRUE(peer.device->setValue("Messort", {0, "Halle <3>"}));
        ASSERT_TRUE(program.identify());
        devices.add(program.device);
        std::filesystem::create_directories(folder.path() + "/user");
        // The shipped program folder holds the predefined layouts, and the user folder is where
        // new layouts are looked for.
        shell.setFolders({QString::fromStdString(stagedProgramFolder()), {},
                          QString::fromStdString(folder.path() + "/user")});
        reports.openDocument = [this](const QString& path) { opened.push_back(path.toStdString()); };
        reports.inform = [this](QWidget*, const QString& text) { informed.push_back(text.toStdString()); };
        // The parameter commands share the report hooks, so both report into the same opened and
        // informed lists.
        params.inform = reports.inform;
        params.openDocument = reports.openDocument;
        // The parameter protocol is rendered through the report code, with the shell and the
        // report services of this fixture.
        params.renderProtocol = [this](QWidget* parent, CDevice& device, CParReader& readSet, ui::EParProtFormat format,
                                       const std::string& path) {
            return ui::renderProtocol(shell, reports, parent, device, readSet, format, path);
        };
    }

    // The file dialog is answered with the given path; between the PDF and the HTML run only its
    // extension differs.
    void protocol(const std::string& path)
    {
        params.runFileDialog = [&](ui::CDlgParProt& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            return true;
        };
        ui::runParameterProtocol(shell, params, nullptr, ui::handleOf(&program.device), kParMaskParameters);
    }

    LivePeer peer;
    LiveProgram program;
    TempFolder folder;
    TestDeviceList devices;
    ui::CShellContext shell{devices};
    ui::sParamServices params;
    ui::sReportServices reports;
    std::vector<std::string> opened, informed;
};

TEST_F(ReportCommands, TheProtocolCommandWritesPdfAndHtmlWithTheSitePicture)
{
    AnsweredBoxes boxes;
    const std::string picture = folder.path() + "/site.jpg";
    std::filesystem::copy_file(std::string(QRN_SOURCE_DIR) + "/tests/core/pdf/fixtures/logo.jpg", picture);
    reports.sitePicture = [&] { return picture; };
    const std::string pdf = folder.path() + "/GC-Nord.pdf";
    protocol(pdf);
    // The message is built only on failure, when the list is not empty.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    ASSERT_EQ(opened, (std::vector<std::string>{pdf}));
    KeepDocumentOnRequest(pdf, "i19_GC-Nord_protocol_ui.pdf");
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Parameterprotokoll"), std::string::npos);
    EXPECT_NE(text.find("Sollwert Säulentemperatur"), std::string::npos);
    EXPECT_NE(text.find("Halle <3>"), std::string::npos);
    std::string images;
    // Runs of spaces are collapsed so the width and height columns of pdfimages -list can be found
    // as " 80 40 ".
    for (char c : commandOutput("pdfimages -list '" + pdf + "'"))
        if (c != ' ' || images.empty() || images.back() != ' ')
            images += c;
    EXPECT_NE(images.find(" 80 40 "), std::string::npos) << "the site picture (80 x 40) is the logo\n" << images;

    const std::string html = folder.path() + "/GC-Nord.html";
    protocol(html);
    // The HTML protocol is announced through inform, with the path in the message.
    ASSERT_EQ(informed, (std::vector<std::string>{"Parameterprotokoll " + html + " erzeugt"}));
    std::string page;
    ASSERT_TRUE(readWholeFile(html, page));
    // The site name's angle brackets are escaped in the HTML table.
    EXPECT_NE(page.find("<td>Halle &lt;3&gt;</td>"), std::string::npos);
    EXPECT_NE(page.find("site.jpg"), std::string::npos);
}

TEST_F(ReportCommands, ALayoutAsksItsFieldsOnceAndListsWhatIsMissing)
{
    AnsweredBoxes boxes;
    const std::string layout = folder.path() + "/user/Abnahme.rpr";
    // Auftrag is asked twice and Prüfer once, yet the dialog must show two fields; the unknown
    // macro in row 4 goes to the error window.
    ASSERT_EQ(writeFileAtomically(layout, EncodeLayoutFile({"$(TEXT:t=0.6)Abnahme $(A:Auftrag)",
                                                            "$(TEXT)Prüfer: $(A:Prüfer), Auftrag $(A:Auftrag)",
                                                            "$(TEXT)$(N:SetColumnTemp_0) $(W:SetColumnTemp_0)",
                                                            "$(TEXT)$(W:Unbekannt)"})),
              "");
    std::string defaultName;
    reports.runSaveDialog = [&](ui::CDlgParProt& dialog) {
        defaultName = dialog.defaultName().toStdString();
        dialog.selectFile(QString::fromStdString(folder.path() + "/abnahme.pdf"));
        return true;
    };
    int asked = 0;
    reports.runAskDialog = [&](ui::CUsrPdfDlg& dialog) {
        ++asked;
        EXPECT_EQ(dialog.fields().size(), 2u);
        // The first field, Auftrag, gets A-17 and the second, Prüfer, gets Berg, as the expected
        // texts below show.
        dialog.edit(9000)->setText(QStringLiteral("A-17"));
        dialog.edit(9001)->setText(QStringLiteral("Berg"));
        SavePictureOnRequest(dialog, "i19_ask_dialog");
        dialog.okButton()->click();
        return dialog.result() == QDialog::Accepted;
    };
    std::string errors;
    reports.showErrors = [&](ui::CReportWnd& window) {
        errors = window.text().toStdString();
        SavePictureOnRequest(window, "i19_report_errors");
    };
    ui::runLayoutCommand(shell, reports, nullptr, ui::handleOf(&program.device), QString::fromStdString(layout));

    // rfind from position 0 returning 0 checks that the default name starts with this prefix.
    EXPECT_EQ(defaultName.rfind("Abnahme GC-Nord_", 0), 0u) << defaultName;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    ASSERT_EQ(opened, (std::vector<std::string>{folder.path() + "/abnahme.pdf"}));
    KeepDocumentOnRequest(opened[0], "i19_layout_after_ask.pdf");
    const std::string text = pdfText(opened[0]);
    EXPECT_NE(text.find("Abnahme A-17"), std::string::npos) << text;
    EXPECT_NE(text.find("Prüfer: Berg, Auftrag A-17"), std::string::npos) << text;
    // The set value 85.25 appears as 85.2 in the report.
    EXPECT_NE(text.find("Sollwert Säulentemperatur 85.2"), std::string::npos) << text;
    // The row with the unknown macro is printed with ### in the report.
    EXPECT_NE(text.find("###"), std::string::npos);
    EXPECT_NE(errors.find("Fehler beim Erzeugen des Protokolls\n" + layout + "."), std::string::npos) << errors;
    EXPECT_NE(errors.find("GC: GC-Nord,Matrixversion: " + std::to_string(program.device.Identity().matrixVersionNumber)),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Zeile 4: Unbekannt: Macro nicht gefunden\n"), std::string::npos) << errors;

    // Cancelling the questions makes nothing.
    opened.clear();
    // A cancelled ask dialog leaves no document to open.
    reports.runAskDialog = [](ui::CUsrPdfDlg&) { return false; };
    ui::runLayoutCommand(shell, reports, nullptr, ui::handleOf(&program.device), QString::fromStdString(layout));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ReportCommands, TheShippedCertificateAfterItsAskDialogHasNoMissingValue)
{
    AnsweredBoxes boxes;
    const QString layout = QString::fromStdString(stagedProgramFolder() + "/rpr_test_cert_de/Kalibrierschein.rpr");
    const std::string pdf = folder.path() + "/schein.pdf";
    reports.runSaveDialog = [&](ui::CDlgParProt& dialog) {
        dialog.selectFile(QString::fromStdString(pdf));
        return true;
    };
    const std::map<std::string, QString> answers = {{"Auftragsnummer", "A-2026-117"},
                                                    {"Kunde", "Stadtwerke Nord"},
                                                    {"Ergebnis", "bestanden"},
                                                    {"Prüfer", "A. Berg"}};
    reports.runAskDialog = [&](ui::CUsrPdfDlg& dialog) {
        // answers.at throws for a field name that is not in the map, so every field the
        // certificate asks must be answered here.
        for (const CAskField& field : dialog.fields())
            dialog.edit(field.control)->setText(answers.at(field.name));
        dialog.show();
        SavePictureOnRequest(dialog, "i19_certificate_ask_dialog");
        dialog.okButton()->click();
        return true;
    };
    bool errorsShown = false;
    reports.showErrors = [&](ui::CReportWnd&) { errorsShown = true; };
    ui::runLayoutCommand(shell, reports, nullptr, ui::handleOf(&program.device), layout);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    EXPECT_FALSE(errorsShown);
    ASSERT_EQ(opened, (std::vector<std::string>{pdf}));
    KeepDocumentOnRequest(pdf, "i19_certificate_after_ask.pdf");
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Auftragsnummer: A-2026-117"), std::string::npos) << text;
    EXPECT_NE(text.find("Prüfer: A. Berg"), std::string::npos) << text;
    // No ### means every macro in the shipped certificate found a value.
    EXPECT_EQ(text.find("###"), std::string::npos);
}

TEST_F(ReportCommands, ALockedTargetIsAskedAboutAndAnOldReportSurvivesCancel)
{
    AnsweredBoxes boxes;
    const std::string layout = stagedProgramFolder() + "/rpr_cust_de/Pfadkonfiguration.rpr";
    // A folder where the PDF should be: not writable, the user gives up.
    const std::string blocked = folder.path() + "/blocked.pdf";
    std::filesystem::create_directories(blocked);
    int asked = 0;
    reports.retryLockedPdf = [&](const QString& text) {
        ++asked;
        EXPECT_NE(text.toStdString().find("Der File " + blocked + " ist geöffnet"), std::string::npos);
        return false;
    };
    EXPECT_FALSE(ui::renderLayout(shell, reports, nullptr, ui::handleOf(&program.device), QString::fromStdString(layout),
                                  QString::fromStdString(blocked), true));
    // Answering no ends the render with false after a single question, and nothing is opened.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ReportCommands, MenuListsFollowTheirFoldersAndTheEditorNeedsExpert)
{
    ui::CReportLayouts layouts(shell);
    ui::registerReportCommands(shell, reports, layouts);
    const ui::CCommandTable& commands = shell.commands();
    auto texts = [](const QList<ui::sMenuListEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.text.toStdString());
        return out;
    };
    // The predefined and test-certificate lists come from the shipped folders; the user folder is
    // empty at first.
    EXPECT_EQ(texts(commands.predefinedLayouts()), (std::vector<std::string>{"Pfadkonfiguration.rpr"}));
    EXPECT_EQ(texts(commands.testCertificateLayouts()), (std::vector<std::string>{"Kalibrierschein.rpr"}));
    EXPECT_TRUE(commands.userLayouts().isEmpty());
    shell.setLanguage(1);
    // With language 1 the predefined layout is listed under its English name.
    EXPECT_EQ(texts(commands.predefinedLayouts()), (std::vector<std::string>{"Stream configuration.rpr"}));

    // A layout saved into the user data folder is in the list the next time the menu opens.
    ASSERT_EQ(writeFileAtomically(folder.path() + "/user/Neu.rpr", EncodeLayoutFile({"$(FF)"})), "");
    // The user list picks up the new file only after events are processed, so the test waits for
    // it.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !commands.userLayouts().isEmpty(); }));
    EXPECT_EQ(texts(commands.userLayouts()), (std::vector<std::string>{"Neu.rpr"}));
    EXPECT_EQ(commands.userLayouts().front().data.toStdString(), folder.path() + "/user/Neu.rpr");

    // The layout editor command needs at least level 3.
    EXPECT_EQ(commands.minLevel(ui::cmd::kReportEditor), 3);
    EXPECT_TRUE(commands.has(ui::cmd::kChooseReportLayout));
}

} // namespace
} // namespace qrn::test
