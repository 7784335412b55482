// The login and the password list in German, English and Russian: every text they show belongs
// to the language in force.
#include "../LanguageAudit.h"
#include "core/access/CAccessControl.h"
#include "core/access/CPasswordList.h"
#include "ui/access/CDlgLogin.h"
#include "ui/access/CDlgManagePasswords.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace qrn::ui {
namespace {

using qrn::test::CLanguageAudit;
using qrn::test::CLanguageInForce;

TEST(AccessLanguages, DialogsSpeakTheLanguageInForce)
{
    // The user names are passed to the audit as data because the password list shows them as
    // written.
    std::vector<sJbPw> list{{"anna", CPasswordList::MakeDigest("geheim"), 1}, {"bert", CPasswordList::MakeDigest("x"), 2}};
    CAccessControl access{sMasterDigests{}, [&] { return list; }};
    // Each entry builds a fresh window after its language is in force, so the window's texts are
    // those of that language.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
    } windows[] = {
        {"login", [&] { return std::make_unique<CDlgLogin>(access); }},
        {"login, wrong password",
         [&] {
             auto dialog = std::make_unique<CDlgLogin>(access);
             // Typing a wrong password and accepting makes the dialog show its refusal text, so
             // that text is audited as well.
             QTest::keyClicks(dialog->passwordField(), QStringLiteral("falsch"));
             dialog->accept();
             return dialog;
         }},
        {"password list", [&] { return std::make_unique<CDlgManagePasswords>(list, [](const std::vector<sJbPw>&) {}); }},
    };
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        // Created before the audit and the windows; at the end of each pass it is destroyed and
        // puts the German catalog back.
        const CLanguageInForce inForce(language);
        const CLanguageAudit audit(language);
        // Without a catalog, every text would count as foreign.
        ASSERT_TRUE(audit.loaded());
        for (const auto& window : windows) {
            std::unique_ptr<QWidget> shown = window.open();
            shown->show();
            // Lets the dialog finish its layout before it is rendered for the audit.
            QApplication::processEvents();
            const QStringList foreign = audit.foreignTexts(*shown, {QStringLiteral("anna"), QStringLiteral("bert")});
            EXPECT_TRUE(foreign.isEmpty()) << window.name << ": " << foreign.join(" | ").toStdString();
        }
    }
}

} // namespace
} // namespace qrn::ui
