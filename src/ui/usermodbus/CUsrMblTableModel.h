#pragma once

#include <QAbstractTableModel>
#include <functional>

namespace qrn {
class CUsrMblList;
}

namespace qrn::ui {

// The rows of a user Modbus list as a table: register, macro and type are edited in place, the
// name column follows the matrix. A cell the check marks gets a red background and its message
// as tool tip (and under kMessageRole).
class CUsrMblTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMessageRole = Qt::UserRole + 1;

    explicit CUsrMblTableModel(qrn::CUsrMblList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    // Any change of the rows as a whole (add, delete, move, sort, Def, Enum, load): the view is
    // reset, since the check may change marks anywhere.
    void change(const std::function<void(qrn::CUsrMblList&)>& edit);
    const qrn::CUsrMblList& list() const { return m_list; }

signals:
    // After every change of the list.
    void listChanged();

private:
    bool isCell(const QModelIndex& index) const;

    qrn::CUsrMblList& m_list;
};

} // namespace qrn::ui
