/*
 * Runs CCustomLists, the collection of predefined, user and site value lists, against a real
 * CSiteStore holding three devices A, B and C, each test with its own temporary folders. The
 * fixture wires the two together: the collection asks the store for its devices, saves through
 * SaveSite, and reads and builds site lists through hooks in the site file. It also hears
 * DeviceRemoving so it can prune entries. Replace adds, edits or deletes a list and returns a
 * problem text, empty on success; an observer records each Replaced pair and counts every other
 * change.
 */
#include "../device/DeviceTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/lists/CCustomLists.h"
#include "core/sites/CSiteStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qrn {
namespace {

using test::shippedMatrix;

const CDeviceValue* var(const char* macro)
{
    // Returns the shipped matrix's variable for a macro, found with a null first argument; entries
    // built from it point into that matrix.
    return shippedMatrix().find(nullptr, macro);
}

ListPtr makeList(int kind, const std::string& title, std::vector<CListEntry> entries, int mode = 0)
{
    // The two empty strings are the German and Russian titles. The list is shared as const, so an
    // edit is a new list passed to Replace while holders of the old pointer keep it whole.
    return std::make_shared<const sValueList>(sValueList{kind, mode, title, "", "", std::move(entries)});
}

// The collection on a real site store with three devices, files in a folder of its own.
class CustomLists : public ::testing::Test {
protected:
    CustomLists()
    {
        store.startDevices = false;
        store.siteName = "Werk";
        // The callback builds a fresh vector from the store on every call, so the positions the
        // collection sees follow removals.
        lists.SetDevices([this] {
            std::vector<CDevice*> out;
            for (const auto& d : store.Devices())
                out.push_back(d.get());
            return out;
        });
        // The collection writes the default list's title into this string, which the tests read
        // back after renames and deletes.
        lists.SetDefaultListSetting(&defaultSetting);
        lists.SetSiteSaver([this] { return store.SaveSite(); });
        store.SetSiteListHooks([this](const std::vector<std::string>& e) { lists.ReadSiteLists(e); },
                               [this] { return lists.BuildSiteLists(); });
        // The handler dereferences the device, so the store must notify while the device still
        // exists.
        store.AddObserver([this](ESiteChange change, CDevice* device, const std::string&) {
            if (change == ESiteChange::DeviceRemoving)
                lists.DeviceRemoved(*device);
        });
        lists.AddObserver([this](EListChange change, const ListPtr& oldList, const ListPtr& newList) {
            if (change == EListChange::Replaced)
                replaced.emplace_back(oldList, newList);
            else
                ++changed;
        });
        for (const char* n : {"A", "B", "C"})
            store.AddDevice({}, n, 0, 0, false);
    }

    // Positions follow the store's current order, so after a removal the same index names a
    // different device.
    CDevice* device(int i) const { return store.Devices()[static_cast<std::size_t>(i)].get(); }
    std::string path(const std::string& name) const { return folder.path() + "/" + name; }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const ListPtr& list : lists.Lists())
            out.push_back(list->title);
        return out;
    }

    test::TempFolder folder;
    test::TempFolder programFolder;
    CValueModel model{shippedMatrix()};
    CMessageLists messages;
    CDeviceEvents events;
    // Declared after folder, model, messages and events because members are constructed in
    // declaration order and the store's constructor takes them.
    CSiteStore store{folder.path(), model, messages, events};
    CCustomLists lists{shippedMatrix()};
    std::string defaultSetting;
    std::vector<std::pair<ListPtr, ListPtr>> replaced;
    int changed = 0;
};

TEST_F(CustomLists, LoadsPredefinedThenUserListsAndSavesUserChangesToUsrlistXml)
{
    ASSERT_EQ(writeFileAtomically(programFolder.path() + "/deflist.xml",
                                  "<usrlist><vlist title=\"P\"><entry macro=\"Ho_S1\" device=\"SELECTED_DEVICE\"/></vlist></usrlist>"), "");
    ASSERT_EQ(writeFileAtomically(path("usrlist.xml"),
                                  "<usrlist><vlist title=\"U\" title_de=\"Ü\" title_ru=\"Ю\"><entry macro=\"Ho_S1\" device=\"ALL_DEVICE\"/></vlist></usrlist>"), "");
    // Load reads the program folder's deflist.xml before the user folder's usrlist.xml, so the
    // predefined P precedes U, and an empty return means no problem.
    EXPECT_TRUE(lists.Load(programFolder.path(), folder.path()).empty());
    ASSERT_EQ(titles(), (std::vector<std::string>{"P", "U"}));
    EXPECT_EQ(lists.Lists()[0]->kind, kListPredefined);
    // ALL_DEVICE entries give the list kModeAllDevices.
    EXPECT_EQ(lists.Lists()[1]->mode, kModeAllDevices);

    // An upgrade list keeps its mode and the translated titles survive the file.
    EXPECT_EQ(lists.Replace(nullptr, makeList(kListUser, "Neu", {{-1, nullptr, var("CalMode")}}, kModeUpgrade)), "");
    // A second collection reading the same folders shows that the Replace above already wrote
    // usrlist.xml. The new list comes last, after P and U.
    CCustomLists again(shippedMatrix());
    again.Load(programFolder.path(), folder.path());
    ASSERT_EQ(again.Lists().size(), 3u);
    EXPECT_EQ(again.Lists()[1]->title_de, "Ü");
    EXPECT_EQ(again.Lists()[1]->title_ru, "Ю");
    EXPECT_EQ(again.Lists()[2]->mode, kModeUpgrade);
}

