#pragma once

#include "ui/usermodbus/CUsrMblTableModel.h"

#include <QTableView>
#include <vector>

namespace qrn::ui {

// The list's table in the editor: rows are selected whole (Ctrl+A selects all), the Delete key
// removes the selected ones, and rows are dragged to a new place within the table. Moving the
// mouse over a cell reports it (for its message in the status line).
class CEditUsrMblGridCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CEditUsrMblGridCtrl(QWidget* parent = nullptr);

    std::vector<std::size_t> selectedRows() const;
    void selectRows(const std::vector<std::size_t>& rows);
    CUsrMblTableModel* listModel() const { return qobject_cast<CUsrMblTableModel*>(model()); }

signals:
    void deleteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace qrn::ui
