/*
 * Exercises the password-list dialog. Every message box it would open is answered with true, and
 * its text is collected in `boxes`. Each list the dialog hands to its save callback is collected
 * in `saved`. Rows are filled through setRow and the dialog is accepted; a refused list shows a
 * box and saves nothing. The item-model tester checks the grid's model while rows are added.
 */
#include "core/access/CPasswordList.h"
#include "ui/access/CDlgManagePasswords.h"
#include "ui/controls/CMessageBox.h"

#include <QAbstractItemModelTester>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace qrn::ui {
namespace {

class ManagePasswordsTest : public ::testing::Test {
protected:
    ManagePasswordsTest()
    {
        // Takes the place of the real message box for the whole test, so no window opens and the
        // text can be checked.
        CMessageBox::setResponder([this](CMessageBox::EKind, const QString& text) {
            boxes << text;
            return true;
        });
    }
    // Clears the responder so that no box reaches a fixture that has already been destroyed.
    ~ManagePasswordsTest() override { CMessageBox::setResponder({}); }

    // Entries as the settings hold them: digests only.
    static std::vector<sJbPw> stored()
    {
        return {{"anna", CPasswordList::MakeDigest("geheim"), 1}, {"bert", CPasswordList::MakeDigest("bert2"), 2}};
    }

    QStringList boxes;
    std::vector<std::vector<sJbPw>> saved;
    CDlgManagePasswords::Save save = [this](const std::vector<sJbPw>& e) { saved.push_back(e); };
};

TEST_F(ManagePasswordsTest, StoredPasswordsAreMaskedAndKeptWhenUntouched)
{
    const std::vector<sJbPw> entries = stored();
    CDlgManagePasswords dialog(entries, save);
    // Fatal mode stops the test as soon as the grid's model breaks a model rule.
    QAbstractItemModelTester tester(dialog.grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The grid always ends with one empty row for a new entry.
    ASSERT_EQ(dialog.grid()->rowCount(), 3) << "two entries and the empty row";
    EXPECT_EQ(dialog.grid()->item(0, 1)->text(), CDlgManagePasswords::mask());
    dialog.accept();
    ASSERT_EQ(saved.size(), 1u);
    // Untouched rows are saved with the digests they came with.
    EXPECT_EQ(saved[0], entries);
}

TEST_F(ManagePasswordsTest, TypingANameInTheLastRowAddsAnEmptyRow)
{
    CDlgManagePasswords dialog({}, save);
    QAbstractItemModelTester tester(dialog.grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(dialog.grid()->rowCount(), 1);
    // Filling the only, empty row makes the grid add a new empty row below it.
    dialog.setRow(0, QStringLiteral("carl"), QStringLiteral("c4rl"), 3);
    EXPECT_EQ(dialog.grid()->rowCount(), 2);
}

TEST_F(ManagePasswordsTest, DuplicatePasswordsAreRefused)
{
    struct Case {
        const char* what;
        const char* secondPassword;
        int secondLevel;
        bool refused;
    };
    // The cases show that passwords are compared after trimming and with letter case counted, and
    // that a duplicate is refused even on a row with level 0, which would otherwise be left out.
    const Case cases[] = {
        {"same as a stored one, other level", "geheim", 3, true},
        {"same as a stored one, no level", "geheim", 0, true},
        {"padded with blanks", "  geheim ", 2, true},
        {"different", "anders", 2, false},
        {"letter case differs", "Geheim", 2, false},
    };
    for (const Case& c : cases) {
        boxes.clear();
        saved.clear();
        CDlgManagePasswords dialog(stored(), save);
        // Row 2 is the empty row that follows the two stored entries.
        dialog.setRow(2, QStringLiteral("dora"), QString::fromUtf8(c.secondPassword), c.secondLevel);
        dialog.accept();
        if (c.refused) {
            EXPECT_TRUE(saved.empty()) << c.what;
            ASSERT_EQ(boxes.size(), 1) << c.what;
            // The box names the password that appears twice.
            EXPECT_EQ(boxes[0], QStringLiteral("Passwort doppelt geheim")) << c.what;
            EXPECT_NE(dialog.result(), QDialog::Accepted) << c.what;
            // The grid's cursor moves to the offending row.
            EXPECT_EQ(dialog.grid()->currentRow(), 2) << c.what;
        } else {
            ASSERT_EQ(saved.size(), 1u) << c.what;
            ASSERT_EQ(saved[0].size(), 3u) << c.what;
            // A new row is saved with the typed password, trimmed, while the stored rows keep
            // their digests.
            EXPECT_EQ(saved[0][2], (sJbPw{"dora", QString::fromUtf8(c.secondPassword).trimmed().toStdString(), c.secondLevel}))
                << c.what;
        }
    }
}

TEST_F(ManagePasswordsTest, TwoNewUsersWithOnePasswordCannotBeSaved)
{
    CDlgManagePasswords dialog({}, save);
    dialog.setRow(0, QStringLiteral("eva"), QStringLiteral("pw1"), 1);
    // Two new rows with the same password clash just as a new row and a stored one do.
    dialog.setRow(1, QStringLiteral("fritz"), QStringLiteral("pw1"), 2);
    dialog.accept();
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Passwort doppelt pw1")});
}

TEST_F(ManagePasswordsTest, RowsWithoutNameOrLevelAreLeftOut)
{
    CDlgManagePasswords dialog({}, save);
    dialog.setRow(0, QStringLiteral("  "), QStringLiteral("x"), 1);
    dialog.setRow(1, QStringLiteral("gert"), QStringLiteral("y"), 0);
    // Names are trimmed; rows with a blank name or level 0 are dropped.
    dialog.setRow(2, QStringLiteral(" hans "), QStringLiteral("z"), 2);
    dialog.accept();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], (std::vector<sJbPw>{{"hans", "z", 2}}));
}

} // namespace
} // namespace qrn::ui
