/*
 * Saves PNG pictures of the site selector, site settings, device settings, login, password and
 * number dialogs to the folder named by QRN_PICTURE_DIR, and skips the test when that variable is
 * empty. SetUp applies the program style first, so the pictures show the styled dialogs. save
 * shows each widget, processes pending events so that layout is done, and grabs it into a file
 * named after the dialog.
 */
#include "SitesFixture.h"

#include "core/access/CAccessControl.h"
#include "core/base/AtomicFile.h"
#include "ui/access/CDlgLogin.h"
#include "ui/access/CDlgManagePasswords.h"
#include "ui/controls/Theme.h"
#include "ui/sites/CDlgDeviceSettings.h"
#include "ui/sites/CDlgDeviceSettingsModbus.h"
#include "ui/sites/CDlgMesswerkNrUnexpected.h"
#include "ui/sites/CDlgSiteSelector.h"
#include "ui/sites/CDlgSiteSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

namespace qrn::ui {
namespace {

// Not a check: pictures of the dialogs for a look at the design, written only when
// QRN_PICTURE_DIR names a folder.
class Pictures : public SitesFixture {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("QRN_PICTURE_DIR");
        if (m_dir.isEmpty())
            GTEST_SKIP() << "QRN_PICTURE_DIR not set";
        // Runs only after the skip check, so runs without the variable leave the application style
        // untouched.
        theme::applyProgramStyle(*qApp);
    }
    void save(QWidget& w, const char* name)
    {
        w.show();
        QApplication::processEvents();
        // Writes to dir/name.png; grab().save returns false when the file cannot be written, which
        // the test then reports.
        EXPECT_TRUE(w.grab().save(m_dir + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png")));
    }
    QString m_dir;
};

TEST_F(Pictures, Dialogs)
{
    ASSERT_EQ(writeFileAtomically(file("sites.xml"),
                                  "<sites><folder name=\"Nord\"><folder name=\"Hafen\"><site name=\"Kai\"/></folder>"
                                  "<site name=\"Werk\"/></folder><site name=\"Labor\"/></sites>"),
              "");
    CDlgSiteSelector selector(qfolder(), QStringLiteral("Werk"));
    save(selector, "site_selector");

    site.location = "Leuna";
    site.country = "Deutschland";
    sSiteSettingsServices ss;
    ss.site = &site;
    CDlgSiteSettings settings(ss);
    save(settings, "site_settings");

    CDevice& a = addTcp("GC Nord", "10.0.0.1");
    addTcp("GC Süd", "10.0.0.2");
    sDeviceSettingsServices ds;
    ds.site = &site;
    ds.accessLevel = [] { return 2; };
    CDlgDeviceSettings devices(ds, &a);
    // An unfinished address, so the picture shows the page in the middle of an edit.
    devices.page()->ipAddressField()->setText(QStringLiteral("10.0.0."));
    save(devices, "device_settings");

    std::vector<sJbPw> list{{"anna", "geheim", 1}};
    CAccessControl access{sMasterDigests{}, [&] { return list; }};
    CDlgLogin login(access);
    // The login dialog picks level 2 and is accepted before the picture is taken, so the picture
    // shows the state accept leaves.
    login.levelOption(2)->click();
    login.accept();
    save(login, "login");

    // The password list holds one user whose digest is made from a plain text, as the list
    // expects.
    CDlgManagePasswords passwords({{"anna", CPasswordList::MakeDigest("geheim"), 1}}, {});
    save(passwords, "passwords");

    CDlgMesswerkNrUnexpected number(a, 1234, 999);
    save(number, "messwerknr");
}

} // namespace
} // namespace qrn::ui
