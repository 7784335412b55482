/*
 * Tests the geometry and mouse handling of CScreen and the key handling of CKeyRouter on widgets
 * created directly, without the shell fixture. XmlDoc builds a libxml2 document with a
 * CScreenValues root for restoreSettings and saveSettings. sendMouse delivers synthetic mouse
 * events straight to a widget, so splitter drags and hover changes can be driven one step at a
 * time. The expected rectangles pin the layout: a 10-pixel outer margin, a splitter at x 300 on a
 * fresh screen, and a splitter range of 200 to 400 for the sizes used.
 */
#include "ui/shell/CKeyRouter.h"
#include "ui/shell/CScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace qrn::ui;

namespace {

// Owns a fresh libxml2 document through unique_ptr with xmlFreeDoc as its deleter, so each loop
// iteration gets and frees its own document.
struct XmlDoc {
    XmlDoc()
        : doc(xmlNewDoc(BAD_CAST "1.0"), &xmlFreeDoc)
    {
        // Once set as the root element, the node belongs to the document and is freed together
        // with it.
        root = xmlNewNode(nullptr, BAD_CAST "CScreenValues");
        xmlDocSetRootElement(doc.get(), root);
    }
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc;
    xmlNodePtr root = nullptr;
};

void sendMouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The global position is mapped from the widget position, so handlers reading either one see
    // consistent values. sendEvent delivers synchronously, so the effect is visible on the next
    // line.
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

} // namespace

TEST(Screen, SplitterPositionIsClampedAndKeptInTheConfiguration)
{
    CScreen screen(true);
    screen.resize(800, 500);
    struct {
        const char* stored;
        int expected;
    } cases[] = {{"250", 250}, {"50", 200}, {"999", 400}, {"abc", 400}};
    for (const auto& c : cases) {
        XmlDoc xml;
        setChildText(xml.root, "splitterpos", QString::fromLatin1(c.stored));
        screen.restoreSettings(xml.root);
        EXPECT_EQ(screen.splitterPos(), c.expected) << c.stored;
    }
    XmlDoc out;
    // The last restored position, 400, is the one written back.
    screen.saveSettings(out.root);
    EXPECT_EQ(childText(out.root, "splitterpos"), QStringLiteral("400"));
}

