/*
 * A table view for the list with whole-row extended selection, editing on double click or any key,
 * and mouse tracking so that hovering emits entered for the status line. Drag and drop accepts
 * only rows dragged from this same view. A drop is carried out as a list move through the model's
 * change, and the moved rows are selected again afterwards, because the model reset clears the
 * selection.
 */
#include "ui/usermodbus/CEditUsrMblGridCtrl.h"

#include "core/usermodbus/CUsrMblList.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <set>

namespace qrn::ui {

CEditUsrMblGridCtrl::CEditUsrMblGridCtrl(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setMouseTracking(true);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(22);
}

std::vector<std::size_t> CEditUsrMblGridCtrl::selectedRows() const
{
    // A set sorts the row numbers and removes duplicates; the selection model's own order follows
    // the order in which rows were selected.
    std::set<std::size_t> rows;
    if (selectionModel())
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.insert(static_cast<std::size_t>(index.row()));
    return {rows.begin(), rows.end()};
}

void CEditUsrMblGridCtrl::selectRows(const std::vector<std::size_t>& rows)
{
    clearSelection();
    if (!model())
        return;
    for (std::size_t row : rows)
        selectionModel()->select(model()->index(static_cast<int>(row), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CEditUsrMblGridCtrl::keyPressEvent(QKeyEvent* event)
{
    // While a cell is being edited, Delete goes to the editor and does not remove rows.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        emit deleteRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CEditUsrMblGridCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags from anywhere else are not accepted, so external data cannot be dropped into the
    // table.
    if (event->source() == this)
        event->acceptProposedAction();
}

void CEditUsrMblGridCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
}

void CEditUsrMblGridCtrl::dropEvent(QDropEvent* event)
{
    CUsrMblTableModel* rows = listModel();
    if (event->source() != this || !rows)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    // The target is the row under the cursor, or one past the last row when the drop lands below
    // the rows; a drop in the lower half of a row places the rows after it, so the lower half of
    // row 2 gives 3.
    std::size_t target = at.isValid() ? static_cast<std::size_t>(at.row()) : static_cast<std::size_t>(rows->rowCount());
    if (at.isValid() && event->position().toPoint().y() > visualRect(at).center().y())
        ++target;
    const std::vector<std::size_t> moving = selectedRows();
    std::size_t before = 0;
    // Counts the moved rows that lie above the target, since removing them shifts the insertion
    // point. Example: moving rows 0 and 1 to target 4 gives before = 2, and rows 2 and 3 are then
    // selected.
    for (std::size_t r : moving)
        before += r < target ? 1 : 0;
    rows->change([&](qrn::CUsrMblList& list) { list.move(moving, target); });
    // The rows were moved here; the view must not remove the dragged ones as well.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    std::vector<std::size_t> moved;
    for (std::size_t i = 0; i < moving.size(); ++i)
        moved.push_back(target - before + i);
    selectRows(moved);
}

} // namespace qrn::ui