TEST_F(CustomLists, TheParameterWriterIsOfferedTheListsTheUserMadeAsBlacklists)
{
    ASSERT_EQ(writeFileAtomically(programFolder.path() + "/deflist.xml",
                                  "<usrlist><vlist title=\"P\"><entry macro=\"Ho_S1\" device=\"SELECTED_DEVICE\"/></vlist></usrlist>"), "");
    lists.Load(programFolder.path(), folder.path());
    ASSERT_EQ(lists.Replace(nullptr, makeList(kListUser, "U", {{-1, nullptr, var("CalMode")}, {-2, nullptr, var("Ho_S1")}})), "");
    ASSERT_EQ(lists.Replace(nullptr, makeList(kListSite, "S", {{0, device(1), var("CabinetTemp")}}, kModeSiteDevices)), "");
    const ICustomLists& blacklists = lists;
    // Only lists made by the user are offered: U and the site list S, in the order added, but not
    // the predefined P.
    EXPECT_EQ(blacklists.UserListTitles(), (std::vector<std::string>{"U", "S"}));
    std::set<std::string> macros;
    // MacrosOfList fills the set with each entry's macro and returns true when the title exists.
    EXPECT_TRUE(blacklists.MacrosOfList("U", macros));
    EXPECT_EQ(macros, (std::set<std::string>{"CalMode", "Ho_S1"}));
}

TEST_F(CustomLists, TheIniFileIsConvertedOnlyWhenUsrlistXmlCannotBeRead)
{
    // Indented lines are macros under the unindented title before them; Leer has none and is not
    // imported.
    ASSERT_EQ(writeFileAtomically(path("usrlist.ini"), "Alt\n  Ho_S1\nLeer\n"), "");
    // A truncated XML file counts as unreadable, which triggers the ini conversion.
    ASSERT_EQ(writeFileAtomically(path("usrlist.xml"), "<usrlist><vlist"), "");
    // The conversion is not reported as a problem, and its result is written back as usrlist.xml.
    EXPECT_TRUE(lists.Load(programFolder.path(), folder.path()).empty());
    ASSERT_EQ(titles(), (std::vector<std::string>{"Alt"}));
    std::string written;
    ASSERT_TRUE(readWholeFile(path("usrlist.xml"), written));
    EXPECT_NE(written.find("title=\"Alt\""), std::string::npos) << written;
}

TEST_F(CustomLists, AReplacedOrDeletedListStaysReadableForWhoeverStillShowsIt)
{
    lists.Load(programFolder.path(), folder.path());
    const ListPtr shown = makeList(kListUser, "Eins", {{-1, nullptr, var("Ho_S1")}, {-1, nullptr, var("CabinetTemp")}});
    ASSERT_EQ(lists.Replace(nullptr, shown), "");
    const ListPtr edited = makeList(kListUser, "Eins", {{-1, nullptr, var("CabinetTemp")}});
    // Editing passes the old pointer to identify the list; the collection puts the new one in its
    // place.
    ASSERT_EQ(lists.Replace(shown, edited), "");
    // The grid's copy is the old list, still whole; the collection has the new one in its place.
    EXPECT_EQ(shown->entries.size(), 2u);
    EXPECT_EQ(lists.Lists().back(), edited);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[1], std::make_pair(shown, edited));

    // A second delete of a list that is gone changes nothing and says so.
    ASSERT_EQ(lists.Replace(edited, nullptr), "");
    EXPECT_TRUE(lists.Lists().empty());
    // The list is already gone, so Replace returns text 3302 filled with the title instead of an
    // empty string.
    const std::string again = lists.Replace(edited, nullptr);
    EXPECT_EQ(again, FillText(LoadText(3302), {"Eins"}));
    EXPECT_EQ(changed, 3);
}

