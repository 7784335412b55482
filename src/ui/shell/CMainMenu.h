#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace qrn::ui {

class CMainFrame;
class CShellContext;

// The menu bar of a main window. Each popup is filled each time it opens: entries whose command
// this build lacks stay hidden, entries gated by the access level are disabled below it, list
// submenus (report layouts, workflows) are read afresh.
class CMainMenu : public QObject {
    Q_OBJECT
public:
    CMainMenu(CMainFrame& frame, CShellContext& context, QMenuBar& bar);

    // Recreates the popups (after a language change).
    void rebuild();
    // Fills every popup and submenu now (as opening them would).
    void fillAll();
    // The entry of a command after its popup was filled; null when hidden.
    QAction* action(int commandId) const;
    QList<QMenu*> popups() const;

    // The access level an entry needs (0 for all others).
    static int requiredLevel(int commandId);

private:
    struct Item {
        Item() = default; // a separator
        Item(int commandId, int text, std::function<void(QMenu&)> fillSubmenu = {})
            : command(commandId), textId(text), submenu(std::move(fillSubmenu)) {}
        int command = 0;                     // 0: separator or submenu
        int textId = 0;
        std::function<void(QMenu&)> submenu; // fills a submenu
    };
    QMenu* addPopup(int textId, std::vector<Item> items);
    void fill(QMenu& menu, const std::vector<Item>& items);
    void fillReportLayouts(QMenu& menu, bool predefined);
    void fillTestCertificates(QMenu& menu);
    void fillWorkflows(QMenu& menu);
    bool isBuilt(const Item& item) const;
    QAction* commandAction(QMenu& menu, int command, int textId);

    CMainFrame& m_frame;
    CShellContext& m_context;
    QMenuBar& m_bar;
    std::vector<QMenu*> m_popups;
};

} // namespace qrn::ui
