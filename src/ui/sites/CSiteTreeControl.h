#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <functional>

namespace qrn {
class CSiteTree;
struct sSiteTreeItem;
} // namespace qrn

namespace qrn::ui {

// The tree control of the site selector over the core's site tree: folders and sites, in-place
// renaming through a check, and drag and drop with a highlighted folder or an insert mark
// beside a site. Every change goes to the core tree first; the control then shows it again.
class CSiteTreeControl : public QTreeWidget {
    Q_OBJECT
public:
    // Asked when an in-place edit ends with a text; false keeps the old name.
    using RenameCheck = std::function<bool(qrn::sSiteTreeItem& item, const QString& typed)>;

    explicit CSiteTreeControl(qrn::CSiteTree& tree, QWidget* parent = nullptr);

    void setRenameCheck(RenameCheck check) { m_renameCheck = std::move(check); }

    // Shows the core tree again and selects `select` (nothing when null).
    void rebuild(const qrn::sSiteTreeItem* select = nullptr);

    qrn::sSiteTreeItem* siteItemOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* widgetItemOf(const qrn::sSiteTreeItem* item) const;
    qrn::sSiteTreeItem* selectedSiteItem() const;

    void startRename(const qrn::sSiteTreeItem* item);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The end of an in-place edit (also what the editor calls).
    void finishRename(QTreeWidgetItem* item, const QString& typed);

    // The drop rule: false (nothing happens) on the item itself, its parent or a descendant.
    bool dropOn(qrn::sSiteTreeItem* dragged, qrn::sSiteTreeItem* target, bool afterSite);

signals:
    void treeChanged();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addChildren(QTreeWidgetItem* parent, const qrn::sSiteTreeItem& item);
    QTreeWidgetItem* makeItem(const qrn::sSiteTreeItem& item) const;
    void clearDropMarks();

    qrn::CSiteTree& m_tree;
    QIcon m_folderIcon;
    QIcon m_siteIcon;
    RenameCheck m_renameCheck;
    qrn::sSiteTreeItem* m_dragged = nullptr;
    QTreeWidgetItem* m_dropFolder = nullptr;
    QTreeWidgetItem* m_insertAt = nullptr;
    bool m_insertAfter = false;
};

} // namespace qrn::ui