TEST_F(CustomLists, TheDefaultFollowsARenameAndIsEmptiedByADelete)
{
    lists.Load(programFolder.path(), folder.path());
    const ListPtr first = makeList(kListUser, "Eins", {{-1, nullptr, var("Ho_S1")}});
    lists.Replace(nullptr, first);
    lists.SetDefaultTitle("Eins");
    const ListPtr renamed = makeList(kListUser, "Zwei", first->entries);
    // Renaming the default list rewrites the default setting to the new title.
    lists.Replace(first, renamed);
    EXPECT_EQ(defaultSetting, "Zwei");
    EXPECT_TRUE(lists.IsDefault(renamed));
    // Deleting the default list clears the setting.
    lists.Replace(renamed, nullptr);
    EXPECT_EQ(defaultSetting, "");
}

TEST_F(CustomLists, AFailedSaveIsReportedAndTheChangeStaysInMemory)
{
    // The per-user folder is a plain file: nothing can be written below it.
    const std::string notAFolder = path("file");
    ASSERT_EQ(writeFileAtomically(notAFolder, "x"), "");
    // Load's result is ignored here; the failure that matters comes from the save below.
    lists.Load(programFolder.path(), notAFolder);
    const std::string problem = lists.Replace(nullptr, makeList(kListUser, "Eins", {{-1, nullptr, var("Ho_S1")}}));
    // The problem text names the usrlist.xml path that could not be written, while the list stays
    // in memory.
    EXPECT_NE(problem, "");
    EXPECT_NE(problem.find(notAFolder + "/usrlist.xml"), std::string::npos) << problem;
    EXPECT_EQ(titles(), (std::vector<std::string>{"Eins"}));
}

TEST_F(CustomLists, SiteListsTravelWithTheSiteFileAndAKeyPastTheLastDeviceIsSkipped)
{
    lists.Load(programFolder.path(), folder.path());
    // Adding a site list saves the site file through the site saver. Entries are stored as device
    // positions, so device(2) is written as device="2".
    ASSERT_EQ(lists.Replace(nullptr, makeList(kListSite, "Anlage",
                                              {{0, device(2), var("Ho_S1")}, {0, device(0), var("CabinetTemp")}}, kModeSiteDevices)), "");
    std::string written;
    ASSERT_TRUE(readWholeFile(store.GetSiteFilePath(), written));
    EXPECT_NE(written.find("device=\"2\""), std::string::npos) << written;

    // Another program run: the same file, read by a fresh store and collection.
    CSiteStore other(folder.path(), model, messages, events);
    other.startDevices = false;
    CCustomLists otherLists(shippedMatrix());
    otherLists.SetDevices([&] {
        std::vector<CDevice*> out;
        for (const auto& d : other.Devices())
            out.push_back(d.get());
        return out;
    });
    other.SetSiteListHooks([&](const std::vector<std::string>& e) { otherLists.ReadSiteLists(e); }, [&] { return otherLists.BuildSiteLists(); });
    // A key "3" among three devices names no device.
    std::string edited = written;
    // "device=\"0\"" is ten characters long. Its replacement names position 3, one past the last
    // of the three devices.
    edited.replace(edited.find("device=\"0\""), 10, "device=\"3\"");
    ASSERT_EQ(writeFileAtomically(path("copy.xml"), edited), "");
    // LoadSite passes the site lists to otherLists through the read hook. The entry for position 3
    // is skipped and only the one for position 2 remains.
    ASSERT_EQ(other.LoadSite(path("copy.xml"), false), "");
    ASSERT_EQ(otherLists.Lists().size(), 1u);
    const ListPtr list = otherLists.Lists()[0];
    EXPECT_EQ(list->kind, kListSite);
    ASSERT_EQ(list->entries.size(), 1u);
    // Position 2 resolves against the new store's devices, not the fixture's.
    EXPECT_EQ(list->entries[0].device, other.Devices()[2].get());
    EXPECT_EQ(list->entries[0].variable->macro, "Ho_S1");
}

