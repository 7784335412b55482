// The shell's dialogs, its menu bar and the program's message boxes in German, English and
// Russian: every text they show belongs to the language in force.
#include "ShellFixture.h"

#include "../LanguageAudit.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CDlgAbout.h"
#include "ui/shell/CDlgUserSettings.h"
#include "ui/shell/CDlgUserSettingsCSV.h"
#include "ui/shell/FileDigest.h"
#include "ui/shell/CMainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <functional>

using namespace qrn::ui;
using qrn::test::CLanguageAudit;
using qrn::test::CLanguageInForce;

namespace {

// Strings exempt from the language audit, because they read the same in every language: device and
// site names, the language names themselves, names of encodings, separators and the digest, and
// the stored header pattern.
const QStringList kData{QStringLiteral("GC-Nord"), QStringLiteral("GC-Süd"), QStringLiteral("GC-West"),
                        QStringLiteral("Raffinerie"), QStringLiteral("Deutsch"), QStringLiteral("English"),
                        QString::fromUtf8("русский"), QStringLiteral("UTF8"), QStringLiteral("ASCII"),
                        QStringLiteral("TAB"), QStringLiteral("UTF-8"), QStringLiteral("MD5"),
                        // The header pattern of CSV exports as stored.
                        QStringLiteral("%t\\n%e")};

// The about box shows the digest of this file.
const QString kProgramFile = QStringLiteral(QRN_SOURCE_DIR "/CMakeLists.txt");

// The texts of a menu and of its submenus, each filled as when it opens.
QStringList menuTexts(QMenu& menu)
{
    // Emitting aboutToShow lets a menu that fills itself on opening build its actions before they
    // are read; otherwise such a menu would be read empty.
    emit menu.aboutToShow();
    QStringList texts{menu.title()};
    for (QAction* action : menu.actions()) {
        // Separators carry no text to audit.
        if (action->isSeparator())
            continue;
        // The tooltip is collected beside the label, so hover texts are checked as well.
        texts << action->text() << action->toolTip();
        // Submenus are walked recursively, and each emits its own aboutToShow first.
        if (QMenu* sub = action->menu())
            texts << menuTexts(*sub);
    }
    return texts;
}

// The text of the box the program shows next, and the box itself, checked while it is open.
QStringList openBoxForeignTexts(const CLanguageAudit& audit, const std::function<void()>& show)
{
    // The placeholder stays the result when no message box is up when the timer fires, so a box
    // that never opened fails the caller's isEmpty check.
    QStringList foreign{QStringLiteral("(no box)")};
    // The zero-delay timer fires inside the modal box's event loop while show() is still blocked
    // in it, which is why foreign can be captured by reference.
    QTimer::singleShot(0, [&] {
        // Only a QMessageBox counts; any other modal widget, or none, leaves the placeholder.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        foreign = audit.foreignTexts(*box, kData);
        // Closing the box ends its event loop, so show() returns and the test goes on.
        box->done(0);
    });
    show();
    return foreign;
}

using ShellLanguages = ShellFixture;

TEST_F(ShellLanguages, DialogsMenusAndBoxesSpeakTheLanguageInForce)
{
    // The access level source is fixed before the window opens, so the menus are built for that
    // level.
    context->setAccessLevelSource([] { return 3; });
    auto nothing = [](CMainFrame&) {};
    // Each listed command gets a handler that does nothing, so choosing one of these entries runs
    // nothing.
    for (int id : {cmd::kReportEditor, cmd::kChooseReportLayout, cmd::kManagePasswords, cmd::kParameterWriter,
                   cmd::kSiteSettings, cmd::kDeviceSettings, cmd::kSaveWorkspace, cmd::kRestoreWorkspace,
                   cmd::kParameterReport, cmd::kParameterReportVersions, cmd::kStatusBits, cmd::kDeviceErrorLog,
                   cmd::kUserModbusList, cmd::kLogin, cmd::kSaveConfigurationReference})
        context->commands().setCommand(id, nothing);
    // Report layouts come from two lists, the first empty and the second with one entry; that
    // entry's name is added to the exempt data at the menu audit.
    context->commands().setReportLayouts([] { return QList<sMenuListEntry>{}; },
                                         [] { return QList<sMenuListEntry>{{"Kurzprotokoll", "k.rpr"}}; },
                                         [](CMainFrame&, const sMenuListEntry&) {});
    // No workflows are offered, so their menu list stays empty.
    context->commands().setWorkflows([] { return QList<sMenuListEntry>{}; }, [](CMainFrame&, const sMenuListEntry&) {});
    // The frame is opened once and kept through all three languages, so its menus must follow
    // setLanguage without being reopened.
    CMainFrame* frame = manager->openMainWindow(gc1, gc1, kScreenValues);

    // Each window as the user sees it: a dialog page by page.
    const struct {
        const char* name;
        // open builds a new widget on every call; the unique_ptr destroys it at the end of the
        // loop body.
        std::function<std::unique_ptr<QWidget>()> open;
    } windows[] = {
        {"user settings, interface page",
         [&] { return std::make_unique<CDlgUserSettings>(*context, *settings); }},
        {"user settings, CSV page",
         [&] {
             auto dialog = std::make_unique<CDlgUserSettings>(*context, *settings);
             // Index 1 brings the CSV tab to the front, so that page is the one shown and audited.
             dialog->tabs()->setCurrentIndex(1);
             return dialog;
         }},
        {"about", [] { return std::make_unique<CDlgAbout>(nullptr, kProgramFile); }},
    };
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        const CLanguageInForce inForce(language);
        // The test stops here when Qt's own translations are not in force, since standard button
        // and dialog texts would then fail the audit for reasons outside the program.
        ASSERT_TRUE(inForce.qtTextsInForce()) << "Qt's translations (qt6-translations-l10n) are installed";
        // The program's own texts switch here; the audit built next checks against the same
        // language.
        context->setLanguage(language);
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        for (const auto& window : windows) {
            std::unique_ptr<QWidget> shown = window.open();
            shown->show();
            // processEvents lets the shown window finish layout and pending updates before its
            // texts are read.
            QApplication::processEvents();
            // The programs the system offers for CSV files are named by the system.
            QStringList data = kData;
            // The about box shows the digest of the program file, which is data and not language.
            data << QString::fromStdString(md5OfFile(kProgramFile.toStdString()));
            // qobject_cast returns null for the about box, so only the settings dialog adds its
            // application combo items.
            if (auto* dialog = qobject_cast<CDlgUserSettings*>(shown.get()))
                for (int i = 0; i < dialog->csvPage()->appCombo()->count(); ++i)
                    data << dialog->csvPage()->appCombo()->itemText(i);
            const QStringList foreign = audit.foreignTexts(*shown, data);
            EXPECT_TRUE(foreign.isEmpty()) << window.name << ": " << foreign.join(" | ").toStdString();
        }

        QStringList menus;
        for (QAction* action : frame->menuBar()->actions())
            if (QMenu* menu = action->menu())
                menus << menuTexts(*menu);
        // A low count would mean the popups were read unfilled, in which case an empty audit
        // result would prove nothing.
        EXPECT_GT(menus.size(), 30) << "every popup and submenu is walked";
        QStringList foreign = audit.foreignTexts(menus, kData + QStringList{"Kurzprotokoll"});
        EXPECT_TRUE(foreign.isEmpty()) << "menu bar: " << foreign.join(" | ").toStdString();

        // The message text is loaded after setLanguage, so it comes in the language of this pass.
        const QString text = QString::fromStdString(qrn::LoadText(927));
        // Warning, question and OK/Cancel boxes differ in their buttons, so each is opened and
        // audited separately.
        foreign = openBoxForeignTexts(audit, [&] { CMessageBox::warning(frame, text); });
        EXPECT_TRUE(foreign.isEmpty()) << "warning: " << foreign.join(" | ").toStdString();
        foreign = openBoxForeignTexts(audit, [&] { CMessageBox::question(frame, text); });
        EXPECT_TRUE(foreign.isEmpty()) << "question: " << foreign.join(" | ").toStdString();
        foreign = openBoxForeignTexts(audit, [&] { CMessageBox::okCancel(frame, text); });
        EXPECT_TRUE(foreign.isEmpty()) << "OK/Cancel: " << foreign.join(" | ").toStdString();
    }
    // Sets the context back to language 0 after the last pass.
    context->setLanguage(0);
}

} // namespace
