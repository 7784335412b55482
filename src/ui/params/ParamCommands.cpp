/*
 * Implements the parameter protocol and parameter writer commands and registers them in the
 * shell's command table. Both commands start with a CDlgParProt file dialog that picks a file and
 * a device. The protocol then reads every parameter selected by a mask behind a progress dialog.
 * It either writes a CSV parameter file itself or passes the read set to services.renderProtocol.
 * The writer reads a parameter file into a set, lets the user judge any rejected lines and opens
 * CDlgParWriter with the writable entries. The sParamServices object is shared across calls:
 * lastFormat carries the chosen format from one protocol run to the next, and its optional
 * callbacks replace dialogs and message boxes when set.
 */
#include "ui/params/ParamCommands.h"

#include "core/app/CAppSettings.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/params/CParReader.h"
#include "core/params/CParWriter.h"
#include "core/params/DeviceFiles.h"
#include "core/params/ParamClass.h"
#include "ui/controls/CMessageBox.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/params/CDlgParProt.h"
#include "ui/params/CDlgParReaderProgress.h"
#include "ui/params/CDlgParWriter.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <ctime>

namespace qrn::ui {

namespace {

// Settings key under which the folder of the last saved protocol is stored and looked up again.
constexpr const char* kProtocolFolder = "ParProtDir";
// Minimum shell access level for the writer. It is checked in runParameterWriter and also handed
// to setCommand when the command is registered.
constexpr int kWriterLevel = 2;

// Loads a program text by its id and converts it to QString; the ids are used as they stand.
QString text(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

// File dialog filter for a format. ParameterFile breaks out of the switch to reach the shared CSV
// fallback, which also covers any value outside the enum.
QString filterOf(EParProtFormat format)
{
    switch (format) {
    case EParProtFormat::Html: return QStringLiteral("html-") + text(12) + QStringLiteral(" (*.html *.htm)");
    case EParProtFormat::Pdf: return QStringLiteral("pdf-") + text(12) + QStringLiteral(" (*.pdf)");
    case EParProtFormat::ParameterFile: break;
    }
    return QStringLiteral("csv-") + text(12) + QStringLiteral(" (*.csv)");
}

// Default extension matching filterOf, with the same fallthrough to ".csv".
QString extensionOf(EParProtFormat format)
{
    switch (format) {
    case EParProtFormat::Html: return QStringLiteral(".html");
    case EParProtFormat::Pdf: return QStringLiteral(".pdf");
    case EParProtFormat::ParameterFile: break;
    }
    return QStringLiteral(".csv");
}

// The chosen file's extension decides: "csv" the parameter file, "pdf" the PDF, else HTML.
EParProtFormat formatOfPath(const QString& path)
{
    // Example: "report.PDF" has the suffix "PDF", which matches case-insensitively and gives Pdf.
    // "report.htm" and a path with no suffix both end as Html.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return EParProtFormat::ParameterFile;
    if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return EParProtFormat::Pdf;
    return EParProtFormat::Html;
}

// Uses the test seam when it is set. Otherwise the dialog counts as confirmed only when it is
// accepted with a non-empty path.
bool runFileDialog(sParamServices& services, CDlgParProt& dialog)
{
    if (services.runFileDialog)
        return services.runFileDialog(dialog);
    return dialog.exec() == QDialog::Accepted && !dialog.path().isEmpty();
}

// Routes the message to services.inform when it is set; otherwise an information box with the
// program caption is shown.
void inform(sParamServices& services, QWidget* parent, const QString& message)
{
    if (services.inform) {
        services.inform(parent, message);
        return;
    }
    QMessageBox::information(parent, CMessageBox::caption(), message);
}

} // namespace

// Every cancel or failure along the way ends the command early. Only the last step shows a
// confirmation text or opens the PDF.
void runParameterProtocol(CShellContext& shell, sParamServices& services, QWidget* parent, DeviceHandle current,
                          int mask)
{
    // The format used last comes first, then the others in the order HTML, PDF, CSV.
    QStringList filters{filterOf(services.lastFormat)};
    // Example: with lastFormat Pdf the filters become PDF, HTML, CSV.
    for (EParProtFormat format : {EParProtFormat::Html, EParProtFormat::Pdf, EParProtFormat::ParameterFile})
        if (format != services.lastFormat)
            filters << filterOf(format);

    CDlgParProt dialog(shell.devices(), current, CDlgParProt::EMode::Save, parent);
    dialog.setWindowTitle(text(3625));
    dialog.setNameFilters(filters);
    // Without settings the start folder is the user data folder, and the chosen folder is not
    // remembered.
    const std::string folder = services.settings ? services.settings->FolderOfName(kProtocolFolder)
                                                 : shell.folders().userData.toStdString();
    dialog.setDirectory(QString::fromStdString(folder));
    dialog.setDefaultExtension(extensionOf(services.lastFormat));
    if (!runFileDialog(services, dialog))
        return;
    const QString path = dialog.path();
    // deviceOf may give no device for the chosen handle; the command then stops before anything is
    // stored.
    qrn::CDevice* device = deviceOf(dialog.device());
    if (!device)
        return;
    // The folder is stored before the format check, so a folder chosen for a format that cannot be
    // produced is still remembered.
    if (services.settings)
        services.settings->StoreFolderOfName(kProtocolFolder, qrn::FolderOfPath(path.toStdString()));
    // The format follows the chosen path's extension. lastFormat is updated even when the run
    // stops afterwards.
    const EParProtFormat format = formatOfPath(path);
    services.lastFormat = format;
    // HTML and PDF need renderProtocol. Without it only CSV can be produced, so the run stops
    // before any device read.
    if (format != EParProtFormat::ParameterFile && !services.renderProtocol) {
        CMessageBox::warning(parent, text(3640));
        return;
    }

    // Cancelled: nothing is written and nothing is shown.
    const std::unique_ptr<qrn::CParReader> readSet = CDlgParReaderProgress::readAll(*device, mask, parent);
    // A null read set ends the run with no message.
    if (!readSet)
        return;
    // A false result from renderProtocol ends the run without any further message from here.
    if (format == EParProtFormat::ParameterFile) {
        qrn::sParFileLayout layout;
        // Separator ';' and decimal '.' are the defaults when no settings exist.
        layout.separator = services.settings ? services.settings->SeparatorChar() : ';';
        layout.decimal = services.settings ? services.settings->DecimalChar() : '.';
        layout.matrixVersion = device->Identity().matrixVersionNumber;
        // The current time is written as the creation time stamp.
        layout.created = std::time(nullptr);
        // An empty error string means the file was written. A non-empty one is shown and ends the
        // run.
        if (const std::string error = qrn::WriteParameterFile(*readSet, path.toStdString(), layout, false);
            !error.empty()) {
            CMessageBox::warning(parent, QString::fromStdString(error));
            return;
        }
    } else if (!services.renderProtocol(parent, *device, *readSet, format, path.toStdString())) {
        return;
    }
    // A finished PDF is opened with its registered program instead of a confirmation box. HTML and
    // CSV end with a text that names the path.
    if (format == EParProtFormat::Pdf) {
        if (services.openDocument)
            services.openDocument(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    inform(services, parent, QString::fromStdString(qrn::FillText(qrn::LoadText(3626), {path.toStdString()})));
}

void runParameterWriter(CShellContext& shell, sParamServices& services, QWidget* parent, DeviceHandle current)
{
    // The level is checked again at run time before any dialog opens.
    if (shell.accessLevel() < kWriterLevel) {
        CMessageBox::warning(parent, QString::fromStdString(qrn::FillText(qrn::LoadText(2315), {qrn::LoadText(834)})));
        return;
    }
    // In Open mode the dialog offers CSV and CFG files and always starts in the user data folder.
    CDlgParProt dialog(shell.devices(), current, CDlgParProt::EMode::Open, parent);
    dialog.setWindowTitle(text(3627));
    dialog.setNameFilters({QStringLiteral("csv-") + text(12) + QStringLiteral(" (*.csv)"),
                           text(62) + QLatin1Char('-') + text(3628) + QStringLiteral(" (*.cfg)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setDirectory(shell.folders().userData);
    if (!runFileDialog(services, dialog))
        return;
    qrn::CDevice* device = deviceOf(dialog.device());
    if (!device)
        return;
    const std::string path = dialog.path().toStdString();
    const qrn::CValueModel& model = device->Model();
    // Writing is refused unless the device's calibration switch is open. The file is not read
    // before this check passes.
    if (!qrn::CalibrationSwitchOpen(model, *device)) {
        CMessageBox::warning(parent, text(3629));
        return;
    }

    qrn::sParSet set;
    // The read is bound to the device's matrix, its matrix device, its coding and the model's
    // current time.
    const qrn::sParContext context{&model.Matrix(), device->MatrixDevice(), model.CodingFor(*device), model.now()};
    const qrn::sParReadResult read = qrn::ReadParameterFile(context, path, set, false);
    // The reader's message is shown whether the read succeeded or not.
    if (!read.message.empty())
        CMessageBox::warning(parent, QString::fromStdString(read.message));
    // A failed read stops here only when it left no log. With log lines the user is asked below,
    // even after a failure.
    if (!read.ok && read.log.empty())
        return;
    if (!read.log.empty()) {
        std::string error;
        // The returned text is shown in the question. An empty result means writing it failed, and
        // the reason is left in error.
        const std::string errors = qrn::WriteProtErrors(path, read.log, error);
        if (errors.empty()) {
            CMessageBox::warning(parent, QString::fromStdString(error));
            return;
        }
        // Declining to go on despite the rejected lines ends the command.
        if (!CMessageBox::question(parent, QString::fromStdString(qrn::FillText(qrn::LoadText(3630), {path, errors}))))
            return;
    }

    sParWriterSetup setup;
    setup.device = device;
    setup.parameterFile = path;
    // Only the entries returned by WritableEntries reach the writer; setup.skipped is passed to it
    // by reference.
    setup.set = qrn::WritableEntries(model.Matrix(), device->MatrixDevice(), set, setup.skipped);
    setup.readerLog = read.log;
    setup.lists = services.lists;
    // The writer asks for the level through this lambda, so it sees the level at each call.
    setup.accessLevel = [&shell] { return shell.accessLevel(); };
    setup.history = services.history;
    CDlgParWriter writer(std::move(setup), parent);
    // Runs the writer dialog modally, or through the test seam when it is set.
    if (services.runWriter)
        services.runWriter(writer);
    else
        writer.exec();
}

// The lambdas capture shell and services by reference, so both must outlive the command table. The
// two protocol commands differ only in their mask. The writer command also carries kWriterLevel as
// its required level.
void registerParamCommands(CShellContext& shell, sParamServices& services)
{
    CCommandTable& commands = shell.commands();
    commands.setCommand(cmd::kParameterReport, [&shell, &services](CMainFrame& frame) {
        runParameterProtocol(shell, services, &frame, frame.currentDevice(), qrn::kParMaskParameters);
    });
    commands.setCommand(cmd::kParameterReportVersions, [&shell, &services](CMainFrame& frame) {
        runParameterProtocol(shell, services, &frame, frame.currentDevice(), qrn::kParMaskWithVersions);
    });
    commands.setCommand(
        cmd::kParameterWriter,
        [&shell, &services](CMainFrame& frame) { runParameterWriter(shell, services, &frame, frame.currentDevice()); },
        kWriterLevel);
}

} // namespace qrn::ui
