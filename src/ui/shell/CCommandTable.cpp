/*
 * Keeps menu command handlers by id together with their minimum access level, plus the providers
 * and handlers of the report layout and workflow lists. Running an unknown id or an unset list
 * command does nothing, and run() reports whether a handler ran.
 */
#include "ui/shell/CCommandTable.h"

namespace qrn::ui {

void CCommandTable::setCommand(int id, Command command, int minLevel)
{
    // An empty command removes the id, so has() turns false and the menu entry stays hidden.
    if (!command) {
        m_commands.erase(id);
        return;
    }
    m_commands[id] = {std::move(command), minLevel};
}

int CCommandTable::minLevel(int id) const
{
    const auto it = m_commands.find(id);
    // Unknown ids give level 0.
    return it == m_commands.end() ? 0 : it->second.minLevel;
}

bool CCommandTable::run(int id, CMainFrame& frame) const
{
    const auto it = m_commands.find(id);
    if (it == m_commands.end())
        return false;
    it->second.command(frame);
    return true;
}

void CCommandTable::setReportLayouts(ListProvider userLayouts, ListProvider predefinedLayouts, ListCommand report)
{
    m_userLayouts = std::move(userLayouts);
    m_predefinedLayouts = std::move(predefinedLayouts);
    m_report = std::move(report);
}

void CCommandTable::setWorkflows(ListProvider workflows, ListCommand run)
{
    m_workflows = std::move(workflows);
    m_runWorkflow = std::move(run);
}

void CCommandTable::runReport(CMainFrame& frame, const sMenuListEntry& layout) const
{
    if (m_report)
        m_report(frame, layout);
}

void CCommandTable::runWorkflow(CMainFrame& frame, const sMenuListEntry& workflow) const
{
    if (m_runWorkflow)
        m_runWorkflow(frame, workflow);
}

} // namespace qrn::ui
