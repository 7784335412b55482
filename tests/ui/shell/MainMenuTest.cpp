/*
 * Checks the main menu that CMainMenu::fillAll builds. It covers which entries exist, which are
 * enabled at each access level and in site mode, how placeholder texts and the report-layout and
 * workflow lists come out, and what the documentation command reports when no manual is present.
 * The MainMenu fixture feeds the access level from its own field through the context and registers
 * do-nothing commands. A test can therefore change the level and then refill the menu or run a
 * command. ShellMenu uses the bare fixture to show that entries of unregistered commands are not
 * built at all.
 */
#include "ShellFixture.h"

#include "ui/controls/CMessageBox.h"
#include "ui/shell/CMainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace qrn::ui;

class MainMenu : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The level is read through this lambda each time it is asked for, so assigning the field
        // later in a test changes the level without touching the context again.
        context->setAccessLevelSource([this] { return level; });
        auto nothing = [](CMainFrame&) {};
        // Entries of commands with no registered function are not built (see
        // EntriesOfMissingCommandsStayHidden), so these ids get a do-nothing function to make
        // their menu actions exist.
        for (int id : {cmd::kReportEditor, cmd::kChooseReportLayout, cmd::kManagePasswords, cmd::kParameterWriter,
                       cmd::kSiteSettings, cmd::kDeviceSettings})
            context->commands().setCommand(id, nothing);
        // Two list sources are given: the first yields one layout whose data is "k.rpr" and the
        // second an empty list. The handler records the chosen entry's data in reported, so a
        // triggered menu action can be checked.
        context->commands().setReportLayouts([] { return QList<sMenuListEntry>{{"Kurzprotokoll", "k.rpr"}}; },
                                             [] { return QList<sMenuListEntry>{}; },
                                             [this](CMainFrame&, const sMenuListEntry& e) { reported = e.data; });
    }

    // Access level returned by the source installed in SetUp; it is 0 until a test sets it.
    int level = 0;
    QString reported;
};

TEST_F(MainMenu, EntriesAreEnabledByAccessLevel)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    // Each row gives a level and whether the report editor, password and parameter writer entries
    // are enabled. Only level 3 enables the first two, and level 2 and up enables the writer.
    struct {
        int level;
        bool editor, passwords, writer;
    } cases[] = {{0, false, false, false}, {1, false, false, false}, {2, false, false, true}, {3, true, true, true}};
    for (const auto& c : cases) {
        level = c.level;
        // Enabled states are taken when the menu is filled, so the menu is refilled after each
        // level change.
        frame->mainMenu()->fillAll();
        CMainMenu* menu = frame->mainMenu();
        ASSERT_NE(menu->action(cmd::kReportEditor), nullptr);
        EXPECT_EQ(menu->action(cmd::kReportEditor)->isEnabled(), c.editor) << c.level;
        EXPECT_EQ(menu->action(cmd::kManagePasswords)->isEnabled(), c.passwords) << c.level;
        EXPECT_EQ(menu->action(cmd::kParameterWriter)->isEnabled(), c.writer) << c.level;
        // These two entries stay enabled at every level in the table, including 0.
        EXPECT_TRUE(menu->action(cmd::kUserSettings)->isEnabled());
        EXPECT_TRUE(menu->action(cmd::kChooseReportLayout)->isEnabled());
    }
}

TEST_F(MainMenu, SiteSettingsOnlyInSiteMode)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    frame->mainMenu()->fillAll();
    EXPECT_TRUE(frame->mainMenu()->action(cmd::kSiteSettings)->isEnabled());
    // The fixture passed true as the second argument; passing false leaves site mode, and the
    // refilled menu then disables the site settings entry.
    context->setSite(QStringLiteral("GC-Nord"), false);
    frame->mainMenu()->fillAll();
    EXPECT_FALSE(frame->mainMenu()->action(cmd::kSiteSettings)->isEnabled());
}

using ShellMenu = ShellFixture;

TEST_F(ShellMenu, EntriesOfMissingCommandsStayHidden)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    frame->mainMenu()->fillAll();
    CMainMenu* menu = frame->mainMenu();
    // The fixture registers none of these commands, so fillAll builds no action for them and
    // action() returns null.
    for (int id : {cmd::kSaveWorkspace, cmd::kParameterReport, cmd::kStatusBits, cmd::kDeviceErrorLog})
        EXPECT_EQ(menu->action(id), nullptr) << id;
    // These entries exist even though no command was registered for them.
    for (int id : {cmd::kNewWindow, cmd::kCloseWindow, cmd::kOpenAppDataFolder, cmd::kOpenUserDataFolder, cmd::kExit,
                   cmd::kUserSettings, cmd::kDocumentation, cmd::kWebSite, cmd::kAbout})
        EXPECT_NE(menu->action(id), nullptr) << id;
    // "Protokolle" and "Tools" have no built entry yet and stay off the bar.
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    // The titles are compared as one ordered list, so any extra, missing or reordered menu on the
    // bar fails here.
    EXPECT_EQ(titles, (QStringList{"Datei", "Einstellungen", "Hilfe"}));
}

