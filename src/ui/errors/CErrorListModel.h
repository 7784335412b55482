#pragma once

#include <QAbstractTableModel>
#include <vector>

namespace qrn::ui {

// One line of the error list.
struct sErrorRow {
    enum class Kind { Error, CommunicationError, NoErrors };
    QString device;
    QString text;
    Kind kind = Kind::Error;
    bool operator==(const sErrorRow&) const = default;
};

// The rows of the error grid: device and message, with the row's icon and text colour.
class CErrorListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColDevice, kColMessage, kColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Takes the rows of a refresh: rows that stay are updated in place, surplus rows go, new
    // ones are appended, so the view keeps its scroll position and does not flicker.
    void setRows(std::vector<sErrorRow> rows);
    const std::vector<sErrorRow>& rows() const { return m_rows; }
    void retranslate();

    static QColor textColour(sErrorRow::Kind kind);

private:
    std::vector<sErrorRow> m_rows;
};

} // namespace qrn::ui
