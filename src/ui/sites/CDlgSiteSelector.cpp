/*
 * Site selector dialog over a CSiteTree loaded from sites.xml in the app data folder. A
 * CSiteTreeControl shows that tree, and every button, menu entry and in-place rename changes the
 * core tree first, then rebuilds the control through select(). Renaming or removing a site moves
 * or deletes its site file on disk at once, while the tree is written back only in accept() and
 * only when it reports changes. chooseSite builds and runs the dialog and yields the chosen site
 * name, or nothing on cancel.
 */
#include "ui/sites/CDlgSiteSelector.h"

#include "core/sites/SiteFile.h"
#include "ui/controls/CMessageBox.h"
#include "ui/controls/Theme.h"
#include "ui/sites/CSiteTreeControl.h"
#include "ui/sites/SiteTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace qrn::ui {

namespace {

// A filesystem error such as a missing folder or denied access is swallowed through the error_code
// and counts as no file.
bool fileExists(const QString& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path.toStdString(), ec);
}

} // namespace

// Members start in header order: m_folder, then the loaded m_tree, then the control built over
// that tree.
CDlgSiteSelector::CDlgSiteSelector(const QString& appDataFolder, const QString& preselected, QWidget* parent)
    : QDialog(parent)
    , m_folder(appDataFolder)
    , m_tree(qrn::CSiteTree::Load((appDataFolder + QStringLiteral("/sites.xml")).toStdString()))
    , m_control(new CSiteTreeControl(m_tree, this))
    , m_select(new QPushButton(text(929), this))
    , m_cancel(new QPushButton(text(954), this))
    , m_newFolder(new QPushButton(text(789), this))
    , m_newSite(new QPushButton(text(790), this))
    , m_rename(new QPushButton(text(804), this))
    , m_remove(new QPushButton(text(936), this))
{
    setObjectName(QStringLiteral("CDlgSiteSelector"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(text(62), text(794)));

    auto* title = new QLabel(text(794), this);
    title->setFont(theme::titleFont());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto* body = new QHBoxLayout;
    body->addWidget(m_control, 1);
    auto* side = new QVBoxLayout;
    // The side buttons act on the current selection and are enabled by updateButtons.
    for (QPushButton* b : {m_newFolder, m_newSite, m_rename, m_remove})
        side->addWidget(b);
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_select);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    m_select->setDefault(true);
    resize(480, 400);

    m_control->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every in-place edit of the control ends in renameItem, so typed names pass the site name
    // rules and site files move with them.
    m_control->setRenameCheck([this](qrn::sSiteTreeItem& item, const QString& typed) { return renameItem(item, typed); });
    connect(m_control, &QTreeWidget::itemSelectionChanged, this, &CDlgSiteSelector::updateButtons);
    connect(m_control, &QWidget::customContextMenuRequested, this, &CDlgSiteSelector::showContextMenu);
    // A double click accepts only on a site; on a folder this handler does nothing.
    connect(m_control, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (const auto* s = m_control->siteItemOf(item); s && !s->isFolder)
            accept();
    });
    connect(m_select, &QPushButton::clicked, this, &CDlgSiteSelector::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgSiteSelector::reject);
    connect(m_newFolder, &QPushButton::clicked, this, [this] { newFolder(m_control->selectedSiteItem()); });
    connect(m_newSite, &QPushButton::clicked, this, [this] { newSite(m_control->selectedSiteItem()); });
    connect(m_rename, &QPushButton::clicked, this, [this] { m_control->startRename(m_control->selectedSiteItem()); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeItem(m_control->selectedSiteItem()); });

    // Adopts the site file names found in the folder before the preselected name is looked up, so
    // the lookup sees the adopted tree.
    m_tree.AdoptSites(qrn::SiteFileNames(m_folder.toStdString()));
    const qrn::sSiteTreeItem* pre = m_tree.Find(preselected.toStdString());
    // With an empty tree, a first site under the default new-site name is added with no parent
    // item and preselected, so the dialog opens with one site to choose.
    if (m_tree.Empty())
        pre = m_tree.Add(m_tree.NewName(text(790).toStdString()), false, nullptr);
    // An unknown preselected name gives null here, so nothing is selected and Select, Rename and
    // Remove start disabled.
    m_control->rebuild(pre);
    updateButtons();
}

std::optional<QString> CDlgSiteSelector::chooseSite(QWidget* parent, const QString& appDataFolder, const QString& preselected)
{
    CDlgSiteSelector dialog(appDataFolder, preselected, parent);
    // Anything but Accepted, such as Cancel, Escape or closing the window, counts as no choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenName();
}

QString CDlgSiteSelector::siteFile(const std::string& name) const
{
    return QString::fromStdString(qrn::SiteFilePath(m_folder.toStdString(), name));
}

void CDlgSiteSelector::updateButtons()
{
    const qrn::sSiteTreeItem* item = m_control->selectedSiteItem();
    // Only a site can be chosen; rename and remove also work on folders.
    m_select->setEnabled(item && !item->isFolder);
    m_rename->setEnabled(item != nullptr);
    m_remove->setEnabled(item != nullptr);
}

