#pragma once

#include "core/sites/CSiteTree.h"

#include <QDialog>
#include <optional>

class QPushButton;

namespace qrn::ui {

class CSiteTreeControl;

// The site selector: the user's tree of folders and sites in "sites.xml", with new, rename,
// delete, context menu and drag and drop; "Auswählen" returns the chosen site's name. Site
// files are moved or deleted at once; the tree file is written only by "Auswählen".
class CDlgSiteSelector : public QDialog {
    Q_OBJECT
public:
    // `appDataFolder` holds "sites.xml" and the site files.
    CDlgSiteSelector(const QString& appDataFolder, const QString& preselected, QWidget* parent = nullptr);

    // The start-up's choice: the chosen site name, nothing when cancelled.
    static std::optional<QString> chooseSite(QWidget* parent, const QString& appDataFolder, const QString& preselected);

    QString chosenName() const { return m_chosen; }
    qrn::CSiteTree& tree() { return m_tree; }
    CSiteTreeControl* treeControl() const { return m_control; }
    QPushButton* selectButton() const { return m_select; }

    // The buttons' and menu's operations, relative to an item (the selection for the buttons).
    qrn::sSiteTreeItem* newFolder(qrn::sSiteTreeItem* at);
    qrn::sSiteTreeItem* newSite(qrn::sSiteTreeItem* at);
    // Applies the site name rules to a typed name; false (with the warning) keeps the old one.
    bool renameItem(qrn::sSiteTreeItem& item, const QString& typed);
    void removeItem(qrn::sSiteTreeItem* item);
    void select(const qrn::sSiteTreeItem* item);

    void accept() override;

private:
    QString siteFile(const std::string& name) const;
    void updateButtons();
    void showContextMenu(const QPoint& pos);

    QString m_folder;
    qrn::CSiteTree m_tree;
    CSiteTreeControl* m_control;
    QPushButton* m_select;
    QPushButton* m_cancel;
    QPushButton* m_newFolder;
    QPushButton* m_newSite;
    QPushButton* m_rename;
    QPushButton* m_remove;
    QString m_chosen;
};

} // namespace qrn::ui
