/*
 * A flat table model over a sLogTable. Header and cell strings serve as display and tooltip text,
 * and the vertical header numbers rows from 1. Every change replaces the data inside a model
 * reset, so views re-read everything.
 */
#include "ui/logs/CLogTableModel.h"

namespace qrn::ui {

int CLogTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_table.rows.size());
}

int CLogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_table.header.size());
}

QString CLogTableModel::cell(int row, int column) const
{
    // Negative indices, rows past the end and columns past a short row all give an empty string.
    if (row < 0 || column < 0 || row >= rowCount())
        return {};
    const auto& cells = m_table.rows[static_cast<std::size_t>(row)];
    return column < static_cast<int>(cells.size()) ? QString::fromStdString(cells[static_cast<std::size_t>(column)])
                                                   : QString();
}

QVariant CLogTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(index.row(), index.column());
    return {};
}

QVariant CLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        return QString::fromStdString(m_table.header[static_cast<std::size_t>(section)]);
    }
    // The vertical header shows row 0 as 1.
    return section + 1;
}

void CLogTableModel::setTable(qrn::sLogTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

void CLogTableModel::setHeader(std::vector<std::string> header)
{
    beginResetModel();
    // Rows and row times are dropped as well, leaving only the column titles.
    m_table = {};
    m_table.header = std::move(header);
    endResetModel();
}

void CLogTableModel::clear()
{
    beginResetModel();
    // The header is kept, so the columns stay in place.
    m_table.rows.clear();
    m_table.rowTimes.clear();
    endResetModel();
}

} // namespace qrn::ui
