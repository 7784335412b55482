/*
 * Checks the XML value-list file format and the older ini import on their own. ParseValueListFile
 * reads usrlist, vlist and entry elements, resolving each macro through a lookup and each device
 * attribute to a key: SELECTED_DEVICE, ALL_DEVICE, or a position among the given devices. Entries
 * that fail are counted as skipped. A list's mode follows from its entries' keys unless a type
 * attribute selects upgrade or writable mode. WriteValueListFile writes the lists of one kind back
 * with device positions, so parsing the result gives equal lists; ImportUsrlistIni and
 * sValueList's title and device helpers are checked last.
 */
#include "../device/DeviceTestSupport.h"

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/lists/ListFiles.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

using test::shippedMatrix;

MacroLookup matrixLookup()
{
    // The parser treats a macro this lookup cannot resolve as a skipped entry.
    return [](std::string_view macro) { return shippedMatrix().find(nullptr, macro); };
}

// Three devices of a site; only their identity matters to the list files.
struct ThreeDevices {
    // Members are constructed in order, so the model, messages and events exist before the devices
    // that take them.
    CValueModel model{shippedMatrix()};
    CMessageLists messages;
    test::RecordingEvents events;
    CDevice a{"A", 0, 0, model, messages, events};
    CDevice b{"B", 0, 0, model, messages, events};
    CDevice c{"C", 0, 0, model, messages, events};
    // The vector's order defines positions 0, 1 and 2, which serve as device keys.
    std::vector<CDevice*> all{&a, &b, &c};
};

std::string oneList(const std::string& entries, const std::string& attributes = "")
{
    // Wraps the entries in a single list titled L; extra attributes are appended inside the vlist
    // tag.
    return "<?xml version=\"1.0\"?><usrlist><vlist title=\"L\"" + attributes + ">" + entries + "</vlist></usrlist>";
}

struct sKeyCase {
    const char* device;
    int key;        // expected key, or 99 when the entry is skipped
    int position;   // expected device position for a particular device
    int mode;       // the list's mode afterwards
};

class DeviceKeys : public ::testing::TestWithParam<sKeyCase> {};

TEST_P(DeviceKeys, ReadOnAThreeDeviceSite)
{
    ThreeDevices site;
    const sKeyCase c = GetParam();
    const sListFileRead read = ParseValueListFile(
        oneList(std::string("<entry macro=\"Ho_S1\" device=\"") + c.device + "\"/>"), kListSite, matrixLookup(), site.all);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.lists.size(), 1u);
    const sValueList& list = read.lists[0];
    EXPECT_EQ(list.mode, c.mode);
    // A skipped entry leaves the list present but empty, with its mode at kModeSelectedDevice.
    if (c.key == 99) {
        EXPECT_TRUE(list.entries.empty());
        EXPECT_EQ(read.skippedEntries, 1);
        return;
    }
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].key, c.key);
    if (c.key == CListEntry::kParticularDevice) {
        EXPECT_EQ(list.entries[0].device, site.all[static_cast<std::size_t>(c.position)]);
    }
}

// Numeric keys must be whole non-negative numbers below the device count. "1x", "-1" and an empty
// value fail, and the lower-case name fails too, so names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(Keys, DeviceKeys, ::testing::Values(
    sKeyCase{"SELECTED_DEVICE", CListEntry::kSelectedDevice, 0, kModeSelectedDevice},
    sKeyCase{"ALL_DEVICE", CListEntry::kAllDevices, 0, kModeAllDevices},
    sKeyCase{"0", CListEntry::kParticularDevice, 0, kModeSiteDevices},
    sKeyCase{"2", CListEntry::kParticularDevice, 2, kModeSiteDevices},
    sKeyCase{"3", 99, 0, kModeSelectedDevice},          // one past the last device
    sKeyCase{"-1", 99, 0, kModeSelectedDevice},
    sKeyCase{"1x", 99, 0, kModeSelectedDevice},
    sKeyCase{"selected_device", 99, 0, kModeSelectedDevice},
    sKeyCase{"", 99, 0, kModeSelectedDevice}));

TEST(ListFiles, UnknownMacrosAndOtherNodesAreSkippedAndTheRestRoundTrips)
{
    ThreeDevices site;
    const std::string text =
        "<usrlist><!-- note --><other/>"
        "<vlist title=\"Mix\" title_de=\"Mischung äöü\" title_ru=\"Смесь\" extra=\"x\">"
        "<entry macro=\"Ho_S1\" device=\"SELECTED_DEVICE\"/><entry macro=\"NoSuchMacro\" device=\"SELECTED_DEVICE\"/>"
        "<entry macro=\"ho_s1\" device=\"SELECTED_DEVICE\"/><junk/>"
        "<entry macro=\"CabinetTemp\" device=\"1\"/><entry macro=\"CabinetTemp\" device=\"ALL_DEVICE\"/></vlist>"
        "<vlist title=\"Upgrade\" type=\"upgrade\"><entry macro=\"CalMode\" device=\"SELECTED_DEVICE\"/></vlist>"
        "<vlist title=\"Writable\" type=\"varunits\"/></usrlist>";
    const sListFileRead read = ParseValueListFile(text, kListSite, matrixLookup(), site.all);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.lists.size(), 3u);
    // The two skipped entries are NoSuchMacro and lower-case ho_s1, which the lookup does not
    // resolve. The comment and the other and junk elements are ignored without being counted.
    EXPECT_EQ(read.skippedEntries, 2);
    EXPECT_EQ(read.lists[0].entries.size(), 3u);
    EXPECT_EQ(read.lists[0].mode, kModeSiteDevices); // ALL_DEVICE after a device number keeps 2
    EXPECT_EQ(read.lists[1].mode, kModeUpgrade);
    EXPECT_EQ(read.lists[2].mode, kModeWritable);

    std::vector<ListPtr> shared;
    for (const sValueList& list : read.lists)
        shared.push_back(std::make_shared<const sValueList>(list));
    // Written with the three devices so that particular entries go out as positions; the text
    // declares UTF-8.
    const std::string written = WriteValueListFile(shared, kListSite, site.all);
    EXPECT_NE(written.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(written.find("device=\"1\""), std::string::npos);
    const sListFileRead again = ParseValueListFile(written, kListSite, matrixLookup(), site.all);
    ASSERT_EQ(again.error, "");
    // Equality after a second parse shows that nothing the parser keeps is lost; the extra
    // attribute and ignored nodes were never part of the lists.
    EXPECT_EQ(again.lists, read.lists);
}

