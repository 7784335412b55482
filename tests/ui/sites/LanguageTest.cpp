// The site dialogs in German, English and Russian: every text they show, and every message they
// give, belongs to the language in force.
#include "SitesFixture.h"

#include "../LanguageAudit.h"
#include "core/app/CAppSettings.h"
#include "core/app/CIni.h"
#include "core/base/AtomicFile.h"
#include "ui/sites/CDlgDeviceSettings.h"
#include "ui/sites/CDlgMesswerkNrUnexpected.h"
#include "ui/sites/CDlgRenameDevice.h"
#include "ui/sites/CDlgSiteSelector.h"
#include "ui/sites/CDlgSiteSettings.h"
#include "ui/sites/CSiteTreeControl.h"

#include <QApplication>
#include <QLineEdit>
#include <functional>

namespace qrn::ui {
namespace {

using qrn::test::CLanguageAudit;
using qrn::test::CLanguageInForce;

// Adds an ini file in the test folder and application settings read from it, which the site
// settings dialog needs.
class SiteLanguages : public SitesFixture {
protected:
    // Load runs in the constructor body, after ini and settings have been built in declaration
    // order.
    SiteLanguages() { ini.Load(); }
    CIni ini{file("settings.ini")};
    CAppSettings settings{ini};
};

TEST_F(SiteLanguages, DialogsAndTheirMessagesSpeakTheLanguageInForce)
{
    // A tree with the site Werk in folder Nord and Labor at the top level, for the site selector.
    ASSERT_EQ(writeFileAtomically(file("sites.xml"),
                                  "<sites><folder name=\"Nord\"><site name=\"Werk\"/></folder><site name=\"Labor\"/></sites>"),
              "");
    CDevice& tcp = addTcp("GC-Nord", "10.0.0.1");
    sDeviceRecord serialRecord;
    serialRecord.mbisip = false;
    serialRecord.comport = "/dev/ttyS0";
    CDevice& serial = site.AddDevice(serialRecord, "GC-Sued", 0, 0, false);
    // The site is saved, so that dialogs that read the site file find it on disk.
    ASSERT_EQ(site.SaveSite(), "");

    sDeviceSettingsServices deviceServices;
    deviceServices.site = &site;
    // Level 3 enables every list action, so the audit also covers the texts of the editing
    // controls.
    deviceServices.accessLevel = [] { return 3; };
    deviceServices.userDataFolder = qfolder();
    deviceServices.appDataFolder = qfolder();
    sSiteSettingsServices siteServices;
    siteServices.site = &site;
    siteServices.appDataFolder = qfolder();
    siteServices.settings = &settings;

    // Each dialog as the user sees it; the rename dialogs also refuse a name, so that their
    // messages are heard too.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
    } windows[] = {
        {"site selector", [&] { return std::make_unique<CDlgSiteSelector>(qfolder(), QStringLiteral("Werk")); }},
        {"site settings", [&] { return std::make_unique<CDlgSiteSettings>(siteServices); }},
        {"site settings, refused name",
         [&] {
             // Each name is typed and accepted in turn, so the refusal messages land in boxes for
             // the audit. Labor.xml is rewritten before each try so that the name Labor is already
             // taken.
             auto dialog = std::make_unique<CDlgSiteSettings>(siteServices);
             for (const char* name : {"", "a:b", "usrlist", "Labor"}) {
                 EXPECT_EQ(writeFileAtomically(file("Labor.xml"), "<site/>"), "");
                 dialog->nameField()->setText(QString::fromUtf8(name));
                 dialog->accept();
             }
             return dialog;
         }},
        {"device settings, TCP", [&] { return std::make_unique<CDlgDeviceSettings>(deviceServices, &tcp); }},
        {"device settings, serial", [&] { return std::make_unique<CDlgDeviceSettings>(deviceServices, &serial); }},
        {"rename device",
         [&] {
             // The rename dialog is given GC-Sued as a name in use, and the three names below are
             // typed in turn: a blank, one with a colon and that taken name.
             auto dialog = std::make_unique<CDlgRenameDevice>(QStringLiteral("GC-Nord"), QStringList{"GC-Sued"});
             for (const char* name : {" ", "a:b", "GC-Sued"}) {
                 dialog->nameField()->setText(QString::fromUtf8(name));
                 dialog->accept();
             }
             return dialog;
         }},
        {"measuring unit number changed", [&] { return std::make_unique<CDlgMesswerkNrUnexpected>(tcp, 1234, 999); }},
    };
    // Country names, device, site and folder names, the address, the port path and the typed names
    // are data, so they are excluded from the language check.
    const QStringList data = CountryNames() + QStringList{"GC-Nord", "GC-Sued", "Werk", "Labor", "Nord", "10.0.0.1",
                                                          "/dev/ttyS0", "a:b", "usrlist", "GC", "..."};
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        // The language set here stays in force for the whole pass, so every dialog built in the
        // loop uses it.
        const CLanguageInForce inForce(language);
        const CLanguageAudit audit(language);
        ASSERT_TRUE(audit.loaded());
        for (const auto& window : windows) {
            // boxes is cleared before each window, so the messages checked belong to that window
            // alone.
            boxes.clear();
            std::unique_ptr<QWidget> shown = window.open();
            shown->show();
            QApplication::processEvents();
            QStringList foreign = audit.foreignTexts(*shown, data);
            EXPECT_TRUE(foreign.isEmpty()) << window.name << ": " << foreign.join(" | ").toStdString();
            // Messages are checked apart from the window, because they never appear among its
            // widgets.
            foreign = audit.foreignTexts(boxes, data);
            EXPECT_TRUE(foreign.isEmpty()) << window.name << ", messages: " << foreign.join(" | ").toStdString();
        }
    }
}

} // namespace
} // namespace qrn::ui
