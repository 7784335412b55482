// The two archive formats on generated blocks: validity rules on either side of each limit, the
// ring walk, the state marks and the bounds of texts and times.
#include "ArchiveFixtures.h"

#include "core/errors/DeviceArchive.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

using test::EventRing;
using test::ParameterList;

constexpr std::int64_t kT0 = 1700000000; // 2023-11-14 22:13:20 UTC

// Collects only the texts so that a listing can be compared as a list of strings.
std::vector<std::string> texts(const std::vector<sEventEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.text);
    return out;
}

// A ring whose slot i holds the text "slot i".
EventRing numberedRing(unsigned capacity, unsigned oldest, unsigned newest)
{
    EventRing ring(capacity, oldest, newest);
    // Every slot gets a text and a time, whatever the oldest and newest indexes are, so which
    // slots appear is decided only by the parser.
    for (unsigned i = 0; i < capacity; ++i) {
        const std::string t = "slot " + std::to_string(i);
        ring.slot(i, kT0 + i, std::u16string(t.begin(), t.end()));
    }
    return ring;
}

struct RingCase {
    const char* name;
    unsigned capacity, oldest, newest;
    std::vector<std::string> listed; // empty with `refused`
    bool refused = false;
};

class EventRingWalk : public testing::TestWithParam<RingCase> {};

TEST_P(EventRingWalk, ListsTheSlotsFromOldestToNewest)
{
    const RingCase& c = GetParam();
    const EventRing ring = numberedRing(c.capacity, c.oldest, c.newest);
    const auto entries = ParseEventArchive(ring.bytes);
    if (c.refused) {
        EXPECT_FALSE(entries.has_value());
        return;
    }
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(texts(*entries), c.listed);
}

