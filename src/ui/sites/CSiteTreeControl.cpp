/*
 * Tree widget that mirrors a CSiteTree: rebuild discards every widget item and recreates them from
 * the core tree, and each item carries the address of its sSiteTreeItem in a user data role. An
 * in-place edit goes from the delegate to finishRename and the rename check. A drag is tested with
 * CanMove, shown by painting a framed folder or an insert line, and carried out by Move in the
 * core tree, followed by a rebuild. Qt's own item move is suppressed, so the core tree alone
 * decides the order.
 */
#include "ui/sites/CSiteTreeControl.h"

#include "core/sites/CSiteTree.h"
#include "ui/controls/Theme.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace qrn::ui {

namespace {

// Data role that holds the sSiteTreeItem address. Each change is followed by a rebuild, so the
// widget items are recreated along with the addresses they carry.
constexpr int kItemRole = Qt::UserRole + 1;

// The editor hands its text to the control's rename rule instead of writing the item itself.
class RenameDelegate : public QStyledItemDelegate {
public:
    explicit RenameDelegate(CSiteTreeControl& tree)
        : QStyledItemDelegate(&tree)
        , m_tree(tree)
    {
    }
    // The model is never written here; finishRename decides, and when it declines, the item keeps
    // its old text.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit)
            m_tree.finishRename(m_tree.itemFromIndex(index), edit->text());
    }

private:
    CSiteTreeControl& m_tree;
};

} // namespace

CSiteTreeControl::CSiteTreeControl(qrn::CSiteTree& tree, QWidget* parent)
    : QTreeWidget(parent)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("CSiteTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // An in-place edit starts only from the platform's edit key or from startRename, not from
    // clicks.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Qt's drop indicator is off because paintEvent draws its own marks.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new RenameDelegate(*this));
    // Made once: a tree of thousands of sites is shown again after every change.
    m_folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    m_siteIcon = QIcon(QStringLiteral(":/ui/icons/site.svg"));
}

QTreeWidgetItem* CSiteTreeControl::makeItem(const qrn::sSiteTreeItem& item) const
{
    auto* w = new QTreeWidgetItem;
    w->setText(0, QString::fromStdString(item.name));
    // The address is stored as an integer, and siteItemOf casts it back.
    w->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
    // Image 1 marks a folder, image 0 a site.
    w->setIcon(0, item.isFolder ? m_folderIcon : m_siteIcon);
    // Only folders carry the drop flag; the overridden drag handlers also handle drops beside
    // sites themselves.
    w->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                (item.isFolder ? Qt::ItemIsDropEnabled : Qt::NoItemFlags));
    return w;
}

void CSiteTreeControl::addChildren(QTreeWidgetItem* parent, const qrn::sSiteTreeItem& item)
{
    // Depth-first recursion, so the widget order matches the order of the core children.
    for (const auto& child : item.children) {
        QTreeWidgetItem* w = makeItem(*child);
        parent->addChild(w);
        addChildren(w, *child);
    }
}

