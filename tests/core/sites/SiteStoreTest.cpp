/*
 * Fixture tests of CSiteStore, which keeps the devices of a site in order, loads and saves the
 * site file in its folder, and tells observers about changes. Each test gets a fresh temporary
 * folder and an empty matrix, so no device is identified, and an observer records every change,
 * each removed name and each rename as old>new. The tests cover loading into existing devices
 * versus fresh ones, refusing broken files, saving with owner-only permissions, moving per-device
 * files on rename, ordering, site file paths, the rename check and mapping a record onto Modbus
 * settings.
 */
#include "core/base/CMessageLists.h"
#include "core/base/AtomicFile.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/sites/CSiteStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace qrn {
namespace {

class SiteStore : public ::testing::Test {
protected:
    SiteStore()
    {
        // Both settings are made in the constructor before any test adds or loads a device.
        store.startDevices = false;
        store.siteName = "Werk";
        // For DeviceRemoving the device is still valid when the observer reads its name.
        store.AddObserver([this](ESiteChange change, CDevice* device, const std::string& oldName) {
            changes.push_back(change);
            if (change == ESiteChange::DeviceRemoving)
                removed.push_back(device->Name());
            if (change == ESiteChange::DeviceRenamed)
                renamed.push_back(oldName + ">" + device->Name());
        });
    }
    ~SiteStore() override
    {
        // The error_code overload keeps cleanup from throwing inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    std::string file(const std::string& name) const { return m_folder + "/" + name; }
    void write(const std::string& name, const std::string& text) { ASSERT_EQ(writeFileAtomically(file(name), text), ""); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& d : store.Devices())
            out.push_back(d->Name());
        return out;
    }
    static std::string siteOf(const std::vector<std::string>& deviceNames, const std::string& extra = "")
    {
        std::string text = "<site client=\"Kunde\" location=\"Ort\"><devices>";
        for (const auto& n : deviceNames)
            text += "<device><name>" + n + "</name><ipadresse>10.0.0." + std::to_string(n.size()) +
                    "</ipadresse><state_messwerknr>2</state_messwerknr></device>";
        return text + "</devices>" + extra + "</site>";
    }

    static std::string makeFolder()
    {
        std::random_device rd;
        // Two random numbers make clashes between folders of different runs unlikely.
        auto path = std::filesystem::temp_directory_path() / ("qrn-site-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
        return path.string();
    }

    // Declared before store, so the folder exists when store is constructed with it; members are
    // initialised in declaration order, which matrix, model and store also rely on.
    std::string m_folder = makeFolder();
    CVariableMatrix matrix; // empty: no device is identified in these tests
    CValueModel model{matrix};
    CMessageLists messages;
    CDeviceEvents events;
    CSiteStore store{m_folder, model, messages, events};
    std::vector<ESiteChange> changes;
    std::vector<std::string> removed, renamed;
};

TEST_F(SiteStore, LoadingThreeDevicesIntoFiveUpdatesInPlaceAndRemovesTheLastTwoLastFirst)
{
    for (const char* n : {"A", "B", "C", "D", "E"})
        store.AddDevice({}, n, 0, 0, false);
    CDevice* first = store.Devices()[0].get();
    write("import.xml", siteOf({"X", "YY", "ZZZ"}, "<usrlist><list name=\"L\"/></usrlist><unknown/>"));
    // With true the store saves its site file afterwards: Werk.xml, named after siteName, is read
    // back below.
    ASSERT_EQ(store.LoadSite(file("import.xml"), true), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"X", "YY", "ZZZ"}));
    // The first device object is the same pointer, so it was updated rather than recreated.
    EXPECT_EQ(store.Devices()[0].get(), first);
    // The two surplus devices are removed from the end, the last one first.
    EXPECT_EQ(removed, (std::vector<std::string>{"E", "D"}));
    EXPECT_EQ(store.client, "Kunde");
    // An attribute missing from the file resets the site value to empty.
    EXPECT_EQ(store.country, "");
    EXPECT_EQ(store.Devices()[1]->Master().Settings().ipAddress, "10.0.0.2");
    // In place the state is taken as read; a state 2 is not turned into 0 there.
    EXPECT_EQ(store.Devices()[0]->stateMesswerknr, 2);

