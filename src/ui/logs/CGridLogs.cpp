/*
 * A read-only, row-selecting table view over its own CLogTableModel. Widths come from
 * logColumnWidths for the log type and viewport width. They are reapplied on resize, type change
 * and model reset until the user resizes a column. Rows are hidden by the column filters only in
 * the history log.
 */
#include "ui/logs/CGridLogs.h"

#include "ui/logs/LogTypes.h"

#include <QHeaderView>

namespace qrn::ui {

CGridLogs::CGridLogs(QWidget* parent) : QTableView(parent)
{
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(28);
    horizontalHeader()->setHighlightSections(false);
    // Resizes done by fitColumns happen while m_fitting is set, so only a user's drag sets
    // m_userSized. After that, fitColumns stops applying widths.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_userSized = true;
    });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        fitColumns();
        applyFilters();
    });
}

void CGridLogs::setLogType(int type)
{
    m_type = type;
    fitColumns();
    applyFilters();
}

void CGridLogs::fitColumns()
{
    if (m_userSized)
        return;
    m_fitting = true;
    const std::vector<int> widths = logColumnWidths(m_type, viewport()->width());
    // Only the columns present in both the model and the width list are sized; any others keep
    // their width.
    for (int c = 0; c < m_model.columnCount() && c < static_cast<int>(widths.size()); ++c)
        setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    m_fitting = false;
}

void CGridLogs::setFilters(const std::array<QString, 3>& filters)
{
    m_filters = filters;
    applyFilters();
}

void CGridLogs::applyFilters()
{
    // For every other log type, all rows are shown, even when filter texts are set.
    const bool filtering = m_type == kLogHistory;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        bool shown = true;
        // The check stops at the first filter whose column lacks the text. With filters {"",
        // "abc", ""}, only column 2 is tested.
        for (int f = 0; filtering && f < 3 && shown; ++f)
            shown = m_filters[static_cast<std::size_t>(f)].isEmpty()
                    || m_model.cell(row, f + 1).contains(m_filters[static_cast<std::size_t>(f)], Qt::CaseInsensitive);
        setRowHidden(row, !shown);
    }
}

int CGridLogs::shownRowCount() const
{
    int shown = 0;
    for (int row = 0; row < m_model.rowCount(); ++row)
        shown += isRowHidden(row) ? 0 : 1;
    return shown;
}

void CGridLogs::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

} // namespace qrn::ui