TEST(ListFiles, OnlyTheListsOfTheKindAreWrittenAndAMissingDeviceIsLeftOut)
{
    ThreeDevices site;
    const CDeviceValue* ho = shippedMatrix().find(nullptr, "Ho_S1");
    auto user = std::make_shared<const sValueList>(sValueList{kListUser, 0, "U", "", "", {{-1, nullptr, ho}}});
    auto other = std::make_shared<const sValueList>(sValueList{kListSite, 2, "S", "", "", {{0, &site.b, ho}, {0, nullptr, ho}}});
    // Only kListSite lists are written, so U vanishes. An entry whose device is null has no
    // position and is left out.
    const std::string siteText = WriteValueListFile({user, other}, kListSite, site.all);
    const sListFileRead read = ParseValueListFile(siteText, kListSite, matrixLookup(), site.all);
    ASSERT_EQ(read.lists.size(), 1u);
    EXPECT_EQ(read.lists[0].title, "S");
    ASSERT_EQ(read.lists[0].entries.size(), 1u);
    EXPECT_EQ(read.lists[0].entries[0].device, &site.b);
}

TEST(ListFiles, BrokenFilesGiveAReasonAndNoLists)
{
    // Empty text, an unclosed root, a root other than usrlist and malformed input each give a
    // reason and no lists.
    for (const char* text : {"", "<usrlist>", "<site/>", "\xff\xfe<"}) {
        const sListFileRead read = ParseValueListFile(text, kListUser, matrixLookup(), {});
        EXPECT_NE(read.error, "") << text;
        EXPECT_TRUE(read.lists.empty());
    }
}

TEST(UsrlistIni, ImportsListsDropsEmptyAndDuplicateOnesAndReadsCp1252)
{
    const std::string ini =
        "  Ho_S1\n"                          // before the first title: ignored
        "Erste\r\n  Ho_S1 \r\n\tCabinetTemp\n  Unknown\n"
        "\x01Zweite\n  Density_S1\n"
        "Leer\n  Unknown\n"                 // no known macro: dropped
        "Erste\n  Wobbe_S1\n"               // the same title again: dropped
        "Vorhanden\n  Wobbe_S1\n"           // title already in the collection: dropped
        "\n  Wobbe_S1\n"                    // an empty line only ends a list
        "Dr\xfc" "cke\n  CarrierGas_0";     // CP1252 umlaut, last line without line end
    // The third argument lists titles already in the collection; an imported list with such a
    // title is dropped.
    const std::vector<sValueList> lists = ImportUsrlistIni(ini, matrixLookup(), {"Vorhanden"});
    // Three lists survive: Erste with Ho_S1 and CabinetTemp after trimming and dropping Unknown,
    // Zweite with its leading control byte removed, and the CP1252 title re-encoded as UTF-8. The
    // Wobbe_S1 after the empty line belongs to no list.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].title, "Erste");
    ASSERT_EQ(lists[0].entries.size(), 2u);
    EXPECT_EQ(lists[0].entries[1].variable->macro, "CabinetTemp");
    EXPECT_EQ(lists[1].title, "Zweite");
    EXPECT_EQ(lists[2].title, "Dr\xc3\xbc" "cke");
    ASSERT_EQ(lists[2].entries.size(), 1u);
    for (const sValueList& list : lists) {
        // Imported lists are user lists in selected-device mode, and every entry is keyed to the
        // selected device.
        EXPECT_EQ(list.kind, kListUser);
        EXPECT_EQ(list.mode, kModeSelectedDevice);
        for (const CListEntry& entry : list.entries)
            EXPECT_EQ(entry.key, CListEntry::kSelectedDevice);
    }
}

TEST(ValueList, DisplayTitleAndSeveralDevices)
{
    ThreeDevices site;
    sValueList list{kListSite, 2, "Base", "Deutsch", "", {}};
    // Index 0 picks the German title and index 1 the base title.
    EXPECT_EQ(list.DisplayTitle(0), "Deutsch");
    EXPECT_EQ(list.DisplayTitle(1), "Base");
    EXPECT_EQ(list.DisplayTitle(2), "Base"); // empty Russian title falls back
    list.entries = {{CListEntry::kSelectedDevice, nullptr, nullptr}, {0, &site.a, nullptr}, {0, &site.a, nullptr}};
    // A selected-device key names no particular device, and two entries for A still count as one
    // device.
    EXPECT_FALSE(list.SeveralDevices());
    list.entries.push_back({0, &site.b, nullptr});
    EXPECT_TRUE(list.SeveralDevices());
    // An all-devices entry alone counts as several devices.
    list.entries = {{CListEntry::kAllDevices, nullptr, nullptr}};
    EXPECT_TRUE(list.SeveralDevices());
}

} // namespace
} // namespace qrn
