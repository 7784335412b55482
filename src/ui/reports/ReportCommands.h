#pragma once

#include "core/reports/LayoutLists.h"
#include "ui/params/ParamCommands.h"
#include "ui/shell/ShellTypes.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QWidget;

namespace qrn {
class CAppSettings;
class CVariableMatrix;
class CDevice;
class CParReader;
struct CAskField;
} // namespace qrn

namespace qrn::ui {

class CDlgEditProt;
class CDlgParProt;
class CReportWnd;
class CShellContext;
class CUsrPdfDlg;

// What the report commands need from the rest of the program; the seams are for tests and show
// the dialogs to the user when unset.
struct sReportServices {
    qrn::CAppSettings* settings = nullptr;          // "RprRpr", "RprPdf" folders
    const qrn::CVariableMatrix* matrix = nullptr;   // the layout editor's variable tree
    std::function<std::string()> sitePicture;       // the site's picture for reports
    std::function<bool(CDlgParProt& dialog)> runSaveDialog;
    std::function<QString(QWidget* parent)> chooseLayout; // ".rpr-File auswählen"; empty: cancelled
    std::function<bool(CUsrPdfDlg& dialog)> runAskDialog; // true for OK
    std::function<void(CReportWnd& window)> showErrors;
    std::function<bool(const QString& path)> retryLockedPdf; // "Wiederholen" on a locked PDF
    std::function<void(CDlgEditProt& editor)> runEditor;
    std::function<void(const QString& path)> openDocument;
    std::function<void(QWidget* parent, const QString& text)> inform;
};

// The three layout lists, read afresh when their folder changes: each folder is watched, and a
// change (a layout added, removed or renamed) drops the list so the next menu opening reads it.
class CReportLayouts : public QObject {
    Q_OBJECT
public:
    explicit CReportLayouts(CShellContext& shell, QObject* parent = nullptr);
    ~CReportLayouts() override;

    const std::vector<qrn::sRpr>& list(int list);
    QString folder(int list) const;
    int rescans() const { return m_rescans; }

private:
    void watch();

    CShellContext& m_shell;
    std::unique_ptr<qrn::CLayoutLists> m_lists;
    QFileSystemWatcher* m_watcher;
    int m_rescans = 0;
};

// The program's logo beside the program file, and the one a protocol uses.
std::string ProgramLogoPath(const CShellContext& shell);

// Renders the HTML or PDF protocol of a read set; boxes on failure. The renderer of the
// parameter protocol commands.
bool renderProtocol(CShellContext& shell, sReportServices& services, QWidget* parent, qrn::CDevice& device,
                    qrn::CParReader& readSet, EParProtFormat format, const std::string& path);

// Whether the PDF can be written, asking to retry while another program holds it.
bool checkPdfWritable(sReportServices& services, QWidget* parent, const QString& path);

// A report from a layout for the device: ask fields, read-out, PDF, error window, then the PDF
// opened (or the "erzeugt" box).
bool renderLayout(CShellContext& shell, sReportServices& services, QWidget* parent, DeviceHandle device,
                  const QString& layoutPath, const QString& pdfPath, bool openAfterwards);

// ".rpr-File auswählen" (no layout) and the entries of the layout lists.
void runLayoutCommand(CShellContext& shell, sReportServices& services, QWidget* parent, DeviceHandle current,
                      const QString& layoutPath);

// The layout lists of the menu, the layout chooser and the layout editor (from level 3).
void registerReportCommands(CShellContext& shell, sReportServices& services, CReportLayouts& layouts);

} // namespace qrn::ui
