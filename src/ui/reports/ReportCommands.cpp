/*
 * Wires the report commands into the command table: the user, predefined and test certificate
 * layout lists, the layout chooser and the level-gated layout editor. CReportLayouts serves the
 * menu lists and replaces its lists object whenever a watched folder changes. runLayoutCommand
 * picks a layout, a device and a PDF path. renderLayout then checks that the PDF can be written,
 * loads the layout, asks its ask fields, reads every parameter, writes the report and shows any
 * error log. Each user interaction goes through an sReportServices seam when one is set, else
 * through a standard dialog.
 */
#include "ui/reports/ReportCommands.h"

#include "core/app/CAppSettings.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/params/CParReader.h"
#include "core/params/DeviceFiles.h"
#include "core/params/ParamClass.h"
#include "core/reports/ProtocolOutput.h"
#include "core/reports/ReportFiles.h"
#include "ui/controls/CMessageBox.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/params/CDlgParProt.h"
#include "ui/params/CDlgParReaderProgress.h"
#include "ui/reports/CDlgEditProt.h"
#include "ui/reports/CReportWnd.h"
#include "ui/reports/CUsrPdfDlg.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace qrn::ui {

namespace {

// Names under which the last used layout folder and report folder are kept in the settings.
constexpr const char* kLayoutFolderSetting = "RprRpr";
constexpr const char* kReportFolderSetting = "RprPdf";
// Access level from which the layout editor command is enabled and allowed to run.
constexpr int kEditorLevel = 3;

QString text(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

QString fill(int id, const std::vector<std::string>& args)
{
    return QString::fromStdString(qrn::FillText(qrn::LoadText(id), args));
}

// Layouts without a byte order mark are in the code page of the user's language.
const char* ansiCodePageOf(const CShellContext& shell)
{
    // The language code "ru" picks CP1251; every other language picks CP1252.
    return shell.languageCode() == QLatin1String("ru") ? "CP1251" : "CP1252";
}

// Falls back to the user data folder when there are no settings or the stored folder is empty.
std::string folderSetting(const sReportServices& services, const CShellContext& shell, const char* name)
{
    const std::string folder = services.settings ? services.settings->FolderOfName(name) : std::string();
    return folder.empty() ? shell.folders().userData.toStdString() : folder;
}

// Stores the folder part of the path, not the file, so the next dialog opens there; without
// settings nothing is kept.
void storeFolder(sReportServices& services, const char* name, const QString& path)
{
    if (services.settings)
        services.settings->StoreFolderOfName(name, qrn::FolderOfPath(path.toStdString()));
}

// Lets the seam open the document when set, else hands the file to the desktop's default
// application.
void openDocument(sReportServices& services, const QString& path)
{
    if (services.openDocument)
        services.openDocument(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void inform(sReportServices& services, QWidget* parent, const QString& message)
{
    if (services.inform)
        services.inform(parent, message);
    else
        QMessageBox::information(parent, CMessageBox::caption(), message);
}

// Each menu entry shows the layout's name and carries its path as data; the report command later
// receives that data as the layout path.
QList<sMenuListEntry> entriesOf(const std::vector<qrn::sRpr>& layouts)
{
    QList<sMenuListEntry> entries;
    for (const qrn::sRpr& layout : layouts)
        entries.append({QString::fromStdString(layout.name), QString::fromStdString(layout.path)});
    return entries;
}

} // namespace

CReportLayouts::CReportLayouts(CShellContext& shell, QObject* parent)
    : QObject(parent), m_shell(shell), m_watcher(new QFileSystemWatcher(this))
{
    // The lists object asks back for each list's folder through this callback, so it always uses
    // the folders of the current language.
    m_lists = std::make_unique<qrn::CLayoutLists>([this](int list) { return folder(list).toStdString(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A new lists object reads every folder again at the next menu opening.
        m_lists = std::make_unique<qrn::CLayoutLists>([this](int list) { return folder(list).toStdString(); });
        // Counts the rebuilds, which rescans() reports.
        ++m_rescans;
    });
    // A language change can move the layout folders, so the watched set is rebuilt.
    connect(&m_shell, &CShellContext::languageChanged, this, &CReportLayouts::watch);
    watch();
}

CReportLayouts::~CReportLayouts() = default;

QString CReportLayouts::folder(int list) const
{
    // A list's folder depends on the user data folder, the program folder and the language code.
    const sFolders& f = m_shell.folders();
    return QString::fromStdString(qrn::LayoutFolder(list, f.userData.toStdString(), f.program.toStdString(),
                                                    m_shell.languageCode().toStdString()));
}

void CReportLayouts::watch()
{
    // Drops every watched folder first, so a folder no longer in use stops being watched.
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    // Folders that are empty or don't exist yet are skipped; list() calls watch again once they
    // appear.
    for (int list = 0; list < qrn::kLayoutListCount; ++list)
        if (const QString path = folder(list); !path.isEmpty() && QFileInfo(path).isDir())
            m_watcher->addPath(path);
}

const std::vector<qrn::sRpr>& CReportLayouts::list(int list)
{
    // The user data folder may be created or changed after start.
    if (const QString path = folder(list); !path.isEmpty() && QFileInfo(path).isDir()
        && !m_watcher->directories().contains(path))
        watch();
    return m_lists->Get(list);
}

std::string ProgramLogoPath(const CShellContext& shell)
{
    // The program logo is expected in the program folder.
    return shell.folders().program.toStdString() + "/protlogo.jpg";
}

bool checkPdfWritable(sReportServices& services, QWidget* parent, const QString& path)
{
    // Loops until the check passes or the user declines; each round checks again, so a PDF
    // released by the other program in between passes.
    for (;;) {
        const std::string why = qrn::CheckReportWritable(path.toStdString());
        if (why.empty())
            return true;
        // The message joins the filled text with the reason the check gave.
        const QString message = fill(3705, {path.toStdString()}) + QStringLiteral("\n\n") + QString::fromStdString(why);
        bool retry = false;
        if (services.retryLockedPdf) {
            retry = services.retryLockedPdf(message);
        } else {
            QMessageBox box(QMessageBox::Warning, CMessageBox::caption(), message, QMessageBox::NoButton, parent);
            QPushButton* again = box.addButton(text(3706), QMessageBox::AcceptRole);
            box.addButton(text(954), QMessageBox::RejectRole);
            box.exec();
            // Only the retry button counts; the cancel button or closing the box ends the loop
            // with false.
            retry = box.clickedButton() == again;
        }
        if (!retry)
            return false;
    }
}

bool renderProtocol(CShellContext& shell, sReportServices& services, QWidget* parent, qrn::CDevice& device,
                    qrn::CParReader& readSet, EParProtFormat format, const std::string& path)
{
    // Only PDF output is checked for writability; HTML skips the check.
    if (format == EParProtFormat::Pdf && !checkPdfWritable(services, parent, QString::fromStdString(path)))
        return false;
    qrn::sProtocolSettings settings;
    // The protocol records the device's matrix version and the current time.
    settings.fileLayout.matrixVersion = device.Identity().matrixVersionNumber;
    settings.fileLayout.created = std::time(nullptr);
    // The site picture path is empty when no seam supplies one; both it and the program logo path
    // go to ProtocolLogoPath.
    settings.logoPath = qrn::ProtocolLogoPath(services.sitePicture ? services.sitePicture() : std::string(),
                                              ProgramLogoPath(shell));
    const auto coreFormat = format == EParProtFormat::Pdf ? qrn::EProtocolFormat::Pdf : qrn::EProtocolFormat::Html;
    // An empty error string means success; any other text becomes a warning box.
    const std::string error = qrn::WriteProtocol(coreFormat, path, readSet, device.Model(), device, settings);
    if (!error.empty()) {
        CMessageBox::warning(parent, QString::fromStdString(error));
        return false;
    }
    return true;
}

bool renderLayout(CShellContext& shell, sReportServices& services, QWidget* parent, DeviceHandle handle,
                  const QString& layoutPath, const QString& pdfPath, bool openAfterwards)
{
    // A handle without a device ends the report with no message.
    qrn::CDevice* device = deviceOf(handle);
    if (!device)
        return false;
    // Checked before the layout is loaded and the device is read, so a locked PDF is dealt with
    // first.
    if (!checkPdfWritable(services, parent, pdfPath))
        return false;
    // Layout files without a byte order mark are decoded in the language's code page; a failed
    // load warns with the file's name.
    const auto lines = qrn::LoadLayoutLines(layoutPath.toStdString(), ansiCodePageOf(shell));
    if (!lines) {
        CMessageBox::warning(parent, fill(28, {layoutPath.toStdString()}));
        return false;
    }
    std::vector<qrn::CAskField> asks = qrn::CollectAskFields(*lines);
    // The ask dialog appears only when the layout has ask fields; cancelling it ends the whole
    // report, and OK replaces the collected fields with the answered ones.
    if (!asks.empty()) {
        CUsrPdfDlg dialog(asks, parent);
        const bool ok = services.runAskDialog ? services.runAskDialog(dialog) : dialog.exec() == QDialog::Accepted;
        if (!ok)
            return false;
        asks = dialog.fields();
    }
    // Reads every parameter of the device with a progress dialog; a null read set ends with a
    // warning that names the device.
    const std::unique_ptr<qrn::CParReader> readSet = CDlgParReaderProgress::readAll(*device, qrn::kParMaskAll, parent);
    if (!readSet) {
        CMessageBox::warning(parent, QString::fromStdString(device->Name() + "\n" + qrn::LoadText(3617)));
        return false;
    }
    // The layout data combines the device model, the device, the answered ask fields and the
    // layout path.
    const qrn::sLayoutData data = qrn::LayoutDataFor(device->Model(), *device, std::move(asks), layoutPath.toStdString());
    const qrn::sLayoutReport report =
        qrn::WriteLayoutReport(pdfPath.toStdString(), *lines, data, qrn::LayoutMessages());
    // report.error stops the report; a non-empty error log does not, since the log is shown and
    // the PDF is still opened or announced.
    if (!report.error.empty()) {
        CMessageBox::warning(parent, QString::fromStdString(report.error));
        return false;
    }
    if (!report.outcome.errorLog.empty()) {
        // The window's heading names the layout, the device and its matrix version, followed by
        // the log itself.
        const std::string head = qrn::FillText(qrn::LoadText(3704), {layoutPath.toStdString()}) + "\n\n"
            + qrn::LoadText(756) + ": " + device->Name() + "," + qrn::LoadText(774) + ": "
            + std::to_string(device->Identity().matrixVersionNumber) + "\n\n";
        CReportWnd window(QString::fromStdString(head + report.outcome.errorLog), parent);
        if (services.showErrors)
            services.showErrors(window);
        else
            window.exec();
    }
    // When openAfterwards is false, a box reports the PDF path instead of opening the file.
    if (openAfterwards)
        openDocument(services, pdfPath);
    else
        inform(services, parent, fill(3626, {pdfPath.toStdString()}));
    return true;
}

void runLayoutCommand(CShellContext& shell, sReportServices& services, QWidget* parent, DeviceHandle current,
                      const QString& chosenLayout)
{
    QString layout = chosenLayout;
    // With no layout given, the user picks an .rpr file starting in the stored layout folder; an
    // empty choice cancels, and only a picked layout updates the stored folder.
    if (layout.isEmpty()) {
        if (services.chooseLayout) {
            layout = services.chooseLayout(parent);
        } else {
            layout = QFileDialog::getOpenFileName(
                parent, text(3726), QString::fromStdString(folderSetting(services, shell, kLayoutFolderSetting)),
                QStringLiteral("rpr-") + text(12) + QStringLiteral(" (*.rpr)"));
        }
        if (layout.isEmpty())
            return;
        storeFolder(services, kLayoutFolderSetting, layout);
    }
    // The save dialog picks both the device and the PDF path, and prefills the file name with the
    // layout's base name and a space.
    CDlgParProt dialog(shell.devices(), current, CDlgParProt::EMode::Save, parent);
    dialog.setWindowTitle(text(3700));
    dialog.setNameFilters({QStringLiteral("PDF-") + text(12) + QStringLiteral(" (*.pdf)")});
    dialog.setDirectory(QString::fromStdString(folderSetting(services, shell, kReportFolderSetting)));
    dialog.setDefaultExtension(QStringLiteral(".pdf"));
    dialog.setNamePrefix(QFileInfo(layout).completeBaseName() + QLatin1Char(' '));
    // Without a seam, an accepted dialog still needs a non-empty path.
    const bool chosen = services.runSaveDialog ? services.runSaveDialog(dialog)
                                               : dialog.exec() == QDialog::Accepted && !dialog.path().isEmpty();
    if (!chosen)
        return;
    storeFolder(services, kReportFolderSetting, dialog.path());
    // Renders for the device chosen in the dialog, which may differ from the current one, and
    // opens the PDF afterwards.
    renderLayout(shell, services, parent, dialog.device(), layout, dialog.path(), true);
}

void registerReportCommands(CShellContext& shell, sReportServices& services, CReportLayouts& layouts)
{
    CCommandTable& commands = shell.commands();
    // The providers read the lists at every call, so the menus follow folder changes; an entry's
    // data is the layout path passed to runLayoutCommand.
    commands.setReportLayouts([&layouts] { return entriesOf(layouts.list(qrn::kUserLayouts)); },
                              [&layouts] { return entriesOf(layouts.list(qrn::kPredefinedLayouts)); },
                              [&shell, &services](CMainFrame& frame, const sMenuListEntry& layout) {
                                  runLayoutCommand(shell, services, &frame, frame.currentDevice(), layout.data);
                              });
    commands.setTestCertificateLayouts([&layouts] { return entriesOf(layouts.list(qrn::kTestCertificates)); });
    commands.setCommand(cmd::kChooseReportLayout, [&shell, &services](CMainFrame& frame) {
        // An empty layout makes runLayoutCommand ask for a file.
        runLayoutCommand(shell, services, &frame, frame.currentDevice(), {});
    });
    commands.setCommand(
        cmd::kReportEditor,
        [&shell, &services](CMainFrame& frame) {
            // The level is checked again here, besides the table's minimum level, and a shortfall
            // gets a warning.
            if (shell.accessLevel() < kEditorLevel) {
                CMessageBox::warning(&frame, text(3733));
                return;
            }
            CDlgEditProt editor(services.matrix, &frame);
            // The editor's test renders for the first device in the list and opens the PDF; with
            // no device it warns and reports failure.
            editor.setTestRenderer([&shell, &services, &frame](const QString& layout, const QString& pdf) {
                if (shell.devices().count() == 0) {
                    CMessageBox::warning(&frame, text(3734));
                    return false;
                }
                return renderLayout(shell, services, &frame, shell.devices().deviceAt(0), layout, pdf, true);
            });
            if (services.runEditor)
                services.runEditor(editor);
            else
                editor.exec();
        },
        kEditorLevel);
}

} // namespace qrn::ui
