// File names, date groups and the list model: entering files from listings and scans, purging
// half pairs, sorting, and shared entries that outlive a rescan.
#include "core/chrom/CChromList.h"
#include "core/chrom/ChromFileName.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

struct NameCase {
    const char* name;
    bool valid;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNames : public testing::TestWithParam<NameCase> {};

TEST_P(FileNames, FollowTheConventionExactly)
{
    EXPECT_EQ(ParseChromFileName(GetParam().name).has_value(), GetParam().valid) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(ChromFileName, FileNames,
    testing::Values(NameCase{"E3_191128123456.dat", true}, NameCase{"06_191128123456.pks", true},
                    NameCase{"00_000101000000.dat", true}, NameCase{"00_991231235959.dat", true},
                    NameCase{"X3_191128123456.dat", false}, NameCase{"e3_191128123456.dat", false},
                    NameCase{"03_191128123456.dat.bak", false}, NameCase{"07_191128123456.dat", false},
                    NameCase{"03_191128123456.DAT", false}, NameCase{"03_191128123456.txt", false},
                    NameCase{"03_191328123456.dat", false}, NameCase{"03_191100123456.dat", false},
                    NameCase{"03_191132123456.dat", false}, NameCase{"03_191128243456.dat", false},
                    NameCase{"03_191128126056.dat", false}, NameCase{"03_191128123460.dat", false},
                    NameCase{"03-191128123456.dat", false}, NameCase{"03_1911281234 6.dat", false},
                    NameCase{"03_19112812345.dat", false}, NameCase{"", false}));

TEST(ChromFileName, ErrorChromatogramOfStreamFour)
{
    const auto name = ParseChromFileName("E3_191128123456.dat");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->kind, 'E');
    // Stream digit 3 is shown as "S4", so stream names count from 1.
    EXPECT_STREQ(ChromStreamName(name->stream), "S4");
    // The group name is "20" followed by yyMMdd.
    EXPECT_EQ(ChromDateGroupName(*name), "20191128");
    EXPECT_EQ(ChromBaseName("E3_191128123456.dat"), "E3_191128123456");
}

TEST(ChromFileName, GroupNames)
{
    EXPECT_TRUE(ParseChromGroupName("20191128"));
    EXPECT_FALSE(ParseChromGroupName("2019112"));
    EXPECT_FALSE(ParseChromGroupName("201911281"));
    EXPECT_FALSE(ParseChromGroupName("20191328"));
    EXPECT_FALSE(ParseChromGroupName("20191100"));
    // A year starting with 19 is refused, as are the wrong lengths and invalid dates above.
    EXPECT_FALSE(ParseChromGroupName("19191128"));
    EXPECT_FALSE(ParseChromGroupName("CHROM_ERROR"));
}

TEST(ChromList, GroupsByDateWithTheErrorGroupFirst)
{
    CChromList list(false);
    list.enterFile("01_191129080000.dat", "/a", 10);
    list.enterFile("01_191129080000.pks", "/a", 5);
    list.enterFile("01_191128080000.dat", "/a", 10);
    list.enterFile("01_191128080000.pks", "/a", 5);
    ASSERT_TRUE(list.findOrCreateGroup("CHROM_ERROR"));
    // Only CHROM_ERROR or an eight-digit date makes a group. A dashed date gives nothing.
    EXPECT_FALSE(list.findOrCreateGroup("2019-11-28"));
    list.purgeAndSort();
    ASSERT_EQ(list.groups().size(), 3u);
    // CHROM_ERROR comes first, followed by the date groups in ascending order.
    EXPECT_EQ(list.groups()[0]->name, "CHROM_ERROR");
    EXPECT_EQ(list.groups()[1]->name, "20191128");
    EXPECT_EQ(list.groups()[2]->name, "20191129");
    const auto c = list.find("20191128", "01_191128080000");
    ASSERT_TRUE(c);
    // datPath joins the folder and the file name with '/'.
    EXPECT_EQ(c->datPath, "/a/01_191128080000.dat");
    EXPECT_EQ(c->loadState, CChrom::kOnDisk);
    EXPECT_STREQ(c->streamName, "S2");
}

TEST(ChromList, AHalfPairIsPurged)
{
    CChromList list(false);
    list.enterFile("01_191128080000.dat", "/a", 10);
    list.enterFile("01_191128090000.dat", "/a", 10);
    list.enterFile("01_191128090000.pks", "/a", 7);
    // A .dat file without its .pks is removed from the list and returned, so its holders can be
    // told.
    const auto dropped = list.purgeAndSort();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0]->baseName, "01_191128080000");
    EXPECT_EQ(list.size(), 1u);
}

