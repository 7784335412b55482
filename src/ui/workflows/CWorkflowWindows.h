#pragma once

#include "ui/shell/CCommandTable.h"
#include "ui/workflows/CDlgWorkflow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <libxml/tree.h>

namespace qrn::ui {

class CShellContext;

// The program's open workflow windows and the workflow menu: the list of workflow files for the
// menu "Tools" > "Workflows", a new window per start, the window configuration's "dlgworkflow"
// elements. Windows follow the access level and the language of the shell.
class CWorkflowWindows : public QObject {
    Q_OBJECT
public:
    CWorkflowWindows(CShellContext& shell, sWorkflowServices services, QObject* parent = nullptr);
    ~CWorkflowWindows() override;

    // The workflow files for the current language: title and path.
    QList<sMenuListEntry> list() const;
    // Opens and shows a new window running the file for the device.
    CDlgWorkflow* start(const QString& path, qrn::CDevice& device);
    QList<CDlgWorkflow*> windows() const;
    void closeAll();

    // "dlgworkflow": attributes "workflow" (title), "device", "left", "top", "right", "bottom"
    // (the window's rectangle) and "show" (3 maximised, 1 normal).
    static void save(const CDlgWorkflow& window, xmlNodePtr element);
    // Opens the first workflow of that title for the named device of the site; null when either
    // is gone.
    CDlgWorkflow* restore(xmlNodePtr element);

private:
    CShellContext& m_shell;
    sWorkflowServices m_services;
    QList<QPointer<CDlgWorkflow>> m_windows;
};

// Puts the workflow list and its command into the shell's command table (a new window for the
// main window's current device).
void registerWorkflows(CShellContext& shell, CWorkflowWindows& windows);

} // namespace qrn::ui
