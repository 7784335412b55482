#include "ShellFixture.h"

#include "ui/shell/CDlgAbout.h"
#include "ui/shell/CDlgUserSettings.h"
#include "ui/shell/CDlgUserSettingsCSV.h"
#include "ui/shell/CDlgUsrSettingsUser.h"
#include "ui/shell/FileDigest.h"
#include "ui/shell/UserDataFolderRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

using namespace qrn::ui;
namespace fs = std::filesystem;

class UserDataFolder : public ::testing::Test {
protected:
    QTemporaryDir temp;
    std::string root() const { return temp.path().toStdString(); }
};

TEST_F(UserDataFolder, AppendsTheUnitNumberUnlessTheFolderNamesIt)
{
    struct {
        std::string folder;
        std::string expected;
    } cases[] = {
        {"/Data", "/Data/4711"},
        {"/Data4711", "/Data4711"},
        {"/Data/", "/Data/4711"},
    };
    for (const auto& c : cases) {
        const auto result = applyUserDataFolder("/old", root() + c.folder, "4711");
        ASSERT_TRUE(result) << c.folder;
        EXPECT_EQ(*result, root() + c.expected);
        EXPECT_TRUE(fs::is_directory(*result)) << "the folder written to must exist";
    }
}

TEST_F(UserDataFolder, RefusesEmptyTextsAndFiles)
{
    const std::string file = root() + "/afile";
    std::ofstream(file) << "x";
    EXPECT_FALSE(applyUserDataFolder("/old", "", "1"));
    EXPECT_FALSE(applyUserDataFolder("/old", file, "1"));
    EXPECT_FALSE(applyUserDataFolder("/old", root() + "/missing/deeper", "1")) << "only one level is created";
    // The same folder as before stays as it is (no number appended again).
    EXPECT_EQ(applyUserDataFolder(root(), root(), "1"), root());
}

class UserSettingsDialog : public ShellFixture {
protected:
    QTemporaryDir temp;
};

TEST_F(UserSettingsDialog, OkStaysOpenWithoutAnExistingFolder)
{
    context->userSettings().userDataFolder = "/nowhere";
    CDlgUserSettings dialog(*context);
    QSignalSpy changed(context.get(), &CShellContext::userSettingsChanged);
    for (const QString& folder : {QString(), temp.path() + QStringLiteral("/not-there")}) {
        dialog.userPage()->folderEdit()->setText(folder);
        EXPECT_FALSE(dialog.tryAccept()) << folder.toStdString();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(context->userSettings().userDataFolder, "/nowhere");
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/not-there"))) << "OK must not create it";
}

TEST_F(UserSettingsDialog, OkTakesEverySettingAndAnnouncesIt)
{
    int ddeCalls = 0;
    context->userSettingsHooks().newestUnitNumber = [] { return std::string("4711"); };
    context->userSettingsHooks().setDdeServer = [&](bool on) { ddeCalls += on ? 1 : 100; };
    CDlgUserSettings dialog(*context);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Benutzereinstellungen : Benutzeroberfläche"));
    dialog.tabs()->setCurrentIndex(1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Benutzereinstellungen : CSV"));

    CDlgUsrSettingsUser* user = dialog.userPage();
    user->folderEdit()->setText(temp.path());
    user->startScreenCombo()->setCurrentIndex(8); // "Fernbedienung"
    user->languageCombo()->setCurrentIndex(1);
    user->modbusColumnBox()->setChecked(true);
    user->ddeServerBox()->setChecked(true);
    user->defaultSiteBox()->setChecked(true);
    dialog.csvPage()->separatorCombo()->setCurrentIndex(1);
    dialog.csvPage()->headerEdit()->setText(QStringLiteral("%m"));

    QSignalSpy changed(context.get(), &CShellContext::userSettingsChanged);
    QSignalSpy language(context.get(), &CShellContext::languageChanged);
    ASSERT_TRUE(dialog.tryAccept());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const sUserSettings& s = context->userSettings();
    EXPECT_EQ(s.userDataFolder, temp.path().toStdString() + "/4711");
    EXPECT_EQ(context->folders().userData.toStdString(), s.userDataFolder);
    EXPECT_EQ(s.startScreen, 8);
    EXPECT_EQ(s.language, 1);
    EXPECT_EQ(context->language(), 1);
    EXPECT_TRUE(s.modbusColumn);
    EXPECT_TRUE(s.ddeServer);
    EXPECT_EQ(ddeCalls, 1);
    EXPECT_EQ(s.defaultSite, "Raffinerie");
    EXPECT_EQ(s.csvSeparator, 1);
    EXPECT_EQ(s.columnHeader, "%m");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(language.count(), 1);
}

TEST_F(UserSettingsDialog, StartScreenOutOfRangeSelectsTheDashboard)
{
    context->userSettings().startScreen = 12;
    CDlgUserSettings dialog(*context);
    EXPECT_EQ(dialog.userPage()->startScreenCombo()->currentText(), QStringLiteral("Armaturenbrett"));
}

TEST(FileDigest, Md5OfAFileAndOfNoFile)
{
    QTemporaryDir temp;
    const std::string path = temp.path().toStdString() + "/abc";
    std::ofstream(path, std::ios::binary) << "abc";
    EXPECT_EQ(md5OfFile(path), "900150983cd24fb0d6963f7d28e17f72");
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
    EXPECT_EQ(unreadable.digestText(), QString());
}