TEST(ChromList, ARescanKeepsTheObjectsAndDroppedOnesStayAliveForTheirHolders)
{
    CChromList list(false);
    for (const char* f : {"01_191128080000.dat", "01_191128080000.pks", "02_191128090000.dat", "02_191128090000.pks"})
        list.enterFile(f, "/a", 10);
    list.purgeAndSort();
    const std::shared_ptr<CChrom> shown = list.find("20191128", "02_191128090000");
    const std::shared_ptr<CChrom> kept = list.find("20191128", "01_191128080000");
    // Next scan: the second pair was deleted.
    list.resetSizes();
    list.enterFile("01_191128080000.dat", "/a", 10);
    list.enterFile("01_191128080000.pks", "/a", 10);
    list.purgeAndSort();
    // The entry that was seen again is the same shared object, so its load state survives the
    // rescan.
    EXPECT_EQ(list.find("20191128", "01_191128080000"), kept); // same object, state kept
    EXPECT_FALSE(list.find("20191128", "02_191128090000"));
    EXPECT_EQ(shown->baseName, "02_191128090000"); // still valid for the view that holds it
    // A group whose last entry went is removed.
    list.resetSizes();
    // Nothing was entered again, so every entry goes, and with them their groups.
    list.purgeAndSort();
    EXPECT_TRUE(list.groups().empty());
}

TEST(ChromList, DeviceEntriesAreNotOnDiskAndTakeTheFirstSizeSeen)
{
    CChromList device(true);
    // The device list has no local paths. An 'E' kind name marks the entry as an error
    // chromatogram.
    CChrom* c = device.enterFile("E0_200101000000.dat", "/chrom/2020", 1234);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->loadState, CChrom::kOnDevice);
    EXPECT_TRUE(c->datPath.empty());
    EXPECT_TRUE(c->error);
    device.enterFile("E0_200101000000.dat", "/chrom/2020", 999);
    // A second listing of the same file keeps the size first seen.
    EXPECT_EQ(c->datSize, 1234);
}

TEST(ChromList, UnseenGroupsGoAfterADateListing)
{
    CChromList device(true);
    device.findOrCreateGroup("20200101");
    device.findOrCreateGroup("20200102");
    // After clearSeen(), only groups named again survive purgeAndSort(), even when they have no
    // entries. The listed flag stays false.
    device.clearSeen();
    device.findOrCreateGroup("20200102");
    device.purgeAndSort();
    ASSERT_EQ(device.groups().size(), 1u);
    EXPECT_EQ(device.groups()[0]->name, "20200102");
    EXPECT_FALSE(device.groups()[0]->listed); // kept although it has no entries yet
}

struct SortCase {
    sChromSort sort;
    std::vector<std::string> order;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.sort.column << (c.sort.descending ? " down" : " up"); }

class ChromSort : public testing::TestWithParam<SortCase> {};

TEST_P(ChromSort, OrdersByColumnThenTimeStreamError)
{
    CChromList list(false);
    for (const char* base : {"02_191128100000", "E0_191128090000", "00_191128110000", "01_191128090000"}) {
        list.enterFile(std::string(base) + ".dat", "/a", 1);
        list.enterFile(std::string(base) + ".pks", "/a", 1);
    }
    list.setSort(GetParam().sort);
    list.purgeAndSort();
    std::vector<std::string> order;
    for (const auto& c : list.all())
        order.push_back(c->baseName);
    EXPECT_EQ(order, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(ChromList, ChromSort, testing::Values(
    SortCase{{3, false}, {"E0_191128090000", "01_191128090000", "02_191128100000", "00_191128110000"}},
    SortCase{{3, true}, {"00_191128110000", "02_191128100000", "01_191128090000", "E0_191128090000"}},
    SortCase{{2, false}, {"E0_191128090000", "00_191128110000", "01_191128090000", "02_191128100000"}},
    SortCase{{1, false}, {"01_191128090000", "02_191128100000", "00_191128110000", "E0_191128090000"}}));

} // namespace
} // namespace qrn
