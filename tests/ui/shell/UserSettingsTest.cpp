/*
 * Tests the user settings dialog against the fixture's settings and context, plus the file digest
 * helper, the about box and the splash screen. The dialog is driven through its page accessors and
 * tryAccept. On success tryAccept writes the entered values into the settings and emits
 * userSettingsChanged; on refusal it leaves the settings and the disk unchanged. Hooks on the
 * context supply device unit numbers and receive the DDE server switch, so their effect can be
 * observed.
 */
#include "ShellFixture.h"

#include "ui/shell/CDlgAbout.h"
#include "ui/shell/CDlgSplashScreen.h"
#include "ui/shell/CDlgUserSettings.h"
#include "ui/shell/CDlgUserSettingsCSV.h"
#include "ui/shell/CDlgUsrSettingsUser.h"
#include "ui/shell/FileDigest.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

using namespace qrn::ui;

class UserSettingsDialog : public ShellFixture {
protected:
    // A temporary folder of each test's own, used as an existing user data folder.
    QTemporaryDir temp;
};

TEST_F(UserSettingsDialog, OkStaysOpenWithoutAnExistingFolder)
{
    settings->Values().UserDataDir = "/nowhere";
    CDlgUserSettings dialog(*context, *settings);
    QSignalSpy changed(context.get(), &CShellContext::userSettingsChanged);
    // An empty text and a path that does not exist must both be refused.
    for (const QString& folder : {QString(), temp.path() + QStringLiteral("/not-there")}) {
        dialog.userPage()->folderEdit()->setText(folder);
        EXPECT_FALSE(dialog.tryAccept()) << folder.toStdString();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(settings->Values().UserDataDir, "/nowhere");
    // Refusing must not create the folder as a side effect either.
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/not-there"))) << "OK must not create it";
}

TEST_F(UserSettingsDialog, OkTakesEverySettingAndAnnouncesIt)
{
    int ddeCalls = 0;
    // Three devices as number pairs. The entry with the highest first number, 7, supplies the unit
    // number 4711 used for the folder below.
    context->userSettingsHooks().deviceUnits = [] {
        return std::vector<qrn::sDeviceUnitInfo>{{3, 815}, {7, 4711}, {5, 999}};
    };
    // A call with true adds 1 and a call with false adds 100, so a total of exactly 1 proves one
    // call, made with true.
    context->userSettingsHooks().setDdeServer = [&](bool on) { ddeCalls += on ? 1 : 100; };
    CDlgUserSettings dialog(*context, *settings);
    // The title ends with the current tab's name and follows tab changes.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Benutzereinstellungen : Benutzeroberfläche"));
    dialog.tabs()->setCurrentIndex(1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Benutzereinstellungen : CSV"));

    CDlgUsrSettingsUser* user = dialog.userPage();
    user->folderEdit()->setText(temp.path());
    user->startScreenCombo()->setCurrentIndex(8); // "Fernbedienung"
    user->languageCombo()->setCurrentIndex(1);
    user->modbusColumnBox()->setChecked(true);
    user->ddeServerBox()->setChecked(true);
    // A checked box stores the context's current site, which the fixture set to "Raffinerie".
    user->defaultSiteBox()->setChecked(true);
    dialog.csvPage()->separatorCombo()->setCurrentIndex(1);
    dialog.csvPage()->headerEdit()->setText(QStringLiteral("%m"));

    // The spies start after the edits, so only signals caused by accepting are counted.
    QSignalSpy changed(context.get(), &CShellContext::userSettingsChanged);
    QSignalSpy language(context.get(), &CShellContext::languageChanged);
    ASSERT_TRUE(dialog.tryAccept());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const qrn::sSettings& s = settings->Values();
    // A changed folder gets the unit number appended as a subfolder, and that subfolder is
    // created.
    EXPECT_EQ(s.UserDataDir, temp.path().toStdString() + "/4711") << "the newest device's unit number";
    EXPECT_TRUE(QFileInfo(QString::fromStdString(s.UserDataDir)).isDir()) << "the folder written to exists";
    // The context's user data folder is updated to the same path as the settings.
    EXPECT_EQ(context->folders().userData.toStdString(), s.UserDataDir);
    EXPECT_EQ(s.Startmaske, 8);
    EXPECT_EQ(s.Sprache, 1);
    EXPECT_EQ(context->language(), 1);
    EXPECT_TRUE(s.ModbusColumn);
    EXPECT_TRUE(s.enable_ddeserver);
    EXPECT_EQ(ddeCalls, 1);
    EXPECT_EQ(s.DefaultSite, "Raffinerie");
    EXPECT_EQ(s.csvTrennzeichen, 1);
    EXPECT_EQ(s.AufzHeader, "%m");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(language.count(), 1);
}

TEST_F(UserSettingsDialog, StartScreenOutOfRangeSelectsTheDashboard)
{
    // 12 lies outside the start screen list, so the dashboard entry is selected.
    settings->Values().Startmaske = 12;
    CDlgUserSettings dialog(*context, *settings);
    EXPECT_EQ(dialog.userPage()->startScreenCombo()->currentText(), QStringLiteral("Armaturenbrett"));
}

TEST_F(UserSettingsDialog, UncheckedSiteBoxClearsTheDefaultSite)
{
    settings->Values().DefaultSite = "Alt";
    settings->Values().UserDataDir = temp.path().toStdString();
    CDlgUserSettings dialog(*context, *settings);
    // A stored non-empty default site shows as a checked box.
    EXPECT_TRUE(dialog.userPage()->defaultSiteBox()->isChecked());
    dialog.userPage()->defaultSiteBox()->setChecked(false);
    ASSERT_TRUE(dialog.tryAccept());
    EXPECT_EQ(settings->Values().DefaultSite, "");
    // Here the folder text is left as it was, so no unit number is appended and the stored value
    // is kept exactly.
    EXPECT_EQ(settings->Values().UserDataDir, temp.path().toStdString()) << "an unchanged folder stays";
}

TEST(FileDigest, Md5OfAFileAndOfNoFile)
{
    QTemporaryDir temp;
    const std::string path = temp.path().toStdString() + "/abc";
    // Writes the three bytes "abc" with no newline; the expected value is the lowercase hex MD5 of
    // exactly those bytes.
    std::ofstream(path, std::ios::binary) << "abc";
    EXPECT_EQ(md5OfFile(path), "900150983cd24fb0d6963f7d28e17f72");
    // A file that cannot be read gives an empty string rather than an error.
    EXPECT_EQ(md5OfFile(temp.path().toStdString() + "/none"), "");
}

TEST(AboutBox, ShowsTheProgramDigest)
{
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/prog");
    std::ofstream(path.toStdString(), std::ios::binary) << "abc";
    CDlgAbout about(nullptr, path);
    EXPECT_EQ(about.digestText(), QStringLiteral("MD5: 900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Über QRNViewGC2.0"));
    CDlgAbout unreadable(nullptr, temp.path() + QStringLiteral("/missing"));
    // With no readable program file, the digest text is empty, without the "MD5:" prefix.
    EXPECT_EQ(unreadable.digestText(), QString());
}

TEST(SplashScreen, FirstKeyOrClickClosesIt)
{
    // Runs once with a key press and once with a mouse click.
    for (bool key : {true, false}) {
        // The timeout is one hour (60 * 60 * 1000 ms), so the timer cannot close the splash during
        // the test.
        CDlgSplashScreen splash(nullptr, 60 * 60 * 1000);
        EXPECT_EQ(splash.windowTitle(), QStringLiteral("QRNViewGC2.0"));
        EXPECT_EQ(splash.size(), QSize(600, 360)) << "sized to the start picture";
        splash.show();
        ASSERT_TRUE(splash.isVisible());
        if (key) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(&splash, &press);
        } else {
            QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&splash, &click);
        }
        // Either event hides the dialog at once and accepts it.
        EXPECT_FALSE(splash.isVisible());
        EXPECT_EQ(splash.result(), QDialog::Accepted);
    }
}