TEST_F(MainMenu, PlaceholdersAreReplacedAndListsFilled)
{
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    frame->mainMenu()->fillAll();
    CMainMenu* menu = frame->mainMenu();
    // These texts come out of fillAll with their placeholders already replaced by the program and
    // device names.
    EXPECT_EQ(menu->action(cmd::kExit)->text(), QStringLiteral("QRNViewGC2.0 beenden"));
    EXPECT_EQ(menu->action(cmd::kDeviceSettings)->text(), QStringLiteral("GC Einstellungen"));
    // kFirstReportLayout is the id given to the first entry of the layout list source, here its
    // single "Kurzprotokoll" entry.
    QAction* layout = menu->action(cmd::kFirstReportLayout);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->text(), QStringLiteral("Kurzprotokoll"));
    // Triggering runs the handler installed in SetUp with that entry, which stores the entry's
    // data.
    layout->trigger();
    EXPECT_EQ(reported, QStringLiteral("k.rpr"));
}

TEST_F(MainMenu, CommandsBelowTheLevelDoNothing)
{
    int runs = 0;
    // Replaces the fixture's do-nothing command with one that counts its runs.
    context->commands().setCommand(cmd::kParameterWriter, [&](CMainFrame&) { ++runs; });
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    level = 1;
    // runCommand checks the access level itself at call time, with no filled menu needed. At level
    // 1 the function does not run; at level 2 it runs once.
    frame->runCommand(cmd::kParameterWriter);
    EXPECT_EQ(runs, 0);
    level = 2;
    frame->runCommand(cmd::kParameterWriter);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainMenu, EmptyWorkflowListShowsOneDisabledEntry)
{
    // The workflow source returns nothing, so the workflows submenu has to fall back to its
    // placeholder entry.
    context->commands().setWorkflows([] { return QList<sMenuListEntry>{}; }, [](CMainFrame&, const sMenuListEntry&) {});
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    frame->mainMenu()->fillAll();
    QMenu* tools = nullptr;
    // Tools is looked up among all built popups rather than on the menu bar.
    for (QMenu* m : frame->mainMenu()->popups())
        if (m->title() == QStringLiteral("Tools"))
            tools = m;
    ASSERT_NE(tools, nullptr);
    // The workflows submenu is the last action of Tools.
    QMenu* workflows = tools->actions().last()->menu();
    ASSERT_NE(workflows, nullptr);
    ASSERT_EQ(workflows->actions().size(), 1);
    EXPECT_EQ(workflows->actions().first()->text(), QStringLiteral("leer"));
    EXPECT_FALSE(workflows->actions().first()->isEnabled());
}

// Help > documentation without an installed manual says so and where it was looked for, in the
// user's language, instead of showing a bare path.
TEST_F(MainMenu, AMissingManualIsReportedWithWhereItIsLookedFor)
{
    // The same empty temporary folder is given as each of the three folders, so no manual is found
    // and the expected path starts with this folder.
    QTemporaryDir program;
    context->setFolders({program.path(), program.path(), program.path()});
    QStringList warnings;
    // The responder receives each message box's kind and text instead of a box being shown; it
    // records the text and returns true.
    qrn::ui::CMessageBox::setResponder([&](qrn::ui::CMessageBox::EKind, const QString& text) {
        warnings << text;
        return true;
    });
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);
    frame->runCommand(cmd::kDocumentation);
    // The responder is cleared before the asserts. A failed ASSERT returns early, and without this
    // a responder holding a reference to this test's local list would be left installed.
    qrn::ui::CMessageBox::setResponder({});
    ASSERT_EQ(warnings.size(), 1);
    // The expected text names the path built from the folder plus a language subfolder and file
    // name, with one warning only.
    EXPECT_EQ(warnings[0], QStringLiteral("Das Handbuch ist nicht installiert. Es wird hier gesucht:\n%1/Doku_de/QRNViewGC_de.pdf")
                               .arg(program.path()));
}
