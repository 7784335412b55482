/*
 * Checks window placement: FitWindowRect moves, shrinks, widens or centres a rectangle onto the
 * monitor it overlaps most. sWindowPlacement converts to and from a 44-byte record.
 * MainWindowPlacement and AuxiliaryWindowPlacement turn stored bytes, or none, into a placement
 * fitted to the current monitors.
 */
#include "core/app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

// Rectangles are left, top, right and bottom; the second monitor, 1280 by 1024, sits right of the
// first.
const std::vector<sScreenRect> kTwoMonitors{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};

struct FitCase {
    const char* name;
    sScreenRect in;
    std::vector<sScreenRect> monitors;
    bool centre;
    sScreenRect expected;
};

// Widened means 100 by 100 becomes 440 by 280 with its corner kept. A 400 by 300 overhang is moved
// to end at 1920,1080, and 3000..3500 overlaps the second monitor most, so it ends at 3200.
// Centred 640 by 512 on the second monitor gives 1920+(1280-640)/2=2240 and (1024-512)/2=256. A
// 400 by 200 monitor lowers the minimum to its own size.
const FitCase kFitCases[] = {
    {"SmallWindowIsWidened", {100, 100, 200, 200}, kTwoMonitors, false, {100, 100, 540, 380}},
    {"FittingWindowStays", {10, 20, 810, 620}, kTwoMonitors, false, {10, 20, 810, 620}},
    {"OverhangIsMovedBackInside", {1700, 900, 2100, 1200}, kTwoMonitors, false, {1480, 780, 1920, 1080}},
    {"NearestIsTheLargestOverlap", {3000, 100, 3500, 400}, kTwoMonitors, false, {2700, 100, 3200, 400}},
    {"TooLargeIsShrunkToTheMonitor", {0, 0, 5000, 5000}, kTwoMonitors, false, {0, 0, 1920, 1080}},
    {"CentredOnItsMonitor", {2000, 0, 2640, 512}, kTwoMonitors, true, {2240, 256, 2880, 768}},
    {"MinimumLoweredToASmallMonitor", {0, 0, 100, 100}, {{0, 0, 400, 200}}, false, {0, 0, 400, 200}},
    {"NoMonitorsNoChange", {5, 5, 10, 10}, {}, true, {5, 5, 10, 10}},
};

class FitTable : public testing::TestWithParam<FitCase> {};

// Distinct non-default values, so a round trip shows that each field is carried.
sWindowPlacement placement(sScreenRect r)
{
    sWindowPlacement p;
    p.showCmd = 3;
    p.flags = 2;
    p.minX = -1;
    p.maxY = 77;
    p.normal = r;
    return p;
}

} // namespace

TEST_P(FitTable, Fits)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitWindowRect(c.in, c.monitors, kMinWindowWidth, kMinWindowHeight, c.centre), c.expected);
}

INSTANTIATE_TEST_SUITE_P(All, FitTable, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacement, BytesRoundTripAsTheWindowsRecord)
{
    sWindowPlacement p = placement({-5, 6, 700, 800});
    auto bytes = p.ToBytes();
    // 44 bytes are eleven int32 values: the length, flags, showCmd, four min/max coordinates and
    // the normal rectangle, which starts at byte 28.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[8], 3) << "show command is the third int32";
    EXPECT_EQ(bytes[28], 0xfb) << "normal.left -5, little-endian";
    EXPECT_EQ(sWindowPlacement::FromBytes(bytes), p);
    bytes.pop_back();
    // One byte short and the record is refused.
    EXPECT_FALSE(sWindowPlacement::FromBytes(bytes));
}

TEST(WindowPlacement, StoredOnAMonitorIsFittedInPlace)
{
    sWindowPlacement stored = placement({1700, 900, 2100, 1200});
    // Only the normal rectangle is fitted; all other fields stay as stored.
    sWindowPlacement loaded = MainWindowPlacement(stored.ToBytes(), kTwoMonitors);
    sWindowPlacement expected = stored;
    expected.normal = {1480, 780, 1920, 1080};
    EXPECT_EQ(loaded, expected);
}

TEST(WindowPlacement, OnADetachedMonitorOrMissingGivesTheDefaultCentredOnThePrimary)
{
    sWindowPlacement offScreen = placement({5000, 5000, 5600, 5400});
    const std::vector<sScreenRect> primaryOnly{{0, 0, 1920, 1200}};
    // An off-screen record, no record and a 40-byte record all give the default: a 1306 by 1024
    // window centred on 1920 by 1200, which is (1920-1306)/2=307 and (1200-1024)/2=88, with
    // showCmd 1.
    for (const auto& stored : {std::optional(offScreen.ToBytes()), std::optional<std::vector<std::uint8_t>>(),
                               std::optional(std::vector<std::uint8_t>(40, 0))}) {
        sWindowPlacement loaded = MainWindowPlacement(stored, primaryOnly);
        EXPECT_EQ(loaded.showCmd, 1);
        EXPECT_EQ(loaded.normal, (sScreenRect{307, 88, 1613, 1112}));
    }
    // A smaller primary monitor gives a smaller window.
    EXPECT_EQ(MainWindowPlacement(std::nullopt, {{0, 0, 1024, 768}}).normal, (sScreenRect{0, 0, 1024, 768}));
}

TEST(WindowPlacement, AuxiliaryPlacementHasNoMinimumAndAZeroDefault)
{
    sWindowPlacement small = placement({10, 10, 50, 50});
    // A 40 by 40 auxiliary window is kept as it is, and with no record the result is a
    // value-initialised placement.
    EXPECT_EQ(AuxiliaryWindowPlacement(small.ToBytes(), kTwoMonitors), small);
    EXPECT_EQ(AuxiliaryWindowPlacement(std::nullopt, kTwoMonitors), sWindowPlacement{});
}
