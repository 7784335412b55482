/*
 * Exercises the site settings dialog and the site dialog registrations against the fixture's site
 * "Werk" in a temporary folder. The test class loads the settings file when it is built. It hands
 * the dialog a sSiteSettingsServices whose callbacks record each rename and count each settings
 * change, so a test can check which notifications an OK press sends. The tests cover accepting a
 * rename with new fields, refusing a reserved name, storing the password list in the settings file
 * and reading it back, and the minimum access level each registered command carries.
 */
#include "SitesFixture.h"

#include "core/app/CAppSettings.h"
#include "core/app/CIni.h"
#include "core/base/AtomicFile.h"
#include "core/sites/CSiteTree.h"
#include "core/access/CAccessControl.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CSimpleDeviceList.h"
#include "ui/shell/ShellTypes.h"
#include "ui/sites/CDlgSiteSettings.h"
#include "ui/sites/SiteDialogs.h"

#include <QComboBox>
#include <QLineEdit>

namespace qrn::ui {
namespace {

class SiteSettingsTest : public SitesFixture {
protected:
    // Members are built before this body runs, so settings already refers to ini when Load fills
    // it from the file in the fixture's folder.
    SiteSettingsTest() { ini.Load(); }
    // Each call builds a fresh set of services pointing at the fixture's own site and settings;
    // the callbacks capture this, so a dialog using them must not outlive the test object.
    sSiteSettingsServices services()
    {
        sSiteSettingsServices s;
        s.site = &site;
        s.appDataFolder = qfolder();
        s.settings = &settings;
        s.siteRenamed = [this](const QString& name) { renamedTo << name; };
        s.siteSettingsChanged = [this] { ++changed; };
        return s;
    }
    // Declared before settings, which takes it by reference in its initializer; swapping the two
    // lines would hand settings a CIni not yet built.
    CIni ini{file("settings.ini")};
    CAppSettings settings{ini};
    QStringList renamedTo;
    int changed = 0;
};

// The count is exact, so adding or removing a shipped country name means changing 198 here too.
TEST_F(SiteSettingsTest, CountryListHoldsTheShippedNames)
{
    const QStringList countries = CountryNames();
    EXPECT_EQ(countries.size(), 198);
    EXPECT_TRUE(countries.contains(QStringLiteral("Deutschland")));
}

// Checks that the rename reaches every place that holds the name: the site, the last selected
// site, the rename callback, the file name on disk and the site tree.
TEST_F(SiteSettingsTest, OkRenamesTheSiteAndSavesTheFields)
{
    // An empty result means success, here and for SaveSite below; Werk must sit in the tree and on
    // disk as Werk.xml before the dialog opens, so that the rename can be checked as a move.
    ASSERT_EQ(writeFileAtomically(file("sites.xml"), "<sites><folder name=\"F\"><site name=\"Werk\"/></folder></sites>"), "");
    ASSERT_EQ(site.SaveSite(), "");
    CDlgSiteSettings dialog(services());
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Werk"));
    dialog.nameField()->setText(QStringLiteral("Werk 2"));
    dialog.locationField()->setText(QStringLiteral("Leuna"));
    dialog.clientField()->setText(QStringLiteral("Kunde AG"));
    dialog.countryField()->setEditText(QStringLiteral("Deutschland"));
    // accept runs the dialog's checks directly, without exec, so the result can be read on the
    // next line.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // No message box may appear; on failure the joined texts of all boxes show why.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(site.siteName, "Werk 2");
    EXPECT_EQ(settings.LastSelectedSite(), "Werk 2");
    EXPECT_EQ(renamedTo, QStringList{QStringLiteral("Werk 2")});
    EXPECT_EQ(changed, 1);
    // The old file name must be gone and the new one must hold the typed location and country.
    EXPECT_FALSE(exists(file("Werk.xml")));
    std::string text;
    ASSERT_TRUE(readWholeFile(file("Werk 2.xml"), text));
    EXPECT_NE(text.find("Leuna"), std::string::npos);
    EXPECT_NE(text.find("Deutschland"), std::string::npos);
    EXPECT_NE(CSiteTree::Load(file("sites.xml")).Find("Werk 2"), nullptr);
}

// The reserved name is refused with exactly one warning box, and the location typed beside it is
// not stored either, so the checks run before any field is written.
TEST_F(SiteSettingsTest, RefusedNameKeepsTheDialogOpenAndChangesNothing)
{
    ASSERT_EQ(site.SaveSite(), "");
    CDlgSiteSettings dialog(services());
    dialog.nameField()->setText(QStringLiteral("usrplot"));
    dialog.locationField()->setText(QStringLiteral("Leuna"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("usrplot hat eine spezielle Bedeutung. Benutzen Sie einen anderen Namen.")});
    EXPECT_EQ(site.siteName, "Werk");
    EXPECT_EQ(site.location, "");
    EXPECT_EQ(changed, 0);
}

// The entry with level 0 is dropped: three are saved and two come back. Matches is case-sensitive,
// as the refused "Geheim" shows.
TEST_F(SiteSettingsTest, PasswordListRoundTripsThroughTheSettings)
{
    SavePasswordList(ini, {{"anna", "geheim", 1}, {"bert", "x", 3}, {"nix", "y", 0}});
    // A second CIni reads the file anew, so the test covers what reached disk, not what stayed in
    // memory.
    CIni again(file("settings.ini"));
    again.Load();
    const std::vector<sJbPw> read = ReadPasswordList(again);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "anna");
    EXPECT_TRUE(CPasswordList::Matches(read[0], "geheim"));
    EXPECT_FALSE(CPasswordList::Matches(read[0], "Geheim"));
    EXPECT_EQ(read[1].level, 3);
}

TEST_F(SiteSettingsTest, RegistrationSetsTheCommandsWithTheirLevels)
{
    CSimpleDeviceList devices;
    CShellContext shell(devices);
    // No master digests and an empty password list; registration needs only the services, not a
    // login.
    CAccessControl access{sMasterDigests{}, [] { return std::vector<sJbPw>{}; }};
    sSiteServices s;
    s.site = &site;
    s.access = &access;
    s.settings = &settings;
    s.settingsStore = &ini;
    s.appDataFolder = qfolder();
    registerSiteDialogs(shell, s);
    struct Case { int command; int level; };
    // Only password management needs level 3; the other three commands are open at level 0.
    const Case cases[] = {{cmd::kSiteSettings, 0}, {cmd::kDeviceSettings, 0}, {cmd::kManagePasswords, 3}, {cmd::kLogin, 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(shell.commands().has(c.command)) << c.command;
        EXPECT_EQ(shell.commands().minLevel(c.command), c.level) << c.command;
    }
}

} // namespace
} // namespace qrn::ui