TEST_F(CustomLists, RemovingADevicePrunesItsEntriesAndDeletesListsLeftEmpty)
{
    lists.Load(programFolder.path(), folder.path());
    const ListPtr mixed = makeList(kListSite, "Gemischt", {{0, device(1), var("Ho_S1")}, {0, device(2), var("Ho_S1")}}, kModeSiteDevices);
    const ListPtr onlyB = makeList(kListSite, "NurB", {{0, device(1), var("CabinetTemp")}}, kModeSiteDevices);
    lists.Replace(nullptr, mixed);
    lists.Replace(nullptr, onlyB);
    lists.SetDefaultTitle("NurB");
    replaced.clear();
    // Taken before the removal because afterwards the store holds two devices and index 2 is out
    // of range.
    CDevice* c = device(2);
    // Removing B prunes B's entry from Gemischt, deletes NurB once it is empty, and clears the
    // default that named it.
    store.RemoveDevice(*device(1));
    ASSERT_EQ(titles(), (std::vector<std::string>{"Gemischt"}));
    ASSERT_EQ(lists.Lists()[0]->entries.size(), 1u);
    EXPECT_EQ(lists.Lists()[0]->entries[0].device, c);
    EXPECT_EQ(defaultSetting, "");
    // replaced was cleared just before the removal, so both pairs come from it; a deletion arrives
    // as Replaced with a null new list.
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[1].first, onlyB);
    EXPECT_EQ(replaced[1].second, nullptr);
    // The site file written by the removal has C at its new position 1.
    std::string written;
    ASSERT_TRUE(readWholeFile(store.GetSiteFilePath(), written));
    // C moves from position 2 to 1, and the rewritten site file no longer contains NurB.
    EXPECT_NE(written.find("device=\"1\""), std::string::npos) << written;
    EXPECT_EQ(written.find("NurB"), std::string::npos);
}

TEST_F(CustomLists, RowsTitlesAndComputedLists)
{
    for (int i = 0; i < 3; ++i)
        device(i)->Identity().matrixVersion = shippedMatrix().version(300);
    const sValueList all{kListUser, kModeAllDevices, "Alle", "", "", {{-1, nullptr, var("Ho_S1")}, {-2, nullptr, var("CabinetTemp")}}};
    // With B selected, two entries give four rows. B comes first, then A, and C last, matching one
    // row for the first entry and one per device in site order for the second.
    const auto rows = lists.Rows(all, device(1));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].first, device(1));
    EXPECT_EQ(rows[1].first, device(0));
    EXPECT_EQ(rows[3].first, device(2));
    // A list spanning all devices keeps its bare title, while a list for one selected device gets
    // that device's name as prefix.
    EXPECT_EQ(lists.GridTitle(all, device(1), 1), "Alle");
    const sValueList one{kListUser, 0, "Eine", "", "", {{-1, nullptr, var("Ho_S1")}}};
    EXPECT_EQ(lists.GridTitle(one, device(1), 1), "B: Eine");

    const sValueList writable{kListPredefined, kModeWritable, "W", "", "", {{-1, nullptr, var("Ho_S1")}}};
    // The writable list's entries are computed per device: more than ten here, each writable on
    // A's matrix device, and none at all without a device.
    const auto entries = lists.EntriesFor(writable, device(0));
    ASSERT_GT(entries.size(), 10u);
    for (const CListEntry& entry : entries)
        EXPECT_TRUE(shippedMatrix().accessKind(*entry.variable, device(0)->MatrixDevice())->writable) << entry.variable->macro;
    EXPECT_TRUE(lists.EntriesFor(writable, nullptr).empty());
}

TEST_F(CustomLists, NamesAndTheNextFreeTitle)
{
    lists.Load(programFolder.path(), folder.path());
    const std::string one = FillText(LoadText(3300), {"1"});
    const std::string three = FillText(LoadText(3300), {"3"});
    lists.Replace(nullptr, makeList(kListUser, one, {{-1, nullptr, var("Ho_S1")}}));
    lists.Replace(nullptr, makeList(kListUser, three, {{-1, nullptr, var("Ho_S1")}}));
    // Text 3300 is filled with a number; with 1 and 3 taken, the lowest free number is 2.
    EXPECT_EQ(lists.NextFreeTitle(), FillText(LoadText(3300), {"2"}));
    // CheckTitle returns a text number: 3303 for a blank title, 3304 for one another list already
    // uses, and 0 when acceptable, including a list's own current title.
    EXPECT_EQ(lists.CheckTitle("  ", nullptr), 3303);
    EXPECT_EQ(lists.CheckTitle(one, nullptr), 3304);
    EXPECT_EQ(lists.CheckTitle(one, lists.Lists()[0]), 0); // its own name
    EXPECT_EQ(lists.CheckTitle("Neu", nullptr), 0);

    std::set<std::string> macros;
    EXPECT_TRUE(lists.MacrosOfList(three, macros));
    EXPECT_EQ(macros, (std::set<std::string>{"Ho_S1"}));
    // An unknown title returns false.
    EXPECT_FALSE(lists.MacrosOfList("keine", macros));
}

} // namespace
} // namespace qrn