    sSiteFile saved;
    std::string bytes;
    // The unknown element is dropped while usrlist is kept as raw text.
    ASSERT_TRUE(readWholeFile(file("Werk.xml"), bytes));
    ASSERT_EQ(ParseSiteFile(bytes, saved), "");
    EXPECT_EQ(saved.devices.size(), 3u);
    EXPECT_EQ(saved.usrlist, (std::vector<std::string>{"<usrlist><list name=\"L\"/></usrlist>"}));

    // An import appends the file's gas presets to the list.
    write("presets.xml", siteOf({"X", "YY", "ZZZ"}, "<aga10presets><preset name=\"P\"/></aga10presets>"));
    ASSERT_EQ(store.LoadSite(file("presets.xml"), true), "");
    // Loading the same file twice gives two presets, so presets are appended without checking for
    // duplicates.
    ASSERT_EQ(store.LoadSite(file("presets.xml"), true), "");
    EXPECT_EQ(store.GasPresets().size(), 2u);
}

TEST_F(SiteStore, NewDevicesFromAFileStartInStateZeroAndStartUpWritesNothing)
{
    write("Werk.xml", siteOf({"A", "B"}));
    // The write time is kept to prove the start-up load (false) does not rewrite the file.
    const auto before = std::filesystem::last_write_time(file("Werk.xml"));
    ASSERT_EQ(store.LoadSite(file("Werk.xml"), false), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    // The file says state 2, but a device newly created from a file starts at 0.
    EXPECT_EQ(store.Devices()[0]->stateMesswerknr, 0);
    EXPECT_EQ(std::filesystem::last_write_time(file("Werk.xml")), before);
    // This load also sends no change to the observer.
    EXPECT_TRUE(changes.empty());
}

TEST_F(SiteStore, ABrokenSiteFileChangesNothing)
{
    store.AddDevice({}, "A", 1, 1, false);
    store.client = "before";
    // The site element is never closed, so the text is not well-formed XML.
    write("bad.xml", "<site client=\"new\"><devices><device><name>B</name></device></devices>");
    EXPECT_NE(store.LoadSite(file("bad.xml"), true), "");
    EXPECT_NE(store.LoadSite(file("missing.xml"), true), "");
    write("other.xml", "<sites/>");
    EXPECT_NE(store.LoadSite(file("other.xml"), true), "");
    // After three refused loads the device list, the client and the observer's record are all
    // unchanged.
    EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(store.client, "before");
    EXPECT_TRUE(changes.empty());
}

TEST_F(SiteStore, SaveWritesTheDevicesStateAndAPrivateFile)
{
    sDeviceRecord record;
    record.ipadresse = "192.168.1.5";
    record.ipport = 1502;
    record.mbadr = 9;
    record.vnc_password = "geheim";
    record.http_password = "web";
    record.ignore_messwerknr = true;
    record.diagnosis.snr_min_alarm = 12.5;
    record.comport = "/dev/ttyS1"; // not applied: serial settings come from the command line
    CDevice& device = store.AddDevice(record, "GC1", 4711, 1, true);
    // The record is read back from the device, where the serial port was not applied.
    EXPECT_EQ(CSiteStore::RecordFromDevice(device).comport, "");
    sDeviceRecord expected = record;
    expected.comport = "";
    EXPECT_EQ(CSiteStore::RecordFromDevice(device), expected);

    struct stat info{};
    ASSERT_EQ(::stat(file("Werk.xml").c_str(), &info), 0);
    // Only the owner may read and write the site file, as it holds passwords.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string bytes;
    ASSERT_TRUE(readWholeFile(file("Werk.xml"), bytes));
    sSiteFile saved;
    ASSERT_EQ(ParseSiteFile(bytes, saved), "");
    ASSERT_EQ(saved.devices.size(), 1u);
    EXPECT_EQ(saved.devices[0].record, expected);
    EXPECT_EQ(saved.devices[0].messwerknr, 4711u);
    // Adding the device reported exactly one DeviceList change.
    EXPECT_EQ(changes, (std::vector<ESiteChange>{ESiteChange::DeviceList}));
}

TEST_F(SiteStore, RenameMovesThePerDeviceFiles)
{
    CDevice& x = store.AddDevice({}, "X", 0, 0, false);
    write("X_isp.xml", "isp");
    write("X.par.cfg", "par");
    store.RenameDevice(x, "Y");
    EXPECT_EQ(x.Name(), "Y");
    // Only files that existed are moved; no Y.ref.csv is created.
    EXPECT_TRUE(std::filesystem::exists(file("Y_isp.xml")));
    EXPECT_TRUE(std::filesystem::exists(file("Y.par.cfg")));
    EXPECT_FALSE(std::filesystem::exists(file("X_isp.xml")));
    EXPECT_FALSE(std::filesystem::exists(file("Y.ref.csv")));
    EXPECT_EQ(renamed, (std::vector<std::string>{"X>Y"}));
    EXPECT_TRUE(std::filesystem::exists(file("Werk.xml")));

    // A name that is no file name keeps its parameter files under the safe form of the name.
    write("Y.ref.csv", "ref");
    // "a/b" is stored under "a_b", while Y_isp.xml is not moved in this case.
    store.RenameDevice(x, "a/b");
    EXPECT_TRUE(std::filesystem::exists(file("a_b.par.cfg")));
    EXPECT_TRUE(std::filesystem::exists(file("a_b.ref.csv")));
    EXPECT_TRUE(std::filesystem::exists(file("Y_isp.xml")));
}

TEST_F(SiteStore, MoveAndRemoveKeepTheOrder)
{
    for (const char* n : {"A", "B", "C", "D"})
        store.AddDevice({}, n, 0, 0, false);
    // The device is taken out and reinserted at the target index: A moves from 0 to 2.
    store.MoveDevice(0, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", "A", "D"}));
    store.MoveDevice(3, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"D", "B", "C", "A"}));
    // RemoveDevice sends DeviceRemoving, so only B is recorded.
    store.RemoveDevice(*store.FindDevice("B"));
    EXPECT_EQ(names(), (std::vector<std::string>{"D", "C", "A"}));
    EXPECT_EQ(removed, (std::vector<std::string>{"B"}));
}