TEST(Screen, DraggingTheSplitterFollowsTheMouseWithinLimits)
{
    CScreen screen(true);
    screen.resize(900, 500);
    // The grab zone is 10 pixels wide, starting at the splitter x of 300. It spans the height less
    // both 10-pixel margins: 500 - 2 * 10 = 480.
    EXPECT_EQ(screen.splitterZone(), QRect(300, 10, 10, 480));
    // A press at x 304 lands inside the zone and starts a drag.
    sendMouse(screen, QEvent::MouseButtonPress, {304, 200}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(screen, QEvent::MouseMove, {350, 200}, Qt::NoButton, Qt::LeftButton);
    // The position follows the mouse x directly, not an offset from the press point.
    EXPECT_EQ(screen.splitterPos(), 350);
    // x 700 is beyond the upper limit, so the position stops at 400.
    sendMouse(screen, QEvent::MouseMove, {700, 200}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(screen.splitterPos(), 400);
    // The release position is applied once more before the drag ends, and x 20 is clamped up to
    // 200.
    sendMouse(screen, QEvent::MouseButtonRelease, {20, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(screen.splitterPos(), 200);
    // Released: moving no longer drags.
    sendMouse(screen, QEvent::MouseMove, {330, 200}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(screen.splitterPos(), 200);
}

TEST(Screen, HeaderAndPanesFollowTheLayoutRules)
{
    CScreen screen(true);
    screen.resize(800, 500);
    // The header panel keeps a 10-pixel margin. QRect's inclusive corner gives 800 - 10 - 1 = 789
    // and 500 - 10 - 1 = 489.
    EXPECT_EQ(screen.headerPanel(), QRect(QPoint(10, 10), QPoint(789, 489)));
    // With the flag set, the header starts right of the splitter: 300 + 10 = 310.
    EXPECT_EQ(screen.headerPanel(true).left(), 310);
    EXPECT_EQ(screen.headerButtonX(), 760);
    const CScreen::sPane pane = screen.leftPane(true);
    // The left title starts at x 20 and y 70 and is 270 wide, so it ends 10 pixels short of the
    // splitter at 300.
    EXPECT_EQ(pane.title, QRect(20, 70, 270, 24));
    // The list starts 10 pixels below the title (70 + 24 + 10 = 104), and its height is a whole
    // number of rows, so no row is cut off.
    EXPECT_EQ(pane.list.top(), 104);
    EXPECT_EQ(pane.list.height() % CScreen::kRowHeight, 0);
    EXPECT_LE(pane.list.bottom(), 500 - 20);
    // The right pane starts 20 pixels right of the splitter and ends 20 pixels inside the window:
    // 800 - 20 - 1 = 779 and 500 - 20 - 1 = 479.
    EXPECT_EQ(screen.rightPane(), QRect(QPoint(320, 70), QPoint(779, 479)));
    // With a title, the right pane's content starts at the same y of 104 as the left list.
    EXPECT_EQ(screen.rightPane(true).top(), 104);
}

TEST(Screen, HoverRegionChangesAreAnnounced)
{
    CScreen screen(false);
    screen.resize(400, 300);
    screen.setHoverRegion(1, QRect(10, 10, 50, 50));
    screen.setHoverRegion(2, QRect(100, 10, 50, 50));
    // The spy starts after both regions are set, so only hover changes caused by the moves are
    // counted.
    QSignalSpy spy(&screen, &CScreen::hoveredRegionChanged);
    // The moves enter region 1, stay in region 1, enter region 2 and then leave both. The repeated
    // region sends nothing, so three signals are expected, the last with -1 for no region.
    for (QPoint p : {QPoint(20, 20), QPoint(30, 30), QPoint(120, 20), QPoint(300, 200)})
        sendMouse(screen, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(2).at(0).toInt(), -1);
}

TEST(KeyRouter, ControlsKeepTheKeysTheyUse)
{
    QWidget host;
    QTableView grid(&host);
    QTextEdit multiLine(&host);
    QLineEdit line(&host);
    QComboBox combo(&host);
    QPushButton button(&host);
    QWidget display(&host); // a widget that hands every key on, as the remote device display
    // The property makes an otherwise plain widget keep every key; the last two rows check a page
    // key and an arrow key.
    display.setProperty(CKeyRouter::kKeepsAllKeysProperty, true);
    struct {
        QWidget* focus;
        int key;
        bool keeps;
    } cases[] = {
        {&grid, Qt::Key_PageDown, true},   {&grid, Qt::Key_Left, true},     {&multiLine, Qt::Key_Up, true},
        {&line, Qt::Key_Left, true},       {&line, Qt::Key_PageDown, false}, {&combo, Qt::Key_Down, true},
        {&combo, Qt::Key_Right, false},    {&button, Qt::Key_PageUp, false},  {&display, Qt::Key_PageUp, true},
        {&display, Qt::Key_Down, true},
    };
    // Each row gives the focused widget, a key, and whether the widget keeps that key instead of
    // having it routed. A line edit keeps Left but not PageDown, a combo box keeps Down but not
    // Right, and a button keeps none of the keys tried.
    for (const auto& c : cases)
        EXPECT_EQ(CKeyRouter::keepsKey(c.focus, c.key), c.keeps) << c.focus->metaObject()->className() << " " << c.key;
}

TEST(KeyRouter, PageDownScrollsTheAreaAroundAButton)
{
    QScrollArea area;
    area.resize(200, 200);
    auto* content = new QWidget;
    // Content much taller than the area gives the vertical scroll bar a range to move in.
    content->setFixedSize(180, 2000);
    auto* button = new QPushButton(QStringLiteral("x"), content);
    area.setWidget(content);
    // Shown so the area lays out its content and scroll bar before any key is routed.
    area.show();
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    // PageDown from the button is handled by the enclosing scroll area, which moves one page down,
    // and routeKey reports the key as handled.
    EXPECT_TRUE(CKeyRouter::routeKey(button, Qt::Key_PageDown));
    EXPECT_EQ(bar->value(), bar->pageStep());
    // Up moves back by one single step, leaving pageStep - singleStep.
    EXPECT_TRUE(CKeyRouter::routeKey(button, Qt::Key_Up));
    EXPECT_EQ(bar->value(), bar->pageStep() - bar->singleStep());
    QPushButton lonely;
    // A button with no scroll area around it has nowhere to route the key, so routeKey returns
    // false.
    EXPECT_FALSE(CKeyRouter::routeKey(&lonely, Qt::Key_PageDown));
}
