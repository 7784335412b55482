#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>

namespace qrn::ui {

class CMainFrame;

// One entry of a menu list (report layouts, workflows): the text shown and what it stands for.
struct sMenuListEntry {
    QString text;
    QString data;
    bool operator==(const sMenuListEntry&) const = default;
};

// The menu commands that exist in this build. A menu entry whose command has no handler stays
// hidden, so parts of the program appear in the menu as they are built.
class CCommandTable {
public:
    using Command = std::function<void(CMainFrame&)>;
    using ListProvider = std::function<QList<sMenuListEntry>()>;
    using ListCommand = std::function<void(CMainFrame&, const sMenuListEntry&)>;

    // minLevel: the access level from which the entry is enabled.
    void setCommand(int id, Command command, int minLevel = 0);
    bool has(int id) const { return m_commands.count(id) != 0; }
    int minLevel(int id) const;
    bool run(int id, CMainFrame& frame) const;

    // Report layout lists (the user's and the predefined ones) and the command that renders a
    // report with a chosen layout; the workflow list and the command that runs one.
    void setReportLayouts(ListProvider userLayouts, ListProvider predefinedLayouts, ListCommand report);
    void setWorkflows(ListProvider workflows, ListCommand run);
    // The test certificate layouts, rendered by the same report command.
    void setTestCertificateLayouts(ListProvider layouts) { m_testCertificates = std::move(layouts); }

    bool hasReports() const { return static_cast<bool>(m_report); }
    bool hasWorkflows() const { return static_cast<bool>(m_runWorkflow); }
    QList<sMenuListEntry> userLayouts() const { return m_userLayouts ? m_userLayouts() : QList<sMenuListEntry>{}; }
    QList<sMenuListEntry> predefinedLayouts() const
    {
        return m_predefinedLayouts ? m_predefinedLayouts() : QList<sMenuListEntry>{};
    }
    QList<sMenuListEntry> testCertificateLayouts() const
    {
        return m_testCertificates ? m_testCertificates() : QList<sMenuListEntry>{};
    }
    QList<sMenuListEntry> workflows() const { return m_workflows ? m_workflows() : QList<sMenuListEntry>{}; }
    void runReport(CMainFrame& frame, const sMenuListEntry& layout) const;
    void runWorkflow(CMainFrame& frame, const sMenuListEntry& workflow) const;

private:
    struct Entry {
        Command command;
        int minLevel = 0;
    };
    std::map<int, Entry> m_commands;
    ListProvider m_userLayouts;
    ListProvider m_predefinedLayouts;
    ListCommand m_report;
    ListProvider m_testCertificates;
    ListProvider m_workflows;
    ListCommand m_runWorkflow;
};

} // namespace qrn::ui
