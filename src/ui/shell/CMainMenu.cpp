/*
 * Builds the menu bar of one main window from fixed tables of items and refills each popup and
 * submenu whenever it is about to open. Every entry passes through isBuilt, which hides items
 * whose command is absent from the context's command table, and through commandAction, which
 * enables an entry only when the access level is high enough and routes its trigger to the frame's
 * runCommand. List submenus (report layouts, test certificates, workflows) are rebuilt from the
 * command table on each opening, and their entries run the copied list entry directly. rebuild
 * must run again after a language change so popup titles are reloaded.
 */
#include "ui/shell/CMainMenu.h"

#include "core/base/Texts.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/ShellTypes.h"

#include <QMenu>
#include <QMenuBar>

namespace qrn::ui {

namespace {

QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}

// Menus show "&" as a mnemonic marker; texts with a literal "&" keep it.
QString menuText(int id)
{
    return text(id).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void addEmptyEntry(QMenu& menu)
{
    QAction* empty = menu.addAction(menuText(1108));
    empty->setEnabled(false);
}

} // namespace

// Parented to the bar, so the menu object is destroyed together with it.
CMainMenu::CMainMenu(CMainFrame& frame, CShellContext& context, QMenuBar& bar)
    : QObject(&bar)
    , m_frame(frame)
    , m_context(context)
    , m_bar(bar)
{
    rebuild();
}

int CMainMenu::requiredLevel(int commandId)
{
    switch (commandId) {
    case cmd::kReportEditor:
    case cmd::kManagePasswords:
        return 3;
    case cmd::kParameterWriter:
        return 2;
    default:
        return 0;
    }
}

// The popups are children of the bar, so clearing the bar only removes their actions; deleteLater
// frees the old popups once control returns to the event loop.
void CMainMenu::rebuild()
{
    m_bar.clear();
    for (QMenu* menu : m_popups)
        menu->deleteLater();
    m_popups.clear();

    auto workspace = [this](QMenu& m) {
        fill(m, {{cmd::kSaveWorkspace, 213}, {cmd::kRestoreWorkspace, 215}});
    };
    auto folders = [this](QMenu& m) {
        fill(m, {{cmd::kOpenAppDataFolder, 301}, {cmd::kOpenUserDataFolder, 757}});
    };
    addPopup(809, {{cmd::kNewWindow, 826},
                   {cmd::kCloseWindow, 827},
                   {},
                   {0, 825, workspace},
                   {},
                   {0, 828, folders},
                   {},
                   {cmd::kExit, 812}});
    addPopup(810, {{cmd::kParameterReport, 830},
                   {cmd::kParameterReportVersions, 1711},
                   {cmd::kSaveConfigurationReference, 3642},
                   {},
                   {0, 843, [this](QMenu& m) { fillReportLayouts(m, false); }},
                   {0, 1588, [this](QMenu& m) { fillReportLayouts(m, true); }},
                   {0, 3708, [this](QMenu& m) { fillTestCertificates(m); }}});
    addPopup(811, {{cmd::kSiteSettings, 836},
                   {cmd::kDeviceSettings, 796},
                   {cmd::kUserSettings, 803},
                   {},
                   {cmd::kLogin, 2900},
                   {cmd::kManagePasswords, 838}});
    addPopup(177, {{cmd::kDeviceErrorLog, 1717},
                   {cmd::kParameterWriter, 834},
                   {cmd::kUserModbusList, 1750},
                   {cmd::kStatusBits, 1132},
                   {0, 1124, [this](QMenu& m) { fillWorkflows(m); }}});
    addPopup(10, {{cmd::kDocumentation, 840}, {cmd::kWebSite, 842}, {cmd::kAbout, 841}});
}

// The bar placement is decided by this first fill; later refills on opening can change the entries
// but never add or remove the popup itself, only rebuild does that.
QMenu* CMainMenu::addPopup(int textId, std::vector<Item> items)
{
    auto* menu = new QMenu(menuText(textId), &m_bar);
    menu->setProperty("qrnTextId", textId);
    connect(menu, &QMenu::aboutToShow, menu, [this, menu, items] { fill(*menu, items); });
    fill(*menu, items);
    m_popups.push_back(menu);
    // A popup with nothing built in it stays off the bar.
    if (!menu->isEmpty())
        m_bar.addMenu(menu);
    return menu;
}

// Submenu items carry no command, so they are recognised by their text id; an unknown text id is
// never built. The user-layout submenu appears whenever reports exist, because it can still hold
// the chooser, editor or empty entry, while the predefined and test-certificate submenus also need
// a non-empty list.
bool CMainMenu::isBuilt(const Item& item) const
{
    const CCommandTable& commands = m_context.commands();
    if (item.command)
        return commands.has(item.command);
    switch (item.textId) {
    case 825: return commands.has(cmd::kSaveWorkspace) || commands.has(cmd::kRestoreWorkspace);
    case 828: return commands.has(cmd::kOpenAppDataFolder) || commands.has(cmd::kOpenUserDataFolder);
    case 843: return commands.hasReports();
    case 1588: return commands.hasReports() && !commands.predefinedLayouts().isEmpty();
    case 3708: return commands.hasReports() && !commands.testCertificateLayouts().isEmpty();
    case 1124: return commands.hasWorkflows();
    default: return false;
    }
}

QAction* CMainMenu::commandAction(QMenu& menu, int command, int textId)
{
    QAction* action = menu.addAction(menuText(textId));
    action->setData(command);
    // The stricter of the fixed level and the table's minimum applies. Example: kParameterWriter
    // needs 2; with a table minimum of 1 and access level 1, max(2,1)=2 and the entry is disabled.
    bool enabled = m_context.accessLevel() >= std::max(requiredLevel(command), m_context.commands().minLevel(command));
    if (command == cmd::kSiteSettings)
        enabled = enabled && m_context.siteMode();
    action->setEnabled(enabled);
    // The frame is the connection's context object, so the connection ends when the frame is
    // destroyed.
    connect(action, &QAction::triggered, &m_frame, [this, command] { m_frame.runCommand(command); });
    return action;
}

void CMainMenu::fill(QMenu& menu, const std::vector<Item>& items)
{
    // Submenus are made anew with each filling; the old ones go with their entries.
    for (QAction* a : menu.actions())
        if (a->menu())
            a->menu()->deleteLater();
    menu.clear();
    // A separator is only remembered, and only after something was added, then emitted just before
    // the next built item. Example: A, sep, B (not built), sep, C gives A, one separator, C; a
    // trailing or leading separator is never added.
    bool pendingSeparator = false;
    for (const Item& item : items) {
        if (!item.command && !item.textId) {
            pendingSeparator = !menu.isEmpty();
            continue;
        }
        if (!isBuilt(item))
            continue;
        if (pendingSeparator)
            menu.addSeparator();
        pendingSeparator = false;
        if (item.command) {
            commandAction(menu, item.command, item.textId);
        } else {
            // The submenu is filled once now so fillAll and action can see its entries, and again
            // each time it opens.
            QMenu* sub = menu.addMenu(menuText(item.textId));
            auto fillSub = item.submenu;
            connect(sub, &QMenu::aboutToShow, sub, [sub, fillSub] { fillSub(*sub); });
            fillSub(*sub);
        }
    }
}

void CMainMenu::fillReportLayouts(QMenu& menu, bool predefined)
{
    menu.clear();
    const CCommandTable& commands = m_context.commands();
    const QList<sMenuListEntry> layouts = predefined ? commands.predefinedLayouts() : commands.userLayouts();
    for (int i = 0; i < layouts.size(); ++i) {
        QAction* a = menu.addAction(QString(layouts[i].text).replace(QLatin1Char('&'), QLatin1String("&&")));
        // List entries carry kFirstReportLayout plus their index as data, not a command id.
        a->setData(cmd::kFirstReportLayout + i);
        // The entry is copied into the lambda, so triggering runs the entry as it was when the
        // menu was filled.
        const sMenuListEntry entry = layouts[i];
        connect(a, &QAction::triggered, &m_frame, [this, entry] { m_context.commands().runReport(m_frame, entry); });
    }
    // Predefined layouts get no chooser or empty entry; isBuilt shows their submenu only when the
    // list is non-empty.
    if (predefined)
        return;
    const bool hasChooser = commands.has(cmd::kChooseReportLayout) || commands.has(cmd::kReportEditor);
    if (hasChooser && !layouts.isEmpty())
        menu.addSeparator();
    if (commands.has(cmd::kChooseReportLayout))
        commandAction(menu, cmd::kChooseReportLayout, 833);
    if (commands.has(cmd::kReportEditor))
        commandAction(menu, cmd::kReportEditor, 844);
    if (menu.isEmpty())
        addEmptyEntry(menu);
}

void CMainMenu::fillTestCertificates(QMenu& menu)
{
    menu.clear();
    const QList<sMenuListEntry> layouts = m_context.commands().testCertificateLayouts();
    for (int i = 0; i < layouts.size(); ++i) {
        QAction* a = menu.addAction(QString(layouts[i].text).replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setData(cmd::kFirstReportLayout + i);
        const sMenuListEntry entry = layouts[i];
        connect(a, &QAction::triggered, &m_frame, [this, entry] { m_context.commands().runReport(m_frame, entry); });
    }
    if (menu.isEmpty())
        addEmptyEntry(menu);
}

void CMainMenu::fillWorkflows(QMenu& menu)
{
    menu.clear();
    const QList<sMenuListEntry> workflows = m_context.commands().workflows();
    for (int i = 0; i < workflows.size(); ++i) {
        QAction* a = menu.addAction(QString(workflows[i].text).replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setData(cmd::kFirstWorkflow + i);
        const sMenuListEntry entry = workflows[i];
        connect(a, &QAction::triggered, &m_frame,
                [this, entry] { m_context.commands().runWorkflow(m_frame, entry); });
    }
    if (menu.isEmpty())
        addEmptyEntry(menu);
}

// Emitting aboutToShow runs the same fills as opening; submenus are visited after their parent's
// fill, so the freshly created ones are filled too.
void CMainMenu::fillAll()
{
    std::function<void(QMenu&)> openAll = [&](QMenu& menu) {
        emit menu.aboutToShow();
        for (QAction* a : menu.actions())
            if (a->menu())
                openAll(*a->menu());
    };
    for (QMenu* menu : m_popups)
        openAll(*menu);
}

// Depth-first in popup order, so the first matching entry wins; disabled entries are found, hidden
// ones are not.
QAction* CMainMenu::action(int commandId) const
{
    std::function<QAction*(QMenu&)> search = [&](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions()) {
            if (a->menu()) {
                if (QAction* found = search(*a->menu()))
                    return found;
            } else if (!a->isSeparator() && a->data().toInt() == commandId) {
                return a;
            }
        }
        return nullptr;
    };
    for (QMenu* menu : m_popups)
        if (QAction* found = search(*menu))
            return found;
    return nullptr;
}

QList<QMenu*> CMainMenu::popups() const
{
    return QList<QMenu*>(m_popups.begin(), m_popups.end());
}

} // namespace qrn::ui
