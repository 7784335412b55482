/*
 * Tests the pure placement helpers: fitting a window rectangle to a monitor with a minimum size,
 * choosing the nearest monitor, converting a placement to and from its fixed-size byte form, and
 * the window title format. Rectangles are given as left, top, right and bottom, so in the first
 * fit case a width of 440 from left 50 gives right 490.
 */
#include "ui/shell/WindowPlacement.h"
#include "ui/shell/WindowTitle.h"

#include <gtest/gtest.h>

using namespace qrn::ui;

struct FitCase {
    sRect in;
    bool centre;
    sRect expected;
};

// Parameterized so that each FitCase runs as its own test.
class FitRect : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRect, FitsToMonitorWithMinimumSize)
{
    const sRect monitor{0, 0, 1920, 1080};
    const FitCase& c = GetParam();
    // Every case uses a 1920 x 1080 monitor and a 440 x 280 minimum size.
    EXPECT_EQ(fitRectToMonitor(c.in, monitor, 440, 280, c.centre), c.expected);
}

// Centring 1306 x 1024 gives left (1920 - 1306) / 2 = 307 and top (1080 - 1024) / 2 = 28. The
// 600-wide window at 1800 is shifted left until it ends at 1920, so it starts at 1320.
INSTANTIATE_TEST_SUITE_P(Cases, FitRect,
                         ::testing::Values(
                             // A 100 x 100 window is widened to the minimum size.
                             FitCase{{50, 60, 150, 160}, false, {50, 60, 490, 340}},
                             // The default 1306 x 1024 window, centred.
                             FitCase{{0, 0, 1306, 1024}, true, {307, 28, 1613, 1052}},
                             // Larger than the monitor: shrunk to it.
                             FitCase{{-50, -50, 3000, 2000}, false, {0, 0, 1920, 1080}},
                             // Partly off the right edge: moved just inside.
                             FitCase{{1800, 100, 2400, 500}, false, {1320, 100, 1920, 500}}));

TEST(FitRectSmallMonitor, MinimumSizeNeverExceedsTheMonitor)
{
    const sRect monitor{0, 0, 400, 240};
    // The minimum is capped at the monitor size, so a 100 x 100 window becomes exactly the 400 x
    // 240 monitor.
    EXPECT_EQ(fitRectToMonitor({0, 0, 100, 100}, monitor, 440, 280, true), (sRect{0, 0, 400, 240}));
}

TEST(NearestMonitor, OverlapWinsElseDistance)
{
    const std::vector<sRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    // Overlap decides first: the rectangle covers 20 pixels of the first monitor and 580 of the
    // second. The result is a reference into the vector, so it is checked by address.
    EXPECT_EQ(&nearestMonitor({1900, 10, 2500, 400}, monitors), &monitors[1]);
    // A rectangle on a monitor that is no longer attached goes to the closest one.
    EXPECT_EQ(&nearestMonitor({5000, 100, 5600, 500}, monitors), &monitors[1]);
    // Lying left of both monitors, the rectangle goes to the first one as the closest.
    EXPECT_EQ(&nearestMonitor({-900, 100, -300, 500}, monitors), &monitors[0]);
}

TEST(WindowPlacementBytes, RoundTripAndLengthChecks)
{
    sWindowPlacement p;
    p.showCommand = sWindowPlacement::kShowMaximized;
    p.normal = {-10, 20, 1300, 900};
    const auto bytes = p.toBytes();
    // The byte form is 44 bytes long and starts with its own length.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(sWindowPlacement::fromBytes(bytes.data(), bytes.size()), p);
    // A buffer shorter than 44 bytes is rejected.
    EXPECT_FALSE(sWindowPlacement::fromBytes(bytes.data(), 40));
    auto wrongLength = bytes;
    // A length byte that disagrees with 44 is rejected even when enough bytes are present.
    wrongLength[0] = 40;
    EXPECT_FALSE(sWindowPlacement::fromBytes(wrongLength.data(), wrongLength.size()));
}

TEST(WindowTitle, WithAndWithoutSite)
{
    struct {
        const char* screen;
        const char* device;
        const char* site;
        const char* expected;
    } cases[] = {
        {"Werte", "GC-Nord", "Raffinerie", "Werte - GC-Nord - Raffinerie - QRNViewGC2.0"},
        {"Fehler", "Alle ", "", "Fehler - Alle  - QRNViewGC2.0"},
    };
    // Parts are joined with " - ", and an empty site is left out together with its separator. A
    // trailing space in a part is kept, which gives two spaces before the dash.
    for (const auto& c : cases)
        EXPECT_EQ(formatWindowTitle(QString::fromUtf8(c.screen), QString::fromUtf8(c.device),
                                    QString::fromUtf8(c.site), QStringLiteral("QRNViewGC2.0")),
                  QString::fromUtf8(c.expected));
}
