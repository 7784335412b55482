/*
 * Holds the error list as a flat table model with two columns, device and message. data derives
 * each cell's text, colours and icon from the row and its kind. setRows merges a new row set into
 * the stored one and sends the matching remove, change and insert notifications. retranslate makes
 * views reload the headers, whose texts come from the catalogue.
 */
#include "ui/errors/CErrorListModel.h"

#include "core/base/Texts.h"

#include <QApplication>
#include <QBrush>
#include <QIcon>
#include <QStyle>

namespace qrn::ui {

namespace {

// A valid index of this flat table (views and testers also ask with invalid ones).
bool isRowIndex(const QModelIndex& index, int rows, int columns)
{
    return index.isValid() && !index.parent().isValid() && index.row() >= 0 && index.row() < rows
           && index.column() >= 0 && index.column() < columns;
}

} // namespace

int CErrorListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent always gives 0, because no row of a flat table has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CErrorListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QColor CErrorListModel::textColour(sErrorRow::Kind kind)
{
    switch (kind) {
    // Communication errors are pure red. Ordinary errors use the same RGB as the menu bar colour.
    case sErrorRow::Kind::CommunicationError: return QColor(255, 0, 0);
    case sErrorRow::Kind::Error: return QColor(0x33, 0x3F, 0x48);
    case sErrorRow::Kind::NoErrors: break;
    }
    // NoErrors rows fall through to black.
    return QColor(Qt::black);
}

QVariant CErrorListModel::data(const QModelIndex& index, int role) const
{
    if (!isRowIndex(index, rowCount(), columnCount()))
        return {};
    const sErrorRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == kColDevice ? row.device : row.text;
    case Qt::ForegroundRole:
        // Only the message column is coloured by kind. The device column is always black.
        return index.column() == kColMessage ? QBrush(textColour(row.kind)) : QBrush(Qt::black);
    case Qt::BackgroundRole:
        return QBrush(Qt::white);
    case Qt::DecorationRole:
        // qApp is null when there is no QApplication, and the icon is taken from the application's
        // style, so none is returned then.
        if (index.column() != kColMessage || row.kind == sErrorRow::Kind::NoErrors || !qApp)
            return {};
        return QApplication::style()->standardIcon(row.kind == sErrorRow::Kind::CommunicationError
                                                       ? QStyle::SP_MessageBoxCritical
                                                       : QStyle::SP_MessageBoxWarning);
    }
    return {};
}

QVariant CErrorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(LoadText(section == kColDevice ? 756 : 2305));
}

void CErrorListModel::setRows(std::vector<sErrorRow> rows)
{
    const int oldCount = rowCount();
    const int newCount = static_cast<int>(rows.size());
    // The surplus rows are removed first, so the comparison below only covers rows that both sets
    // have.
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_rows.resize(static_cast<std::size_t>(newCount));
        endRemoveRows();
    }
    int firstChanged = -1, lastChanged = -1;
    // Rows are compared with sErrorRow's defaulted ==. A single dataChanged covers the first
    // through the last differing row across both columns. For example, differences at rows 2 and 5
    // report rows 2 to 5, including unchanged rows 3 and 4.
    for (int i = 0; i < std::min(oldCount, newCount); ++i) {
        if (m_rows[static_cast<std::size_t>(i)] != rows[static_cast<std::size_t>(i)]) {
            m_rows[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(i)];
            if (firstChanged < 0)
                firstChanged = i;
            lastChanged = i;
        }
    }
    if (firstChanged >= 0)
        emit dataChanged(index(firstChanged, 0), index(lastChanged, kColumnCount - 1));
    if (newCount > oldCount) {
        // Appended rows are moved out of the argument, which was taken by value.
        beginInsertRows({}, oldCount, newCount - 1);
        for (int i = oldCount; i < newCount; ++i)
            m_rows.push_back(std::move(rows[static_cast<std::size_t>(i)]));
        endInsertRows();
    }
}

void CErrorListModel::retranslate()
{
    // Only the headers are reloaded. Row texts change only through setRows.
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

} // namespace qrn::ui
