/*
 * Keeps the edit dialog's entries in one vector, one table row per entry, with both columns' texts
 * supplied by the deviceText and variableText callbacks. add appends with row-insert signals. Each
 * move first normalises its rows through sorted, builds a complete new order and commits it
 * through reorder, which resets the model and returns where the moved rows now stand. remove
 * deletes row by row, and every change that takes effect sets m_changed, which nothing here
 * clears.
 */
#include "ui/lists/CListEditorModel.h"

#include "core/base/Texts.h"

#include <algorithm>
#include <set>

namespace qrn::ui {

CListEditorModel::CListEditorModel(std::vector<qrn::CListEntry> entries, QObject* parent)
    : QAbstractTableModel(parent), m_entries(std::move(entries))
{
}

int CListEditorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int CListEditorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CListEditorModel::data(const QModelIndex& index, int role) const
{
    // rowCount() is called with an invalid parent, so the check is against the entry count; any
    // role but display gives an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount || role != Qt::DisplayRole)
        return {};
    const qrn::CListEntry& entry = m_entries[static_cast<std::size_t>(index.row())];
    // An unset callback gives an empty cell instead of a call on an empty std::function.
    if (index.column() == kColDevice)
        return deviceText ? deviceText(entry) : QString();
    return variableText ? variableText(entry) : QString();
}

QVariant CListEditorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return QString::fromStdString(qrn::LoadText(section == kColDevice ? 756 : 3321));
}

Qt::ItemFlags CListEditorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool CListEditorModel::add(const qrn::CListEntry& entry)
{
    // Duplicates are found with CListEntry's operator== in one linear scan.
    if (std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end())
        return false;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_entries.push_back(entry);
    endInsertRows();
    m_changed = true;
    return true;
}

// Drops rows outside [0, count) and duplicates, and returns the rest ascending: rows {3, 1, 3, -1,
// 9} with count 5 give {1, 3}. The moves rely on this order.
std::vector<int> CListEditorModel::sorted(std::vector<int> rows, int count)
{
    std::set<int> unique;
    for (int row : rows)
        if (row >= 0 && row < count)
            unique.insert(row);
    return {unique.begin(), unique.end()};
}

std::vector<int> CListEditorModel::reorder(std::vector<qrn::CListEntry> order, const std::vector<int>& movedTo)
{
    // An unchanged order neither resets the views nor marks the model changed, and reports that
    // nothing moved.
    if (order == m_entries)
        return {};
    beginResetModel();
    m_entries = std::move(order);
    endResetModel();
    m_changed = true;
    return movedTo;
}

std::vector<int> CListEditorModel::moveBefore(std::vector<int> rows, int target)
{
    rows = sorted(std::move(rows), rowCount());
    if (rows.empty())
        return {};
    target = std::clamp(target, 0, rowCount());
    std::vector<qrn::CListEntry> moved, rest;
    // insertAt counts the unselected rows in front of target, which is where target stands once
    // the selected rows are taken out. With five rows, rows {1, 3} and target 4, rows 0 and 2
    // count, so insertAt is 2: rest [0, 2, 4] becomes [0, 2, 1, 3, 4] and the result is {2, 3}.
    int insertAt = 0;
    for (int i = 0; i < rowCount(); ++i) {
        const bool selected = std::binary_search(rows.begin(), rows.end(), i);
        if (i < target && !selected)
            ++insertAt;
        (selected ? moved : rest).push_back(m_entries[static_cast<std::size_t>(i)]);
    }
    rest.insert(rest.begin() + insertAt, moved.begin(), moved.end());
    std::vector<int> at;
    for (std::size_t k = 0; k < moved.size(); ++k)
        at.push_back(insertAt + static_cast<int>(k));
    return reorder(std::move(rest), at);
}

std::vector<int> CListEditorModel::moveToTop(std::vector<int> rows)
{
    rows = sorted(std::move(rows), rowCount());
    // When the first selected row is already at the top nothing moves, even if other selected rows
    // could.
    if (rows.empty() || rows.front() == 0)
        return {};
    return moveBefore(rows, 0);
}

std::vector<int> CListEditorModel::moveToBottom(std::vector<int> rows)
{
    rows = sorted(std::move(rows), rowCount());
    if (rows.empty() || rows.back() == rowCount() - 1)
        return {};
    return moveBefore(rows, rowCount());
}

std::vector<int> CListEditorModel::moveUp(std::vector<int> rows)
{
    rows = sorted(std::move(rows), rowCount());
    // A selected row at the top already: nothing moves.
    if (rows.empty() || rows.front() == 0)
        return {};
    std::vector<qrn::CListEntry> order = m_entries;
    std::vector<int> at;
    // Ascending order lets a run of adjacent rows climb together: rows {2, 3} of [a, b, c, d] give
    // [a, c, b, d], then [a, c, d, b], returning {1, 2}.
    for (int row : rows) {
        std::swap(order[static_cast<std::size_t>(row)], order[static_cast<std::size_t>(row - 1)]);
        at.push_back(row - 1);
    }
    return reorder(std::move(order), at);
}

std::vector<int> CListEditorModel::moveDown(std::vector<int> rows)
{
    rows = sorted(std::move(rows), rowCount());
    if (rows.empty() || rows.back() == rowCount() - 1)
        return {};
    std::vector<qrn::CListEntry> order = m_entries;
    std::vector<int> at;
    // Descending order moves a run of adjacent rows down together; inserting at the front keeps
    // the returned rows ascending.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        std::swap(order[static_cast<std::size_t>(*it)], order[static_cast<std::size_t>(*it + 1)]);
        at.insert(at.begin(), *it + 1);
    }
    return reorder(std::move(order), at);
}

void CListEditorModel::remove(std::vector<int> rows)
{
    rows = sorted(std::move(rows), rowCount());
    // Works from the last row up, so each erase leaves the indices still to be removed valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        beginRemoveRows({}, *it, *it);
        m_entries.erase(m_entries.begin() + *it);
        endRemoveRows();
        m_changed = true;
    }
}

} // namespace qrn::ui
