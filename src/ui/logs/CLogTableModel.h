#pragma once

#include "core/errors/LogExport.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace qrn::ui {

// The rows of the log grid: header cells and rows of text cells, as the logs and the exports
// share them (sLogTable).
class CLogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces everything (header and rows) in one reset.
    void setTable(qrn::sLogTable table);
    void setHeader(std::vector<std::string> header);
    void clear();
    const qrn::sLogTable& table() const { return m_table; }
    QString cell(int row, int column) const;

private:
    qrn::sLogTable m_table;
};

} // namespace qrn::ui
