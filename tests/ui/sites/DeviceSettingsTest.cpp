/*
 * Tests the device settings dialog, which lists the site's devices and edits one of them at a time
 * on a Modbus page. Each test puts devices on the fixture's site and opens the dialog with a
 * service bundle from services(). It then drives the dialog through commit, selectEntry, addEntry
 * and the other list actions. It checks the current entry, the texts collected in boxes and the
 * records the site now holds. Replies to the dialog's questions are queued in answers before the
 * call that asks, and typed page text reaches a device only through commit or a change of
 * selection.
 */
#include "SitesFixture.h"

#include "core/base/CTextCatalog.h"
#include "core/base/Texts.h"
#include "core/base/AtomicFile.h"
#include "../LanguageAudit.h"
#include "ui/sites/CDlgDeviceSettings.h"
#include "ui/sites/CDlgDeviceSettingsModbus.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qrn::ui {
namespace {

class DeviceSettingsTest : public SitesFixture {
protected:
    // Builds the services bound to the fixture's site, with an access level fixed at construction;
    // the default 2 enables adding and, with more than one device, deleting, as
    // ListEditingFollowsTheAccessLevel shows. Both data folders are the same temporary folder.
    sDeviceSettingsServices services(int level = 2)
    {
        sDeviceSettingsServices s;
        s.site = &site;
        // The level is captured by value, so the callback still answers after services() has
        // returned.
        s.accessLevel = [level] { return level; };
        s.userDataFolder = qfolder();
        s.appDataFolder = qfolder();
        return s;
    }
    // Reads a device back through the store's record conversion, so the checks see the stored
    // values and not what the page fields show.
    static sDeviceRecord record(const CDevice& d) { return CSiteStore::RecordFromDevice(d); }
};

TEST_F(DeviceSettingsTest, TwoTcpDevicesCannotShareAnAddress)
{
    CDevice& a = addTcp("A", "10.0.0.1");
    CDevice& b = addTcp("B", "10.0.0.2");
    // Opening on b makes it the current entry; in site order b is index 1.
    CDlgDeviceSettings dialog(services(), &b);
    // In Fatal mode any breach of the item model rules during the test stops it at once.
    QAbstractItemModelTester tester(dialog.deviceList()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(dialog.currentEntry(), 1);
    // Typing a's address into b's page makes the pair a duplicate, but nothing is checked until
    // commit.
    dialog.page()->ipAddressField()->setText(QStringLiteral("10.0.0.1"));

    // The reply false to the discard question keeps the typed text, so commit reports Stay and the
    // page still shows it.
    answers = {false}; // do not discard: stay
    EXPECT_EQ(dialog.commit(false), CDlgDeviceSettings::ECommit::Stay);
    EXPECT_EQ(boxes.value(0), QStringLiteral("IP-Adresse doppelt belegt\n(A)\n\nÄnderungen verwerfen?"));
    EXPECT_EQ(dialog.page()->ipAddressField()->text(), QStringLiteral("10.0.0.1")) << "the typed text stays";
    answers = {false};
    // The refused text is still on the page, so selectEntry asks again; replying false keeps entry
    // 1 current.
    EXPECT_FALSE(dialog.selectEntry(0)) << "switching is refused while the page is refused and kept";
    EXPECT_EQ(dialog.currentEntry(), 1);

    // Discarding resets the page from b's record, so commit finds nothing to store and reports
    // Unchanged; both records keep their addresses.
    answers = {true}; // discard
    EXPECT_EQ(dialog.commit(false), CDlgDeviceSettings::ECommit::Unchanged);
    EXPECT_EQ(dialog.page()->ipAddressField()->text(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(record(b).ipadresse, "10.0.0.2");
    EXPECT_EQ(record(a).ipadresse, "10.0.0.1");
}

// The demo site: every simulated device on 127.0.0.1, each on its own port. Moving through the
// list and adding a device asks nothing; the same pair address:port still does.
TEST_F(DeviceSettingsTest, DevicesOnOneAddressWithTheirOwnPortsAreDifferentDevices)
{
    for (int i = 0; i < 3; ++i) {
        sDeviceRecord r;
        r.ipadresse = "127.0.0.1";
        r.ipport = 15020 + i;
        site.AddDevice(r, "GC-" + std::to_string(i), 0, 0, false);
    }
    CDlgDeviceSettings dialog(services(), site.Devices().front().get());
    EXPECT_TRUE(dialog.selectEntry(1));
    EXPECT_TRUE(dialog.selectEntry(2));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // Setting entry 2's port to 15020 gives it GC-0's address and port, so commit raises the
    // duplicate question naming GC-0.
    dialog.page()->ipPortField()->setText(QStringLiteral("15020"));
    answers = {false};
    EXPECT_EQ(dialog.commit(false), CDlgDeviceSettings::ECommit::Stay);
    EXPECT_EQ(boxes.value(0), QStringLiteral("IP-Adresse doppelt belegt\n(GC-0)\n\nÄnderungen verwerfen?"));

    // The list buttons are pictures with their names as tool tips, not characters of a font.
    for (QPushButton* button : {dialog.addButton(), dialog.deleteButton()}) {
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
}

// The dialog speaks the language in force, and its text buttons keep their words whole beside
// the list of devices.
TEST_F(DeviceSettingsTest, SpeaksTheLanguageAndKeepsItsWordsWhole)
{
    addTcp("GC-Nord", "10.0.0.1");
    // Counts 0, 1, 2 in step with the three catalogs and feeds the audit for each pass.
    int language = 0;
    for (const char* catalog : {"", "/lang/en.tsv", "/lang/ru.tsv"}) {
        std::vector<std::string> warnings;
        // The empty entry installs no catalog, which leaves the built-in German texts that the
        // other tests expect; the other entries load from the source tree.
        SetTextCatalog(*catalog ? CTextCatalog::LoadFile(std::string(QRN_SOURCE_DIR) + catalog, warnings) : nullptr);
        CDlgDeviceSettings dialog(services(), site.Devices().front().get());
        // The dialog is shown and events are processed so that layout has set the buttons' final
        // widths before they are measured.
        dialog.show();
        QApplication::processEvents();
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text().isEmpty() || !button->isVisible())
                continue;
            // The width the text needs plus 18 pixels on each side; for example, a text 60 pixels
            // wide needs a button at least 96 wide.
            const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * 18;
            EXPECT_GE(button->width(), needed) << catalog << " " << button->text().toStdString();
        }
        // The post-increment gives the audit 0 on the first pass, which matches the catalog in
        // force.
        const qrn::test::CLanguageAudit audit(language++);
        // The device name and the bare "GC" are data and are excluded from the language check.
        const QStringList foreign = audit.foreignTexts(dialog, {QStringLiteral("GC-Nord"), QStringLiteral("GC")});
        EXPECT_TRUE(foreign.isEmpty()) << catalog << ": " << foreign.join(" | ").toStdString();
    }
    // Resets the catalog so that later tests see the built-in texts again.
    SetTextCatalog(nullptr);
}

TEST_F(DeviceSettingsTest, SwitchingAsksToSaveAndNoRestores)
{
    CDevice& a = addTcp("A", "10.0.0.1");
    addTcp("B", "10.0.0.2");
    CDlgDeviceSettings dialog(services(), &a);
    // A is stored with port 502, as the check below shows; typing 503 leaves an unsaved change.
    dialog.page()->ipPortField()->setText(QStringLiteral("503"));

    // Replying No to the save question still lets the switch happen, and A keeps port 502.
    answers = {false};
    EXPECT_TRUE(dialog.selectEntry(1));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Änderungen speichern?")});
    EXPECT_EQ(record(a).ipport, 502) << "No keeps the old values";
    EXPECT_EQ(dialog.currentEntry(), 1);
    EXPECT_EQ(dialog.page()->ipAddressField()->text(), QStringLiteral("10.0.0.2"));

    // Nothing changed on B, so the switch back asks nothing and boxes still holds one text.
    ASSERT_TRUE(dialog.selectEntry(0)) << "nothing changed on B: no question";
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(dialog.page()->ipPortField()->text(), QStringLiteral("502"));
    dialog.page()->ipPortField()->setText(QStringLiteral("503"));
    // Replying Yes stores 503 in A and writes the site file during the switch.
    answers = {true};
    EXPECT_TRUE(dialog.selectEntry(1));
    EXPECT_EQ(record(a).ipport, 503);
    EXPECT_TRUE(exists(site.GetSiteFilePath())) << "the change is saved at once";
}

// A serial device whose ports start at 600 and 5000; clearing the fields shows the address hint,
// yet commit stores the device without a question and fills the empty ports with 502 and 4831.
TEST_F(DeviceSettingsTest, SerialDeviceGetsDefaultPortsForEmptyFields)
{
    sDeviceRecord serial;
    serial.mbisip = false;
    serial.comport = "/dev/ttyS0";
    serial.ipport = 600;
    serial.vnc_ipport = 5000;
    CDevice& d = site.AddDevice(serial, "S", 0, 0, false);
    CDlgDeviceSettings dialog(services(), &d);
    dialog.page()->ipAddressField()->clear();
    dialog.page()->ipPortField()->clear();
    dialog.page()->vncPortField()->clear();
    EXPECT_EQ(dialog.page()->hintLine()->text(), QStringLiteral("bitte wählen Sie eine IP-Adresse"));
    EXPECT_EQ(dialog.commit(false), CDlgDeviceSettings::ECommit::Changed);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(record(d).ipport, 502);
    EXPECT_EQ(record(d).vnc_ipport, 4831);
}

TEST_F(DeviceSettingsTest, FirstNeverCommittedEntryCancelledClosesTheDialog)
{
    // Without a device the dialog starts with one new, uncommitted entry that has no device behind
    // it.
    CDlgDeviceSettings dialog(services(), nullptr);
    ASSERT_EQ(dialog.entryCount(), 1);
    EXPECT_EQ(dialog.entryName(0), QStringLiteral("neuer GC 1"));
    EXPECT_EQ(dialog.entryDevice(0), nullptr);
    // accept commits that empty entry, which fails with the invalid address question; discarding
    // removes the only entry, so the dialog ends as Rejected with nothing added to the site and no
    // file written.
    answers = {true}; // "ungültige IP-Adresse": discard
    dialog.accept();
    EXPECT_EQ(boxes.value(0), QStringLiteral("ungültige IP-Adresse\n\nÄnderungen verwerfen?"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.entryCount(), 0);
    EXPECT_TRUE(site.Devices().empty());
    EXPECT_FALSE(exists(site.GetSiteFilePath())) << "nothing was written";
}

TEST_F(DeviceSettingsTest, NewEntryBecomesADeviceOnCommit)
{
    // A device already named "neuer GC 3" means the next new entry is named "neuer GC 4", and the
    // nullptr start adds no extra entry when devices exist.
    addTcp("neuer GC 3", "10.0.0.1");
    CDlgDeviceSettings dialog(services(), nullptr);
    dialog.addEntry();
    ASSERT_EQ(dialog.entryCount(), 2);
    EXPECT_EQ(dialog.entryName(1), QStringLiteral("neuer GC 4"));
    EXPECT_TRUE(dialog.page()->ipAddressField()->text().isEmpty()) << "text fields start empty";
    dialog.page()->ipAddressField()->setText(QStringLiteral("10.0.0.9"));
    // Once an address is typed, the hint line is empty.
    EXPECT_TRUE(dialog.page()->hintLine()->text().isEmpty());
    // accept commits the new entry, which becomes the site's second device with the typed address.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(site.Devices().size(), 2u);
    EXPECT_EQ(site.Devices()[1]->Name(), "neuer GC 4");
    EXPECT_EQ(record(*site.Devices()[1]).ipadresse, "10.0.0.9");
}

TEST_F(DeviceSettingsTest, ListEditingFollowsTheAccessLevel)
{
    struct Case { int level; bool twoDevices; bool add; bool del; };
    // Level 1 enables neither button; level 2 enables delete only when there are two devices;
    // level 3 enables both.
    const Case cases[] = {{1, true, false, false}, {2, true, true, true}, {2, false, true, false}, {3, true, true, true}};
    for (const Case& c : cases) {
        // Each case starts from an empty site, so that the device count is the one the case names.
        while (!site.Devices().empty())
            site.RemoveDevice(*site.Devices().back());
        addTcp("A", "10.0.0.1");
        if (c.twoDevices)
            addTcp("B", "10.0.0.2");
        CDlgDeviceSettings dialog(services(c.level), nullptr);
        EXPECT_EQ(dialog.addButton()->isEnabled(), c.add) << "level " << c.level;
        EXPECT_EQ(dialog.deleteButton()->isEnabled(), c.del) << "level " << c.level;
    }
}

TEST_F(DeviceSettingsTest, DeleteAsksAndRemovesTheDevice)
{
    addTcp("A", "10.0.0.1");
    CDevice& b = addTcp("B", "10.0.0.2");
    auto s = services();
    int asked = 0;
    // The callback refuses the first removal and allows every later one.
    s.mayRemoveDevice = [&](CDevice&) { return ++asked > 1; }; // the first time a view refuses
    CDlgDeviceSettings dialog(s, &b);
    // The refused removal ends silently: no question is asked and no device is removed.
    dialog.deleteEntry();
    EXPECT_EQ(site.Devices().size(), 2u);
    EXPECT_TRUE(boxes.isEmpty());
    // Now removal is allowed, so the dialog asks; the reply No keeps B.
    answers = {false};
    dialog.deleteEntry();
    EXPECT_EQ(boxes.value(0), QStringLiteral("Soll der GC B wirklich gelöscht werden?"));
    EXPECT_EQ(site.Devices().size(), 2u);
    // The third call removes B, and the selection falls back to the one remaining entry.
    dialog.deleteEntry();
    ASSERT_EQ(site.Devices().size(), 1u);
    EXPECT_EQ(dialog.entryCount(), 1);
    EXPECT_EQ(dialog.currentEntry(), 0);
}

TEST_F(DeviceSettingsTest, MoveAndRenameGoThroughTheSite)
{
    addTcp("A", "10.0.0.1");
    addTcp("B", "10.0.0.2");
    CDevice& c = addTcp("C", "10.0.0.3");
    auto s = services();
    // The stub checks that it gets C's name and the other names in site order without C, then
    // returns the new name.
    s.askNewName = [](QWidget*, const QString& current, const QStringList& others) {
        EXPECT_EQ(current, QStringLiteral("C"));
        EXPECT_EQ(others, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        return QStringLiteral("Chromat");
    };
    CDlgDeviceSettings dialog(s, &c);
    // Moving to 0 reorders the site itself, and the list and the selection follow C.
    dialog.moveEntry(0);
    EXPECT_EQ(site.Devices()[0].get(), &c);
    EXPECT_EQ(dialog.entryName(0), QStringLiteral("C"));
    EXPECT_EQ(dialog.currentEntry(), 0);
    dialog.moveEntry(1);
    EXPECT_EQ(site.Devices()[1].get(), &c);
    // INT_MAX lands C at the last position, index 2 of 3.
    dialog.moveEntry(INT_MAX);
    EXPECT_EQ(site.Devices()[2].get(), &c);
    dialog.renameEntry();
    EXPECT_EQ(c.Name(), "Chromat");
    EXPECT_EQ(dialog.entryName(2), QStringLiteral("Chromat"));
}

TEST_F(DeviceSettingsTest, ExportRefusesTheSiteFileAndImportReplacesTheDevices)
{
    addTcp("A", "10.0.0.1");
    auto s = services();
    // The first target is the site file itself, which export refuses with a message.
    QString exportTo = QString::fromStdString(site.GetSiteFilePath());
    // Both choosers capture exportTo by reference, so each reassignment below redirects the next
    // export or import.
    s.chooseExportFile = [&](QWidget*, const QString&, const QString&) { return exportTo; };
    s.chooseImportFile = [&](QWidget*, const QString&, const QString&) { return exportTo; };
    CDlgDeviceSettings dialog(s, nullptr);
    dialog.exportConfiguration();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Export kann nicht nach %1 erfolgen").arg(exportTo)});
    exportTo = QString::fromStdString(file("export.xml"));
    dialog.exportConfiguration();
    ASSERT_TRUE(exists(file("export.xml")));

    // An import file holding two devices, X and Y; the helper returns an empty string on success.
    ASSERT_EQ(writeFileAtomically(file("import.xml"),
                                  "<site><devices><device><name>X</name><ipadresse>10.1.1.1</ipadresse></device>"
                                  "<device><name>Y</name><ipadresse>10.1.1.2</ipadresse></device></devices></site>"),
              "");
    exportTo = QString::fromStdString(file("import.xml"));
    boxes.clear();
    // Import asks once, then replaces the dialog's entries with the file's devices and selects the
    // first.
    dialog.importConfiguration();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Sind Sie sicher?")});
    ASSERT_EQ(dialog.entryCount(), 2);
    EXPECT_EQ(dialog.entryName(0), QStringLiteral("X"));
    EXPECT_EQ(dialog.entryName(1), QStringLiteral("Y"));
    EXPECT_EQ(dialog.page()->ipAddressField()->text(), QStringLiteral("10.1.1.1")) << "the first device was selected";

    // Text that is not XML: import shows the question and a second message, and the two entries
    // stay.
    ASSERT_EQ(writeFileAtomically(file("bad.xml"), "not xml"), "");
    exportTo = QString::fromStdString(file("bad.xml"));
    boxes.clear();
    dialog.importConfiguration();
    EXPECT_EQ(boxes.size(), 2) << "the question and why nothing was read";
    EXPECT_EQ(dialog.entryCount(), 2);
}

TEST_F(DeviceSettingsTest, StartUpShowsTheDialogOnlyWhileADeviceLacksItsAddress)
{
    addTcp("A", "10.0.0.1");
    // With every device holding an address, completeDevices returns true without showing anything,
    // even with no parent and access level 0.
    EXPECT_TRUE(CDlgDeviceSettings::completeDevices(nullptr, services(0))) << "nothing to ask";
}

} // namespace
} // namespace qrn::ui
