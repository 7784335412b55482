/*
 * Tests CAccessControl against a fixed list of three password entries and the default master
 * digests. It covers password checks per level, replacing the master digests, login and logout
 * with their history lines and observer calls, and command-line login. It also covers the free
 * functions for level names and the write gate. The fixture records each history line and each
 * notified level so tests can compare them afterwards.
 */
#include "core/access/CAccessControl.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

struct HistoryLine {
    std::string device, message;
    bool operator==(const HistoryLine&) const = default;
};

class AccessControlTest : public ::testing::Test {
protected:
    // Two entries share one password at levels 1 and 3, so a check must match the level as well as
    // the password.
    std::vector<sJbPw> list{{"anna", "geheim", 1}, {"bert", "bert2", 2}, {"carl", "geheim", 3}};
    std::vector<HistoryLine> history;
    std::vector<int> notified;
    // The list is passed as a function returning it, so access reads the fixture's entries when it
    // needs them.
    CAccessControl access{sMasterDigests{}, [this] { return list; }};

    void SetUp() override
    {
        // Registered before every test body, so each history line and level change is captured.
        access.SetHistorySink([this](const std::string& d, const std::string& m) { history.push_back({d, m}); });
        access.AddObserver([this](int level, const std::string&) { notified.push_back(level); });
    }
};

} // namespace

TEST_F(AccessControlTest, MasterPasswordsUnlockOnlyTheirOwnLevel)
{
    // With the default digests, each master password opens only its own level and yields no user
    // name.
    EXPECT_TRUE(access.CheckPassword("konfig5820", 2).ok);
    EXPECT_TRUE(access.CheckPassword("experte5820", 3).ok);
    EXPECT_EQ(access.CheckPassword("experte5820", 3).user, "");
    EXPECT_FALSE(access.CheckPassword("konfig5820", 3).ok);
    EXPECT_FALSE(access.CheckPassword("konfig5820", 1).ok);
    EXPECT_FALSE(access.CheckPassword("", 0).ok) << "level 0 is never accepted by the check";
}

TEST_F(AccessControlTest, MasterDigestsAreSettings)
{
    // The second digest setting is empty, so level 3 cannot be opened by a master password at all.
    access.SetMasterDigests({CAccessControl::MasterDigestOf("neu"), ""});
    EXPECT_TRUE(access.CheckPassword("neu", 2).ok);
    EXPECT_FALSE(access.CheckPassword("konfig5820", 2).ok);
    EXPECT_FALSE(access.CheckPassword("", 3).ok) << "an empty digest setting unlocks nothing";
}

TEST_F(AccessControlTest, ListEntriesMatchLevelAndPasswordExactly)
{
    struct Case { const char* password; int level; bool ok; const char* user; };
    const Case cases[] = {
        {"geheim", 1, true, "anna"},
        {"geheim", 3, true, "carl"},
        {"geheim", 2, false, ""},   // a level 1 entry does not unlock level 2
        {"Geheim", 1, false, ""},   // case-sensitive
        {"bert2", 2, true, "bert"},
    };
    for (const auto& c : cases) {
        // Each case checks both the result and the user name returned for the matching entry.
        auto result = access.CheckPassword(c.password, c.level);
        EXPECT_EQ(result.ok, c.ok) << c.password << " level " << c.level;
        EXPECT_EQ(result.user, c.user) << c.password << " level " << c.level;
    }
}

TEST_F(AccessControlTest, LoginAndLogoutWriteHistoryAndNotify)
{
    // The repeated call changes nothing, so only the login and the logout produce history lines
    // and notifications.
    access.SetAccessLevel(2, "bert");
    access.SetAccessLevel(2, "bert"); // same state: nothing happens
    access.SetAccessLevel(0, "");
    EXPECT_EQ(history, (std::vector<HistoryLine>{{"", "eingeloggt als Konfigurator"}, {"", "ausgeloggt"}}));
    EXPECT_EQ(notified, (std::vector<int>{2, 0}));
}

TEST_F(AccessControlTest, SwitchingBetweenHigherLevelsLogsOutFirst)
{
    // Each change between nonzero levels first logs the old one out, so three logins and two
    // logouts give five lines. Without a user name the operator is the level's default name.
    access.SetAccessLevel(3, "");
    EXPECT_EQ(access.HistoryOperator(), "QRN Experte");
    access.SetAccessLevel(2, "");
    EXPECT_EQ(access.HistoryOperator(), "QRN Konfigurator");
    access.SetAccessLevel(2, "bert");
    EXPECT_EQ(access.HistoryOperator(), "bert");
    EXPECT_EQ(history.size(), 5u);
    EXPECT_EQ(history[1].message, "ausgeloggt");
}

TEST_F(AccessControlTest, CommandLineLoginWithWrongPasswordLeavesLevelZero)
{
    // A failed command-line login writes no history line.
    EXPECT_FALSE(access.LoginFromCommandLine("Expert", "falsch"));
    EXPECT_EQ(access.Level(), 0);
    EXPECT_TRUE(history.empty());
    EXPECT_TRUE(access.LoginFromCommandLine("Expert", "experte5820"));
    EXPECT_EQ(access.Level(), 3);
    EXPECT_FALSE(access.LoginFromCommandLine("Superuser", "x")) << "an unknown name means Monitor";
}

TEST(AccessLevels, WriteGateNeedsLevelTwoAndAWritableKind)
{
    // Writing needs level 2 or above and a writable kind. Name lookup is case-sensitive, so the
    // lowercase name maps to 0.
    EXPECT_FALSE(MayWriteVariable(1, true));
    EXPECT_TRUE(MayWriteVariable(2, true));
    EXPECT_FALSE(MayWriteVariable(3, false));
    EXPECT_EQ(AccessLevelFromCommandLineName("Configurator"), 2);
    EXPECT_EQ(AccessLevelFromCommandLineName("configurator"), 0);
    EXPECT_EQ(AccessLevelName(3), "Experte");
}