TEST_F(SiteStore, SiteFilePathOfTheModes)
{
    store.siteName = "A/B";
    // With a site name, the path is built from it, with '/' replaced.
    EXPECT_EQ(store.GetSiteFilePath(), file("A_B.xml"));
    store.commandLineDeviceMode = true;
    // In command-line device mode the path comes from the first device's name, so with no device
    // it is just ".xml".
    EXPECT_EQ(store.GetSiteFilePath(), file(".xml"));
    store.AddDevice({}, "GC:1", 0, 0, false);
    EXPECT_EQ(store.GetSiteFilePath(), file("GC_1.xml"));
}

TEST(DeviceRename, Rules)
{
    // Names are trimmed first; a name equal to the current one cancels, and blanks, names with
    // characters like / or | and exact duplicates are refused with the number shown. The check is
    // case sensitive, so "ost" passes.
    const std::vector<std::string> others = {"Ost", "West"};
    const struct {
        const char* typed;
        sRenameCheck expected;
    } cases[] = {
        {" Nord ", {sRenameCheck::Cancel, "Nord", 0}},
        {"   ", {sRenameCheck::Refused, "", 765}},
        {"a/b", {sRenameCheck::Refused, "a/b", 806}},
        {"x|y", {sRenameCheck::Refused, "x|y", 806}},
        {"Ost", {sRenameCheck::Refused, "Ost", 939}},
        {"ost", {sRenameCheck::Accepted, "ost", 0}},
        {" Süd ", {sRenameCheck::Accepted, "Süd", 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDeviceRename("Nord", c.typed, others), c.expected) << c.typed;
}

TEST(DeviceRecord, MapsOntoTheMasterSettings)
{
    sDeviceRecord r;
    r.mbisip = false;
    r.mbadr = 3;
    r.ipadresse = "h";
    r.ipport = 7;
    r.comport = "/dev/ttyUSB1";
    r.baud = 9600;
    r.bps = "8E1";
    r.mbtimeout = 100;
    const sModbusSettings s = ToModbusSettings(r);
    // The record maps onto the settings in this order: TCP flag, address, port, serial port, baud,
    // framing, timeout, and the Modbus address last.
    EXPECT_EQ(s, (sModbusSettings{false, "h", 7, "/dev/ttyUSB1", 9600, "8E1", 100, 3}));
}

} // namespace
} // namespace qrn
