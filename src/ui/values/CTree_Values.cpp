/*
 * Builds the menu tree of a device's matrix version, keeping only the menus that match a trimmed,
 * case-insensitive filter together with their ancestors. Each item carries its menu's coordinate
 * text for persistence and selection, and a pointer into the version's headGroups for the grid.
 * These pointers are only valid while that version and the current build last. Selection changes
 * emit menuSelected, except during build, and mouse and arrow-key moves can be vetoed through
 * maySelectionChange.
 */
#include "ui/values/CTree_Values.h"

#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <map>

namespace qrn::ui {

namespace {

// Stores the menu pointer, while Qt::UserRole holds the coordinate text that selectPath compares.
constexpr int kMenuRole = Qt::UserRole + 1;

} // namespace

CTree_Values::CTree_Values(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // clear() and item creation during build change the current item, and m_building keeps
        // those changes from reaching menuSelected.
        if (m_building || !item)
            return;
        const auto* menu = static_cast<const qrn::CTreeItem*>(item->data(0, kMenuRole).value<void*>());
        m_selectedPath = item->data(0, Qt::UserRole).toString();
        emit menuSelected(menu);
    });
}

bool CTree_Values::textMatches(const std::string& text) const
{
    // An empty filter matches everything. Otherwise the filter is a case-insensitive substring, so
    // "pum" matches "Pump speed".
    return m_filter.isEmpty() || QString::fromStdString(text).contains(m_filter, Qt::CaseInsensitive);
}

bool CTree_Values::variableMatches(const qrn::CDeviceValue& value) const
{
    if (m_filter.isEmpty() || !m_device)
        return true;
    const CMatrixTexts texts(m_device->Model().Matrix());
    return textMatches(texts.text(value, m_device->MatrixDevice())) || (m_matchMacros && textMatches(value.macro));
}

bool CTree_Values::menuTextMatches(const qrn::CTreeItem& menu) const
{
    // With no device or no head, the menu counts as matching, so nothing is hidden.
    if (m_filter.isEmpty() || !m_device || !menu.head)
        return true;
    const CMatrixTexts texts(m_device->Model().Matrix());
    return textMatches(texts.text(*menu.head, m_device->MatrixDevice()));
}

void CTree_Values::build(const qrn::CDevice* device, const QString& filter, bool matchMacros)
{
    m_building = true;
    clear();
    m_device = device;
    // Trimmed, so " pump " filters as "pump", and a filter of only spaces shows everything.
    m_filter = filter.trimmed();
    m_matchMacros = matchMacros;
    const CDeviceWerte* version = device ? device->Identity().matrixVersion : nullptr;
    // Without a matrix version the tree stays empty and the m_building flag is reset before
    // returning.
    if (!version) {
        m_building = false;
        return;
    }
    const CMatrixTexts texts(device->Model().Matrix());
    const sMatrixDevice md = device->MatrixDevice();
    // Which menus stay: matching ones and every parent of a matching one.
    std::map<const CDeviceValue*, const CTreeItem*> byHead;
    std::map<const CDeviceValue*, bool> keep;
    for (const CTreeItem& menu : version->headGroups) {
        byHead[menu.head] = &menu;
        bool match = menuTextMatches(menu);
        for (std::size_t i = 0; !match && i < menu.members.size(); ++i)
            match = variableMatches(*menu.members[i]);
        if (match)
            for (const CDeviceValue* h = menu.head; h && !keep[h]; h = h->group)
                keep[h] = true;
    }
    std::map<const CDeviceValue*, QTreeWidgetItem*> items;
    for (const CTreeItem& menu : version->headGroups) {
        if (!keep[menu.head])
            continue;
        QTreeWidgetItem* parent = nullptr;
        if (menu.head->group) {
            // A parent item exists only if its menu came earlier in headGroups and was kept.
            // Otherwise the item is placed at top level.
            auto it = items.find(menu.head->group);
            parent = it != items.end() ? it->second : nullptr;
        }
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(texts.treeLabel(*menu.head, md)));
        item->setData(0, Qt::UserRole, QString::fromStdString(menu.head->coordinate.text()));
        item->setData(0, kMenuRole, QVariant::fromValue(static_cast<void*>(const_cast<CTreeItem*>(&menu))));
        items[menu.head] = item;
    }
    if (!m_filter.isEmpty())
        expandAll();
    m_building = false;
}

bool CTree_Values::selectPath(const QString& path)
{
    // Searches every item, collapsed ones included, and opens the item and all its ancestors so it
    // is visible.
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == path) {
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                p->setExpanded(true);
            (*it)->setExpanded(true);
            setCurrentItem(*it);
            m_selectedPath = path;
            return true;
        }
    }
    return false;
}

void CTree_Values::selectFirstMenu()
{
    QTreeWidgetItem* item = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    auto hasVariables = [](const QTreeWidgetItem* i) {
        const auto* menu = static_cast<const qrn::CTreeItem*>(i->data(0, kMenuRole).value<void*>());
        return menu && !menu->members.empty();
    };
    // Descends through first children while a menu has no variables. For example, a top "Settings"
    // without members whose first child has three variables selects that child. A leaf without
    // members is selected as it is.
    while (item && !hasVariables(item) && item->childCount() > 0)
        item = item->child(0);
    if (!item)
        return;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(item);
    m_selectedPath = item->data(0, Qt::UserRole).toString();
}

const qrn::CTreeItem* CTree_Values::selectedMenu() const
{
    const QTreeWidgetItem* item = currentItem();
    return item ? static_cast<const qrn::CTreeItem*>(item->data(0, kMenuRole).value<void*>()) : nullptr;
}

void CTree_Values::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The veto applies only when the click lands on a different item, and a refused click is
    // swallowed whole, including the press on the current item.
    if (target && target != currentItem() && maySelectionChange && !maySelectionChange())
        return;
    QTreeWidget::mousePressEvent(event);
}

void CTree_Values::keyPressEvent(QKeyEvent* event)
{
    // Only keys that move the current item are checked, and all other keys pass through unchanged.
    const bool moves = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp
                       || event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    if (moves && maySelectionChange && !maySelectionChange())
        return;
    QTreeWidget::keyPressEvent(event);
}

} // namespace qrn::ui
