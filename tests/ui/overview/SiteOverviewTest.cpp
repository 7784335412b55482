/*
 * Tests the site overview table. The first tests cover the pure rules: columnWidths turns a client
 * width and optional least widths into eight column widths, and siteRowLook turns one sSiteRow
 * into a state, icons, tips and colours. The later tests build a CScreenSite, whose
 * CWidgetSiteContent paints rows from those looks and registers tool-tip regions while painting.
 * The live tests step the simulated site until the readers are ready before they read the table.
 */
#include "OverviewFixture.h"
#include "../TestPictures.h"

#include "ui/overview/CScreenSite.h"
#include "ui/overview/CWidgetSiteContent.h"

#include <QScrollBar>

namespace qrn::test {
namespace {

using ui::CWidgetSiteContent;
using ui::ESiteState;

// The eight widths always add up to max(client, 1001). At 1300 pixels, the 299 extra pixels go to
// columns 5 to 7 as 100, 100 and 99 (181→281, 160→260, 130→229).
TEST(SiteColumns, WidthsFollowTheClientWidthButNeverBelow1001)
{
    struct Case {
        int client;
        std::array<int, 8> widths;
    };
    const Case cases[] = {
        {1001, {155, 100, 60, 90, 181, 160, 130, 125}},
        {800, {155, 100, 60, 90, 181, 160, 130, 125}},
        {1300, {155, 100, 60, 90, 281, 260, 229, 125}},
    };
    for (const Case& c : cases) {
        const auto widths = CWidgetSiteContent::columnWidths(c.client);
        EXPECT_EQ(widths, c.widths) << c.client;
        int sum = 0;
        for (int w : widths)
            sum += w;
        EXPECT_EQ(sum, std::max(c.client, 1001)) << c.client;
    }
}

// Longer header texts (other languages) widen their columns: the wide columns give up the room
// while they can, then the table grows wider than the window.
TEST(SiteColumns, HeaderTextsWidenTheirColumns)
{
    struct Case {
        int client;
        CWidgetSiteContent::Widths least;
        CWidgetSiteContent::Widths widths;
        int sum;
    };
    // Case 1: columns 3 and 4 need 30 + 60 = 90 more pixels, taken as 30 from each of columns 5 to
    // 7. Case 3: those columns may not drop below their own least of 160, so the sum grows to
    // 1100. Case 4: 45 + 15 extra pixels come off columns 5 to 7 as 20 each.
    const Case cases[] = {
        {1001, {0, 0, 90, 150, 0, 0, 0, 0}, {155, 100, 90, 150, 151, 130, 100, 125}, 1001},
        {1300, {0, 0, 90, 150, 0, 0, 0, 0}, {155, 100, 90, 150, 251, 230, 199, 125}, 1300},
        {1001, {0, 0, 90, 150, 160, 160, 160, 0}, {155, 100, 90, 150, 160, 160, 160, 125}, 1100},
        {800, {200, 0, 0, 0, 0, 0, 0, 140}, {200, 100, 60, 90, 161, 140, 110, 140}, 1001},
    };
    for (const Case& c : cases) {
        const auto widths = CWidgetSiteContent::columnWidths(c.client, c.least);
        EXPECT_EQ(widths, c.widths) << c.client;
        int sum = 0;
        for (int w : widths)
            sum += w;
        EXPECT_EQ(sum, c.sum) << c.client;
    }
}

TEST(SiteRowLook, StateIconAndMeasuringUnitNumberFollowTheRules)
{
    struct Case {
        bool hasData;
        std::uint16_t word;
        int messwerkState;
        ESiteState state;
        const char* tip;
        const char* messwerk;
        QColor messwerkColor;
    };
    const QColor dark(51, 63, 72), red(255, 0, 0);
    // 0x800 marks an error and 0x400 a warning. No data means no connection, whatever the word
    // says. In these cases, states 1 and 2 show the number padded to five characters (state 2 in
    // red), while states 0 and 3 show question marks.
    const Case cases[] = {
        {false, 0x0000, 1, ESiteState::NoConnection, "keine Verbindung", " 4711", dark},
        {true, 0x0C00, 2, ESiteState::Error, "Fehler", " 4711", red}, // 0x800 wins over 0x400
        {true, 0x0400, 0, ESiteState::Warning, "Warnung", "  ???", dark},
        {true, 0x0001, 3, ESiteState::Ok, "OK", "  ???", dark},
    };
    for (const Case& c : cases) {
        ui::sSiteRow row;
        row.hasData = c.hasData;
        row.statusWord = c.word;
        row.messwerknr = 4711;
        row.messwerkState = c.messwerkState;
        row.heatingValues = {"1", "2", "3", "4"};
        const ui::sSiteRowLook look = ui::siteRowLook(row);
        EXPECT_EQ(look.state, c.state) << c.word;
        EXPECT_EQ(look.stateTip, QString::fromUtf8(c.tip));
        EXPECT_EQ(look.messwerkText, QString::fromLatin1(c.messwerk));
        EXPECT_EQ(look.messwerkColor, c.messwerkColor);
        // Without data the heating values and the switch icons stay away.
        EXPECT_EQ(look.showSwitches, c.hasData);
        EXPECT_EQ(look.heatingValues[0].isEmpty(), !c.hasData);
    }
}

// Bit 15 set gives an open calibration switch and a locked code word. Bit 14 alone gives a closed
// switch and a free code word.
TEST(SiteRowLook, SwitchAndCodeWordIconsFromBits15And14)
{
    ui::sSiteRow row;
    row.hasData = true;
    row.statusWord = 0x8000;
    ui::sSiteRowLook look = ui::siteRowLook(row);
    EXPECT_EQ(look.switchIcon, "switch-open");
    EXPECT_EQ(look.switchTip, "Eichschalter offen");
    EXPECT_EQ(look.codeWordTip, "Codewort: Zugriff gesperrt");
    row.statusWord = 0x4000;
    look = ui::siteRowLook(row);
    EXPECT_EQ(look.switchTip, "Eichschalter geschlossen");
    EXPECT_EQ(look.codeWordIcon, "codeword-free");
    EXPECT_EQ(look.codeWordTip, "Codewort: Zugriff frei");
}

// 1240 = (30 rows + header) × 40, which is the row height the rowAt check below also uses.
TEST(SiteOverview, ThirtyDevicesGiveA1240PixelTableThatScrollsBothWays)
{
    LiveSite site;
    CMessageLists messages;
    RecordingEvents events;
    std::vector<std::unique_ptr<CDevice>> devices;
    for (int i = 0; i < 30; ++i) {
        // These devices have no simulated peer and are owned by the local vector. The site's list
        // only points to them.
        devices.push_back(std::make_unique<CDevice>("GC" + std::to_string(i + 1), 0, 0, site.model, messages, events));
        site.list.devices.push_back(devices.back().get());
    }
    ui::CScreenSite screen(site.services);
    screen.resize(900, 600);
    screen.show();
    QApplication::processEvents();
    CWidgetSiteContent& table = screen.content();
    EXPECT_EQ(table.contentHeight(), 1240);
    EXPECT_EQ(table.verticalScrollBar()->maximum(), 1240 - table.viewport()->height());
    // Narrower than 1001 pixels: the columns keep their widths and the table scrolls sideways.
    EXPECT_EQ(table.contentWidth(), 1001);
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 1001 - table.viewport()->width());
    // Hover maps the pointer to a row through the scroll position.
    table.verticalScrollBar()->setValue(400);
    // Scrolled by 400, viewport y = 0 is content y = 400. Removing the 40-pixel header gives row
    // 400/40 − 1 = 9. y = 2000 lies below all rows, so rowAt returns −1.
    EXPECT_EQ(table.rowAt(QPoint(10, 0)), 400 / 40 - 1);
    EXPECT_EQ(table.rowAt(QPoint(10, 2000)), -1);
    EXPECT_EQ(screen.title(), QStringLiteral("Verdichterstation Nord - Übersicht Anlage"));
    // The vector is destroyed before the site, so the list must drop its pointers first.
    site.list.devices.clear();
}

TEST(SiteOverview, LiveDevicesShowTheirStateAndADeadOneHasNoConnection)
{
    LiveSite site;
    CDevice& gc = site.add("GC-Nord", LiveSite::analyser(4711));
    site.add("GW-Hafen", LiveSite::gateway());
    CDevice& dead = site.add("GC-Süd", std::nullopt, kStill, 815, 1);
    dead.stateMesswerknr = 2; // declared impossible while the program runs
    // 0x0C00 sets both the error and the warning bits, so the row must end as Error.
    ASSERT_TRUE(site.peers[0]->device->setValue("GC5820Status", {0x0C00, ""}));
    ASSERT_TRUE(site.stepUntil([&] { return gc.Reader().Ready() && site.devices[1]->Reader().Ready(); }));

    ui::CScreenSite screen(site.services);
    screen.resize(1100, 400);
    screen.show();
    CWidgetSiteContent& table = screen.content();
    // The table's look follows the readers as the site steps, so the test waits for Error instead
    // of reading at once.
    ASSERT_TRUE(site.stepUntil([&] { return table.rowLook(0).state == ESiteState::Error; }));
    const ui::sSiteRowLook live = table.rowLook(0);
    EXPECT_EQ(live.stateIcon, "state-error");
    EXPECT_EQ(live.stateTip, "Fehler");
    EXPECT_EQ(live.messwerkText, " 4711"); // state 0 took the reported number
    EXPECT_FALSE(live.heatingValues[0].isEmpty());
    EXPECT_TRUE(live.showSwitches);

    const ui::sSiteRowLook none = table.rowLook(2);
    EXPECT_EQ(none.state, ESiteState::NoConnection);
    EXPECT_EQ(none.stateTip, "keine Verbindung");
    EXPECT_TRUE(none.heatingValues[0].isEmpty());
    EXPECT_EQ(none.messwerkColor, QColor(255, 0, 0));

    // Painting registers the tool tip regions: state, switch and code word of a row with data,
    // only the state of a row without.
    table.viewport()->repaint();
    const auto& tips = table.toolTips();
    // Tip keys read as row × 1000 + slot: row 0 has slots 1, 2 and 4, while row 2 has only slot 1.
    EXPECT_EQ(tips.at(1).text, "Fehler");
    EXPECT_TRUE(tips.count(2) && tips.count(4));
    EXPECT_EQ(tips.at(2001).text, "keine Verbindung");
    EXPECT_FALSE(tips.count(2002) || tips.count(2004));
    qrn::test::SavePictureOnRequest(screen, "overview-site-test");
}

} // namespace
} // namespace qrn::test
