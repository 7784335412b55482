/*
 * Fills every unset hook of sRawDataServices with a default and registers the raw-data screen's
 * factory with the shell. The file-dialog defaults start in the folder remembered in the
 * application settings under the dialog's name, and they store the chosen path again. Printing
 * goes through a print dialog and then printChartDocument. Hooks that are already set, such as
 * test replacements, are left untouched.
 */
#include "ui/rawdata/RawDataScreens.h"

#include "core/app/CAppSettings.h"
#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"
#include "ui/rawdata/CDlgRawAttribs.h"
#include "ui/rawdata/CDlgRawDataRecord.h"
#include "ui/rawdata/ChartPrint.h"
#include "ui/rawdata/CScreenRawData.h"
#include "ui/rawdata/CWidgetPERawData.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace qrn::ui {

namespace {

QString startFolder(qrn::CAppSettings* settings, const QString& dialogName)
{
    // Without settings there is no remembered folder, and the dialog starts in its default place.
    if (!settings)
        return {};
    const std::optional<std::string> folder = settings->InitialDialogFolder(dialogName.toStdString());
    return folder ? QString::fromStdString(*folder) : QString();
}

void remember(qrn::CAppSettings* settings, const QString& dialogName, const QString& path)
{
    // A cancelled dialog returns an empty path, which is not remembered.
    if (settings && !path.isEmpty())
        settings->RememberDialogFolder(dialogName.toStdString(), path.toStdString());
}

bool printChart(QWidget* parent, CWidgetPERawData& chart, const QString& title)
{
    // HighResolution uses the printer's native resolution, the pixel grid that printChartDocument
    // lays out in.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A device that cannot be started gives a warning; a cancelled dialog returns false without
    // one.
    if (!printChartDocument(printer, chart, title)) {
        CMessageBox::warning(parent, QString::fromStdString(LoadText(748)));
        return false;
    }
    return true;
}

} // namespace

void completeRawDataServices(sRawDataServices& services)
{
    qrn::CAppSettings* settings = services.settings;
    if (!services.channels)
        services.channels = std::make_shared<qrn::CRawPathChannels>();
    if (!services.saveFileName)
        services.saveFileName = [settings](QWidget* parent, const QString& title, const QString& filter,
                                           const QString& dialogName, const QString& proposed) {
            QString start = startFolder(settings, dialogName);
            if (!proposed.isEmpty())
                start = start.isEmpty() ? proposed : QDir(start).filePath(proposed);
            const QString path = QFileDialog::getSaveFileName(parent, title, start, filter);
            remember(settings, dialogName, path);
            return path;
        };
    if (!services.openFileName)
        services.openFileName = [settings](QWidget* parent, const QString& title, const QString& filter,
                                           const QString& dialogName) {
            const QString path = QFileDialog::getOpenFileName(parent, title, startFolder(settings, dialogName), filter);
            remember(settings, dialogName, path);
            return path;
        };
    if (!services.openFile)
        services.openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    if (!services.askAutosave)
        services.askAutosave = &CDlgRawDataRecord::ask;
    if (!services.askAttribs)
        services.askAttribs = &CDlgRawAttribs::ask;
    if (!services.print)
        services.print = &printChart;
}

void registerRawDataScreens(CShellContext& shell, sRawDataServices& services)
{
    completeRawDataServices(services);
    // shell and services are captured by reference, so both must outlive every call of the
    // factory.
    shell.setScreenFactory(kScreenRawData, [&shell, &services](CMainFrame& frame, QWidget* parent) -> CScreen* {
        return new CScreenRawData(shell, services, frame.currentDevice(), parent);
    });
}

} // namespace qrn::ui