// oldest must be 0 or newest + 1, and both indexes must lie below a capacity above zero. OneEntry
// lists slot 0 because its slot was written. The empty ring below, with the same indexes, has an
// unwritten slot and lists nothing.
INSTANTIATE_TEST_SUITE_P(
    Rings, EventRingWalk,
    testing::Values(RingCase{"Wrapped", 4, 2, 1, {"slot 2", "slot 3", "slot 0", "slot 1"}},
                    RingCase{"NotYetFull", 4, 0, 2, {"slot 0", "slot 1", "slot 2"}},
                    RingCase{"FullFromZero", 4, 0, 3, {"slot 0", "slot 1", "slot 2", "slot 3"}},
                    RingCase{"OneEntry", 1, 0, 0, {"slot 0"}},
                    RingCase{"OldestNeitherZeroNorNewestPlusOne", 5, 3, 0, {}, true},
                    RingCase{"OldestAtCapacity", 4, 4, 3, {}, true},
                    RingCase{"NewestAtCapacity", 4, 0, 4, {}, true},
                    RingCase{"NoSlots", 0, 0, 0, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventArchive, HeaderAndSizeRulesRefuseTheBlock)
{
    EventRing good = numberedRing(3, 0, 2);
    ASSERT_TRUE(ParseEventArchive(good.bytes));

    EventRing reserved = good;
    // Changing a field does not touch the bytes; header() encodes the header again from the
    // fields.
    reserved.reserved = 1;
    reserved.header();
    EXPECT_FALSE(ParseEventArchive(reserved.bytes)) << "reserved word not 0";

    EventRing entrySize = good;
    entrySize.entrySize = 94;
    entrySize.header();
    EXPECT_FALSE(ParseEventArchive(entrySize.bytes)) << "entry size not 92";

    // The block must be exactly the header plus capacity times 92 bytes, so one byte more or less
    // is refused.
    auto longer = good.bytes;
    longer.push_back(0);
    EXPECT_FALSE(ParseEventArchive(longer)) << "one byte too many";
    auto shorter = good.bytes;
    shorter.pop_back();
    EXPECT_FALSE(ParseEventArchive(shorter)) << "truncated";
    EXPECT_FALSE(ParseEventArchive(std::vector<std::uint8_t>(9, 0))) << "shorter than the header";
}

TEST(EventArchive, EmptyRingListsNothing)
{
    // A device that never logged sends oldest = newest = 0 and an unwritten slot; listing that
    // slot would show a 1970 row.
    const EventRing empty(8, 0, 0);
    const auto entries = ParseEventArchive(empty.bytes);
    ASSERT_TRUE(entries.has_value());
    EXPECT_TRUE(entries->empty());
}

struct MarkCase {
    std::u16string message;
    std::string mark;
    std::string text;
};

class EventMarks : public testing::TestWithParam<MarkCase> {};

// A mark is a + or - sign, an optional blank and one of the classes W, A or H, followed by at
// least one more character. The mark is given as sign, blank, class, and the rest of the text
// keeps its leading blank.
TEST_P(EventMarks, SplitOffTheStateAndClass)
{
    const auto [mark, text] = SplitEventMark(GetParam().message);
    EXPECT_EQ(mark, GetParam().mark);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, EventMarks,
    testing::Values(MarkCase{u"+W Trägergas niedrig", "+ W", " Trägergas niedrig"},
                    MarkCase{u"- A Ofen", "- A", " Ofen"},
                    MarkCase{u"-H x", "- H", " x"},
                    MarkCase{u"+W", "", "+W"},           // two characters: no mark
                    MarkCase{u"+Wx", "+ W", "x"},
                    MarkCase{u"- A", "", "- A"},         // three characters with a blank: no mark
                    MarkCase{u"+X Kalibrierung", "", "+X Kalibrierung"},
                    MarkCase{u"+ x text", "", "+ x text"},
                    MarkCase{u"*A text", "", "*A text"},
                    MarkCase{u"Neustart", "", "Neustart"},
                    MarkCase{u"", "", ""}),
    [](const auto& info) { return "Message" + std::to_string(info.index); });

TEST(EventArchive, MarksAndTimesReachTheEntries)
{
    EventRing ring(2, 0, 1);
    ring.slot(0, kT0, u"+W Druck niedrig").slot(1, kT0 + 60, u"-W Druck niedrig");
    const auto entries = ParseEventArchive(ring.bytes);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // Entries are built as time, mark, text.
    EXPECT_EQ((*entries)[0], (sEventEntry{kT0, "+ W", " Druck niedrig"}));
    EXPECT_EQ((*entries)[1], (sEventEntry{kT0 + 60, "- W", " Druck niedrig"}));
}

TEST(EventArchive, TextFillingTheWholeFieldStopsAtItsEnd)
{
    EventRing ring(2, 0, 1);
    // 42 UTF-16 units fill the text field, so no terminator follows it.
    const std::u16string full(42, u'Z');
    ring.slot(0, kT0, full).slot(1, kT0, u"next");
    const auto entries = ParseEventArchive(ring.bytes);
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[0].text, std::string(42, 'Z')) << "42 units without terminator, not one unit more";
    EXPECT_EQ((*entries)[1].text, "next");
}

TEST(EventArchive, LoneSurrogatesBecomeReplacementCharacters)
{
    EventRing ring(1, 0, 0);
    ring.slot(0, kT0, std::u16string{u'a', char16_t(0xD800), u'b'});
    const auto entries = ParseEventArchive(ring.bytes);
    ASSERT_TRUE(entries);
    // The literal is split so that "b" is not read as part of the hex escape; EF BF BD is U+FFFD
    // in UTF-8.
    EXPECT_EQ((*entries)[0].text, "a\xEF\xBF\xBD" "b");
}

struct TimeCase {
    std::int64_t time;
    std::string iso;
    std::string german;
};

class ArchiveTimes : public testing::TestWithParam<TimeCase> {};

TEST_P(ArchiveTimes, AreShownInUtcWithinTheirRange)
{
    EXPECT_EQ(ArchiveTimeText(GetParam().time, true), GetParam().iso);
    EXPECT_EQ(ArchiveTimeText(GetParam().time, false), GetParam().german);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ArchiveTimes,
    testing::Values(TimeCase{kT0, "2023-11-14 22:13:20", "14.11.2023 22:13:20"},
                    TimeCase{631152000, "1990-01-01 00:00:00", "01.01.1990 00:00:00"},
                    TimeCase{631151999, "???", "???"},
                    TimeCase{4102444799, "2099-12-31 23:59:59", "31.12.2099 23:59:59"},
                    TimeCase{4102444800, "???", "???"},
                    TimeCase{0, "???", "???"},
                    TimeCase{-1, "???", "???"},
                    TimeCase{INT64_MAX, "???", "???"},
                    TimeCase{INT64_MIN, "???", "???"}),
    [](const auto& info) { return "Time" + std::to_string(info.index); });

TEST(ParameterArchive, ValidEntriesInTheirOrder)
{
    ParameterList list(4, 2);
    list.entry(0, kT0, 610, u"90,0", u"95,5").entry(1, kT0 + 5, 9999, u"1", u"2");
    // Only the first count slots are entries; a slot written past the count is ignored.
    list.entry(2, kT0 + 9, 611, u"beyond", u"count"); // slot past count: not valid
    const auto entries = ParseParameterArchive(list.bytes);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // The register number is kept as read; looking up names is left to the download.
    EXPECT_EQ((*entries)[0], (sParameterEntry{kT0, 610, "90,0", "95,5"}));
    EXPECT_EQ((*entries)[1], (sParameterEntry{kT0 + 5, 9999, "1", "2"}));
}

TEST(ParameterArchive, ValuesFillingTheirFieldStayInside)
{
    ParameterList list(1, 1);
    // 21 units fill a value field, so the value ends at the field's end without a terminator.
    list.entry(0, kT0, 1, std::u16string(21, u'o'), std::u16string(21, u'n'));
    const auto entries = ParseParameterArchive(list.bytes);
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[0].oldValue, std::string(21, 'o'));
    EXPECT_EQ((*entries)[0].newValue, std::string(21, 'n'));
}

TEST(ParameterArchive, SizeAndCountRulesRefuseTheBlock)
{
    EXPECT_TRUE(ParseParameterArchive(ParameterList(3, 3).bytes)) << "count = capacity";
    // An empty list is just its 6-byte header.
    EXPECT_TRUE(ParseParameterArchive(ParameterList(0, 0).bytes)) << "an empty list of 6 bytes";
    EXPECT_FALSE(ParseParameterArchive(ParameterList(3, 4).bytes)) << "count above capacity";
    // The third argument sets the entry size written into the header, and only 94 is accepted.
    EXPECT_FALSE(ParseParameterArchive(ParameterList(3, 1, 92).bytes)) << "entry size not 94";
    auto longer = ParameterList(2, 1).bytes;
    longer.push_back(0);
    EXPECT_FALSE(ParseParameterArchive(longer));
    auto shorter = ParameterList(2, 1).bytes;
    shorter.pop_back();
    EXPECT_FALSE(ParseParameterArchive(shorter));
    // Five bytes cannot hold the 6-byte header.
    EXPECT_FALSE(ParseParameterArchive(std::vector<std::uint8_t>(5, 0)));
}

} // namespace
} // namespace qrn
