/*
 * Chooses a default CSV path and interval, lets a dialog confirm them and starts the grid's
 * recording in a code page that depends on the interface language. An empty result means nothing
 * was done or recording started, and any other text is the grid's problem report.
 */
#include "ui/values/GridRecording.h"

#include "core/app/CAppSettings.h"
#include "core/plots/CCsvRecorder.h"
#include "ui/shell/CShellContext.h"
#include "ui/values/CDlgAufzeichnen.h"
#include "ui/values/CGridValues.h"

#include <QDir>
#include <QFileInfo>

#include <ctime>

namespace qrn::ui {

QString StartGridRecording(CGridValues& grid, CShellContext& shell, QWidget* parent, const RecordingDialog& runDialog)
{
    if (grid.model().rows().empty() || grid.recording())
        return {};
    qrn::CAppSettings* settings = shell.settings();
    const std::string userData = shell.folders().userData.toStdString();
    // The folder is the one stored under "RecordCsv", then the user data folder, then the home
    // folder.
    std::string folder = settings ? settings->FolderOfName("RecordCsv") : userData;
    if (folder.empty())
        folder = userData.empty() ? QDir::homePath().toStdString() : userData;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The existence check lets the default name avoid files already present in the folder.
    QString path = QString::fromStdString(qrn::DefaultRecordingFileName(
        folder, grid.title().toStdString(), local, [](const std::string& p) { return QFileInfo::exists(QString::fromStdString(p)); }));
    int interval = grid.lastInterval();
    // runDialog replaces the modal dialog, so it can run without user input. Both ways can change
    // the path and interval.
    const bool ok = runDialog ? runDialog(path, interval) : [&] {
        CDlgAufzeichnen dialog(path, interval, QString::fromStdString(userData), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        path = dialog.path();
        interval = dialog.interval();
        return true;
    }();
    if (!ok)
        return {};
    if (settings)
        settings->StoreFolderOfName("RecordCsv", QFileInfo(path).absolutePath().toStdString());
    // The file's characters are those of the user interface language's code page.
    const std::string codePage = shell.language() == 2 ? "CP1251" : "CP1252";
    return grid.startRecording(path, interval, codePage);
}

} // namespace qrn::ui
