/*
 * Drives the login dialog against an access control that reads the fixture's user list, with every
 * history line it writes collected in `history`. The tests click a level option, type into the
 * password field and accept, then check the level, the user, the dialog's result and the logged
 * lines. One test bypasses the dialog and checks that a login from the command line never grants a
 * level the password does not belong to.
 */
#include "core/access/CAccessControl.h"
#include "ui/access/CDlgLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qrn::ui {
namespace {

class LoginTest : public ::testing::Test {
protected:
    LoginTest()
    {
        // Collects only the line part of each history entry, so the tests can compare exact
        // wording.
        access.SetHistorySink([this](const std::string&, const std::string& line) { history.push_back(line); });
    }
    std::vector<sJbPw> list{{"anna", "geheim", 1}, {"bert", "bert2", 2}};
    CAccessControl access{sMasterDigests{}, [this] { return list; }};
    std::vector<std::string> history;
};

TEST_F(LoginTest, LevelOneEntryDoesNotUnlockLevelTwo)
{
    CDlgLogin dialog(access);
    // Level two is chosen, but "geheim" is anna's level-one password.
    dialog.levelOption(2)->click();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("geheim"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
    EXPECT_EQ(access.Level(), 0);
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty()) << "the box is cleared";
    EXPECT_EQ(dialog.passwordLabel()->text(), QStringLiteral("Falsches Passwort"));
    // A refused attempt writes no history line.
    EXPECT_TRUE(history.empty());

    dialog.levelOption(1)->click();
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("geheim"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(access.Level(), 1);
    EXPECT_EQ(access.User(), "anna");
    // Level 1 is logged under the name Operator.
    EXPECT_EQ(history, std::vector<std::string>{"eingeloggt als Operator"});
}

TEST_F(LoginTest, OkWithoutChangeKeepsTheLevel)
{
    access.SetAccessLevel(2, "bert");
    // Clears whatever the set-up wrote, so the check sees only what the dialog logs.
    history.clear();
    CDlgLogin dialog(access);
    EXPECT_TRUE(dialog.levelOption(2)->isChecked()) << "the current level is preselected";
    EXPECT_TRUE(dialog.passwordField()->isEnabled());
    // Accepting without typing anything keeps the preselected level and logs nothing.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(access.Level(), 2);
    EXPECT_TRUE(history.empty());
}

TEST_F(LoginTest, MonitorLogsOutWithoutPassword)
{
    access.SetAccessLevel(2, "bert");
    history.clear();
    CDlgLogin dialog(access);
    dialog.levelOption(0)->click();
    // Choosing level 0 disables the password field, so accepting with it empty logs out.
    EXPECT_FALSE(dialog.passwordField()->isEnabled()) << "level 0 needs no password";
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(access.Level(), 0);
    EXPECT_EQ(history, std::vector<std::string>{"ausgeloggt"});
}

TEST_F(LoginTest, CommandLineExpertWithWrongPasswordLeavesLevelZero)
{
    struct Case { const char* level; const char* password; int expected; };
    const Case cases[] = {
        {"Expert", "falsch", 0},
        {"Expert", "geheim", 0},    // a level 1 password
        {"Operator", "geheim", 1},
        {"Unsinn", "geheim", 0},    // an unknown name means level 0, which no password unlocks
    };
    for (const Case& c : cases) {
        // A new access control for each case, so a login from an earlier case cannot carry over.
        CAccessControl fresh{sMasterDigests{}, [this] { return list; }};
        fresh.LoginFromCommandLine(c.level, c.password);
        EXPECT_EQ(fresh.Level(), c.expected) << c.level << " / " << c.password;
    }
}

} // namespace
} // namespace qrn::ui
