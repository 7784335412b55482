/*
 * A flat table model that reads directly from a CUsrMblList it holds by reference. Each cell shows
 * one field of a row, and the list's cell messages colour marked cells red and also serve as tool
 * tips and as the kMessageRole text. setData writes one cell and refreshes the whole table, while
 * change wraps any edit of the list in a model reset. Both emit listChanged for the dialog.
 */
#include "ui/usermodbus/CUsrMblTableModel.h"

#include "core/base/Texts.h"
#include "core/usermodbus/CUsrMblList.h"

#include <QBrush>
#include <QColor>

namespace qrn::ui {

namespace {

constexpr int kTextRegister = 3870;
constexpr int kTextMacro = 2317;
constexpr int kTextType = 2319;

const std::string& cellText(const qrn::sUsrMblRow& row, int column)
{
    switch (column) {
    case qrn::kUsrMblRegister: return row.registerText;
    case qrn::kUsrMblMacro: return row.macro;
    case qrn::kUsrMblType: return row.typeText;
    // The name column, and any other column index, falls through to the row's name.
    default: return row.name;
    }
}

} // namespace

bool CUsrMblTableModel::isCell(const QModelIndex& index) const
{
    // Rejects indexes of other models, child indexes and any row or column past the current size.
    return index.isValid() && index.model() == this && !index.parent().isValid() && index.row() < rowCount() &&
           index.column() < columnCount();
}

CUsrMblTableModel::CUsrMblTableModel(qrn::CUsrMblList& list, QObject* parent) : QAbstractTableModel(parent), m_list(list) {}

int CUsrMblTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent gets 0 rows, which keeps the model flat.
    return parent.isValid() ? 0 : static_cast<int>(m_list.size());
}

int CUsrMblTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : qrn::kUsrMblColumnCount;
}

QVariant CUsrMblTableModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(cellText(m_list.rows()[row], index.column()));
    case Qt::BackgroundRole:
        // Any cell that has a non-empty message gets the red background.
        if (!m_list.cellMessage(row, index.column()).empty())
            return QBrush(QColor(255, 170, 170));
        return {};
    case Qt::ToolTipRole:
    case kMessageRole: {
        const std::string message = m_list.cellMessage(row, index.column());
        return message.empty() ? QVariant() : QVariant(QString::fromStdString(message));
    }
    default:
        return {};
    }
}

QVariant CUsrMblTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case qrn::kUsrMblRegister: return QString::fromStdString(LoadText(kTextRegister));
    case qrn::kUsrMblMacro: return QString::fromStdString(LoadText(kTextMacro));
    case qrn::kUsrMblType: return QString::fromStdString(LoadText(kTextType));
    // Columns other than register, macro and type, including the name column, get an empty header.
    default: return QString();
    }
}

Qt::ItemFlags CUsrMblTableModel::flags(const QModelIndex& index) const
{
    if (!isCell(index))
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // The name column is read-only; setData refuses it as well.
    if (index.column() != qrn::kUsrMblName)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CUsrMblTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isCell(index) ||
        index.column() == qrn::kUsrMblName)
        return false;
    m_list.setCell(static_cast<std::size_t>(index.row()), index.column(), value.toString().toStdString());
    // The check may change marks and names in every row.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, qrn::kUsrMblColumnCount - 1));
    emit listChanged();
    return true;
}

void CUsrMblTableModel::change(const std::function<void(qrn::CUsrMblList&)>& edit)
{
    // A reset is used because an edit may add, remove or reorder any rows; views lose their
    // selection and any open editors.
    beginResetModel();
    edit(m_list);
    endResetModel();
    emit listChanged();
}

} // namespace qrn::ui