void CSiteTreeControl::rebuild(const qrn::sSiteTreeItem* select)
{
    // Signals stay blocked while the tree is cleared and refilled, so the intermediate selection
    // changes are not emitted.
    QSignalBlocker block(this);
    clear();
    for (const auto& top : m_tree.TopLevel()) {
        QTreeWidgetItem* w = makeItem(*top);
        addTopLevelItem(w);
        addChildren(w, *top);
    }
    // Every folder is shown expanded after each rebuild.
    expandAll();
    block.unblock();
    // The selection is set after unblocking, so the change of selection is emitted.
    if (QTreeWidgetItem* w = widgetItemOf(select)) {
        setCurrentItem(w);
        scrollToItem(w);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
}

qrn::sSiteTreeItem* CSiteTreeControl::siteItemOf(const QTreeWidgetItem* item) const
{
    return item ? reinterpret_cast<qrn::sSiteTreeItem*>(item->data(0, kItemRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* CSiteTreeControl::widgetItemOf(const qrn::sSiteTreeItem* item) const
{
    if (!item)
        return nullptr;
    // A linear search over all widget items; const_cast is used because the iterator takes a
    // non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<CSiteTreeControl*>(this)); *it; ++it)
        if (siteItemOf(*it) == item)
            return *it;
    return nullptr;
}

qrn::sSiteTreeItem* CSiteTreeControl::selectedSiteItem() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Single selection mode, so the first selected item is the only one.
    return selected.isEmpty() ? nullptr : siteItemOf(selected.front());
}

void CSiteTreeControl::startRename(const qrn::sSiteTreeItem* item)
{
    if (QTreeWidgetItem* w = widgetItemOf(item)) {
        setCurrentItem(w);
        editItem(w, 0);
    }
}

void CSiteTreeControl::finishRename(QTreeWidgetItem* item, const QString& typed)
{
    qrn::sSiteTreeItem* site = siteItemOf(item);
    if (!site)
        return;
    // A check that returns false leaves everything as it was. Otherwise the text comes from the
    // core item, not from the typed text: in the selector, "  A " becomes "A".
    if (m_renameCheck && !m_renameCheck(*site, typed))
        return;
    item->setText(0, QString::fromStdString(site->name));
    emit treeChanged();
}

bool CSiteTreeControl::dropOn(qrn::sSiteTreeItem* dragged, qrn::sSiteTreeItem* target, bool afterSite)
{
    // Move decides whether the drop is valid; on false nothing is rebuilt or signalled.
    if (!m_tree.Move(dragged, target, afterSite))
        return false;
    // The dragged item stays selected at its new place.
    rebuild(dragged);
    emit treeChanged();
    return true;
}

void CSiteTreeControl::startDrag(Qt::DropActions supportedActions)
{
    // Remembers the dragged core item while the base class's blocking drag runs, then clears it
    // together with the marks.
    m_dragged = siteItemOf(currentItem());
    QTreeWidget::startDrag(supportedActions);
    m_dragged = nullptr;
    clearDropMarks();
}

void CSiteTreeControl::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that started in this control are accepted.
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CSiteTreeControl::dragMoveEvent(QDragMoveEvent* event)
{
    // The old marks are cleared first, and each move then sets at most one new mark.
    clearDropMarks();
    QTreeWidgetItem* under = itemAt(event->position().toPoint());
    qrn::sSiteTreeItem* target = siteItemOf(under);
    // Empty space or a target that CanMove rejects ignores the event, and no mark is painted.
    if (!target || !m_tree.CanMove(m_dragged, target)) {
        event->ignore();
        viewport()->update();
        return;
    }
    if (target->isFolder) {
        m_dropFolder = under;
    } else {
        // Below the middle of a site the item goes after it.
        const QRect r = visualItemRect(under);
        m_insertAt = under;
        // Example: a row from y=40 to y=59 has center y=49, so a cursor at y=52 inserts after it
        // and one at y=45 before it.
        m_insertAfter = event->position().toPoint().y() >= r.center().y();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    viewport()->update();
}

void CSiteTreeControl::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearDropMarks();
    QTreeWidget::dragLeaveEvent(event);
}

void CSiteTreeControl::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* under = itemAt(event->position().toPoint());
    qrn::sSiteTreeItem* target = siteItemOf(under);
    // Before or after is recomputed from the drop point with the same half rule, not taken from
    // the last mark; a drop on a folder passes false.
    bool after = false;
    if (target && !target->isFolder)
        after = event->position().toPoint().y() >= visualItemRect(under).center().y();
    clearDropMarks();
    // The control rebuilds itself from the core tree; Qt must not move anything.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (m_dragged && target)
        dropOn(m_dragged, target, after);
}

void CSiteTreeControl::clearDropMarks()
{
    m_dropFolder = nullptr;
    m_insertAt = nullptr;
    viewport()->update();
}

void CSiteTreeControl::paintEvent(QPaintEvent* event)
{
    // The marks are painted over the finished base paint, on the viewport.
    QTreeWidget::paintEvent(event);
    if (!m_dropFolder && !m_insertAt)
        return;
    QPainter p(viewport());
    QPen pen(theme::accent(), 2);
    p.setPen(pen);
    if (m_dropFolder) {
        QColor fill = theme::accent();
        fill.setAlpha(60);
        // Shrunk by one pixel so the outline stays inside the row rectangle.
        const QRect r = visualItemRect(m_dropFolder).adjusted(0, 0, -1, -1);
        p.fillRect(r, fill);
        p.drawRect(r);
    }
    if (m_insertAt) {
        const QRect r = visualItemRect(m_insertAt);
        const int y = m_insertAfter ? r.bottom() : r.top();
        // A line along the row edge that ends 4 pixels before the viewport's right edge, with a
        // short vertical tick at its left end.
        p.drawLine(r.left(), y, viewport()->width() - 4, y);
        p.drawLine(r.left(), y - 3, r.left(), y + 3);
    }
}

} // namespace qrn::ui
