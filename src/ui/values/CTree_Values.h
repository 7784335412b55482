#pragma once

#include <QTreeWidget>
#include <functional>

namespace qrn {
class CDevice;
struct CTreeItem;
struct CDeviceValue;
} // namespace qrn

namespace qrn::ui {

// The menus of a device's matrix version as a tree, narrowed by a filter text: a menu stays when
// its own text matches, when one of its variables matches (text, or macro name when asked), or
// when one of its sub-menus stays. The selected menu is remembered by its coordinate.
class CTree_Values : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTree_Values(QWidget* parent = nullptr);

    void build(const qrn::CDevice* device, const QString& filter, bool matchMacros);
    const qrn::CTreeItem* selectedMenu() const;
    // Coordinate of the selected menu ("selectedlist"); selecting one expands its parents.
    QString selectedPath() const { return m_selectedPath; }
    bool selectPath(const QString& path);
    // Selects the first menu, or, when it is a heading without variables of its own, the first
    // submenu below it that has some (so the grid is not empty when the screen opens).
    void selectFirstMenu();
    QString filter() const { return m_filter; }
    // Whether a variable of a menu is shown under the current filter.
    bool variableMatches(const qrn::CDeviceValue& value) const;
    bool menuTextMatches(const qrn::CTreeItem& menu) const;

    // Asked before the selection changes on a click; false keeps the current menu.
    std::function<bool()> maySelectionChange;

signals:
    void menuSelected(const qrn::CTreeItem* menu);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool textMatches(const std::string& text) const;

    const qrn::CDevice* m_device = nullptr;
    QString m_filter;
    bool m_matchMacros = false;
    QString m_selectedPath;
    bool m_building = false;
};

} // namespace qrn::ui
