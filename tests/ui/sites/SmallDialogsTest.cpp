/*
 * Checks three small site dialogs on the plain SitesFixture: the device rename dialog's rules for
 * the typed name, the dialog shown when a device reports an unexpected measuring unit number, and
 * the question about missing values. Each dialog is driven through accept or option clicks, and
 * its result, returned name or choice and the recorded message boxes are compared.
 */
#include "SitesFixture.h"

#include "ui/sites/CDlgMesswerkNrUnexpected.h"
#include "ui/sites/CDlgRenameDevice.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qrn::ui {
namespace {

using SmallDialogsTest = SitesFixture;

TEST_F(SmallDialogsTest, RenameDeviceRules)
{
    // Each case gives the typed text, the expected result, the name the dialog hands back and its
    // single warning box, or null for none.
    struct Case { const char* typed; int result; const char* name; const char* warning; };
    // The current name is "GC 1" and "GC 2" is taken. Surrounding spaces are trimmed, the same
    // name cancels silently and a change of case alone is accepted. An empty name, an invalid file
    // name and a taken name each warn once.
    const Case cases[] = {
        {" GC 7 ", QDialog::Accepted, "GC 7", nullptr},
        {"GC 1", QDialog::Rejected, "", nullptr}, // unchanged: cancelled
        {"gc 1", QDialog::Accepted, "gc 1", nullptr},
        {"   ", QDialog::Rejected, "", "Name leer"},
        {"a:b", QDialog::Rejected, "", "Bitte benutzen sie einen gültigen Dateinamen"},
        {"GC 2", QDialog::Rejected, "", "GC Name schon vorhanden"},
    };
    for (const Case& c : cases) {
        // Cleared on each pass so that each case's warning is checked on its own.
        boxes.clear();
        CDlgRenameDevice dialog(QStringLiteral("GC 1"), {QStringLiteral("GC 2")});
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Umbenennen GC 1"));
        dialog.nameField()->setText(QString::fromUtf8(c.typed));
        dialog.accept();
        EXPECT_EQ(dialog.result(), c.result) << c.typed;
        EXPECT_EQ(dialog.newName(), QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(boxes, c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList{}) << c.typed;
    }
}

TEST_F(SmallDialogsTest, UnexpectedMeasuringUnitNumberNeedsAChoice)
{
    CDevice& d = addTcp("GC A", "10.0.0.4");
    CDlgMesswerkNrUnexpected dialog(d, 1234, 999);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("GC A: Messwerknummer geändert"));
    EXPECT_EQ(CDlgMesswerkNrUnexpected::bodyText(d, 1234, 999),
              QStringLiteral("Der GC mit der IP-Adresse 10.0.0.4 hat eine unerwartete Messwerknummer."
                             "\nerwartet:\t\t 1234\nausgelesen:\t\t 999"));
    // OK stays off until one of the two options is chosen; after that, choice follows the option
    // clicked last.
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.exchangedOption()->click();
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.choice(), EMesswerkChoice::DeviceExchanged);
    dialog.cannotBeOption()->click();
    EXPECT_EQ(dialog.choice(), EMesswerkChoice::CannotBe);
}

TEST_F(SmallDialogsTest, MissingValuesQuestion)
{
    // An empty list of missing values asks nothing and counts as yes.
    EXPECT_TRUE(askMissingValues(nullptr, "")) << "nothing missing: no question";
    EXPECT_TRUE(boxes.isEmpty());
    // The next box answers no, so the call returns false; the question is shown as given, line
    // breaks and all.
    answers = {false};
    EXPECT_FALSE(askMissingValues(nullptr, "Frage\nA\nB"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Frage\nA\nB")});
}

} // namespace
} // namespace qrn::ui