void CDlgSiteSelector::select(const qrn::sSiteTreeItem* item)
{
    // The whole control is recreated from the core tree rather than patched. The buttons are then
    // refreshed for the new selection.
    m_control->rebuild(item);
    updateButtons();
}

qrn::sSiteTreeItem* CDlgSiteSelector::newFolder(qrn::sSiteTreeItem* at)
{
    // NewName derives a name from the default folder text. `at` may be null, a folder or a site
    // and is passed to Add as the place; the new item ends up selected.
    qrn::sSiteTreeItem* item = m_tree.Add(m_tree.NewName(text(789).toStdString()), true, at);
    select(item);
    return item;
}

qrn::sSiteTreeItem* CDlgSiteSelector::newSite(qrn::sSiteTreeItem* at)
{
    qrn::sSiteTreeItem* item = m_tree.Add(m_tree.NewName(text(790).toStdString()), false, at);
    select(item);
    return item;
}

bool CDlgSiteSelector::renameItem(qrn::sSiteTreeItem& item, const QString& typed)
{
    // Surrounding blanks are dropped. An unchanged name returns false, so nothing is checked or
    // moved and the control keeps the old text.
    const std::string name = typed.trimmed().toStdString();
    if (name == item.name)
        return false;
    // The callback tells CheckSiteName whether a site file for a candidate name already exists; a
    // non-empty result is the warning to show.
    const std::string problem =
        qrn::CheckSiteName(name, [this](const std::string& n) { return fileExists(siteFile(n)); });
    if (!problem.empty()) {
        CMessageBox::warning(this, QString::fromStdString(problem));
        return false;
    }
    // Only sites have files, so a folder rename changes the tree alone, as does a site whose file
    // does not exist yet.
    if (!item.isFolder) {
        const QString from = siteFile(item.name);
        if (fileExists(from)) {
            std::error_code ec;
            // The file moves before the tree entry is renamed, so a failed move leaves the tree
            // matching the disk.
            std::filesystem::rename(from.toStdString(), siteFile(name).toStdString(), ec);
            if (ec) {
                CMessageBox::warning(this, QString::fromStdString(ec.message()));
                return false;
            }
        }
    }
    // True makes the control show item.name, which is now the trimmed new name.
    m_tree.Rename(&item, name);
    return true;
}

void CDlgSiteSelector::removeItem(qrn::sSiteTreeItem* item)
{
    if (!item)
        return;
    // The lambda asks the user about the given site. On yes it deletes the site file, ignoring any
    // delete error, and returns true; on no it returns false to Remove.
    m_tree.Remove(item, [this](const qrn::sSiteTreeItem& site) {
        if (!CMessageBox::question(this, textFilled(952, {QString::fromStdString(site.name)})))
            return false;
        std::error_code ec;
        std::filesystem::remove(siteFile(site.name).toStdString(), ec);
        return true;
    });
    // The removed item is gone from the core tree, so the control is rebuilt with nothing
    // selected.
    select(nullptr);
}

void CDlgSiteSelector::showContextMenu(const QPoint& pos)
{
    // A right click on empty space gives null for both, so only the two New entries appear, and
    // they pass null to Add.
    QTreeWidgetItem* under = m_control->itemAt(pos);
    qrn::sSiteTreeItem* item = m_control->siteItemOf(under);
    // Makes the clicked row current so the menu's target is visibly selected.
    if (under)
        m_control->setCurrentItem(under);
    QMenu menu(this);
    menu.addAction(text(789), this, [this, item] { newFolder(item); });
    menu.addAction(text(790), this, [this, item] { newSite(item); });
    // Folders and sites get different remove texts, but both entries call the same removeItem.
    if (item && item->isFolder)
        menu.addAction(text(791), this, [this, item] { removeItem(item); });
    if (item && !item->isFolder)
        menu.addAction(text(792), this, [this, item] { removeItem(item); });
    if (item)
        menu.addAction(text(804), this, [this, item] { m_control->startRename(item); });
    // pos is in viewport coordinates, so it is mapped to global coordinates from the viewport, not
    // from the tree widget.
    menu.exec(m_control->viewport()->mapToGlobal(pos));
}

void CDlgSiteSelector::accept()
{
    const qrn::sSiteTreeItem* item = m_control->selectedSiteItem();
    // A pending in-place edit, no selection or a selected folder keeps the dialog open.
    if (m_control->isEditing() || !item || item->isFolder)
        return;
    if (m_tree.Modified()) {
        // A failed save is only warned about; the site is still chosen and the dialog closes.
        const std::string problem = m_tree.Save((m_folder + QStringLiteral("/sites.xml")).toStdString());
        if (!problem.empty())
            CMessageBox::warning(this, QString::fromStdString(problem));
    }
    m_chosen = QString::fromStdString(item->name);
    QDialog::accept();
}

} // namespace qrn::ui
