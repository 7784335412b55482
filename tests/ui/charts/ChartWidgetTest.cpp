/*
 * Drives a CChart widget through synthetic Qt mouse events and direct calls, checking coordinate
 * mapping, rubber-band and pan zoom with their undo stack, click and right-click signals, hit
 * tests of legend entries, table rows and marker lines, gaps at no-value points, appended points,
 * image export and reset. Most tests use the ChartWidget fixture, a 640x400 chart with one named
 * curve of 101 points whose y repeats 0..9. That lets a test place the mouse with dataToPixel and
 * read the result back in data units. Every event is delivered synchronously, so each assertion
 * sees the chart after the whole press, move and release sequence.
 */
#include "ui/charts/CChart.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <set>
#include <gtest/gtest.h>

using namespace qrn::ui;
using namespace qrn::ui::chart;

namespace {

// The global position is mapped from the widget position, and sendEvent returns only after the
// chart's handler has run. `button` is the button that changed and `buttons` the set still held
// after the event, which is why a move passes NoButton with LeftButton held and a release passes
// NoButton as held.
void sendMouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

class ChartWidget : public ::testing::Test {
protected:
    // x runs 0..100 and y is i % 10, so point 55 has y 5 and the data spans x 0..100 and y 0..9;
    // rebuild() comes after the data, the name and the title.
    void SetUp() override
    {
        chart.resize(640, 400);
        std::vector<double> x, y;
        for (int i = 0; i <= 100; ++i) {
            x.push_back(i);
            y.push_back(i % 10);
        }
        // Both arrays go to curve 0, and the count passed is the vector length, 101.
        chart.setArrayProperty(CChart::ArrayProperty::XData, 0, x.data(), x.size());
        chart.setArrayProperty(CChart::ArrayProperty::YData, 0, y.data(), y.size());
        chart.setCurveName(0, QStringLiteral("Methan"));
        chart.setTextProperty(CChart::TextProperty::Title, QStringLiteral("Chromatogramm"));
        chart.rebuild();
    }
    CChart chart;
};

} // namespace

TEST_F(ChartWidget, PixelAndDataCoordinatesRoundTrip)
{
    const QRect plot = chart.plotArea();
    ASSERT_TRUE(plot.isValid());
    // Fractional data points are mapped to pixels and back, and the 1e-9 tolerance means the
    // mapping must keep fractional pixel positions rather than snap to whole pixels.
    for (auto [dx, dy] : {std::pair{10.0, 2.0}, {55.5, 7.25}, {90.0, 0.5}}) {
        const QPointF pixel = chart.dataToPixel(dx, dy);
        double x = 0, y = 0;
        ASSERT_TRUE(chart.pixelToData(pixel, x, y));
        EXPECT_NEAR(x, dx, 1e-9);
        EXPECT_NEAR(y, dy, 1e-9);
    }
    double x, y;
    // A false return lets a caller tell a margin pixel from a data point; x and y are not read
    // afterwards.
    EXPECT_FALSE(chart.pixelToData(QPointF(2, 2), x, y)) << "outside the plot area";
}

TEST_F(ChartWidget, RubberBandZoomsAndUndoReturns)
{
    // The spy counts zoomChanged emissions; one band drag must give exactly one.
    QSignalSpy zoom(&chart, &CChart::zoomChanged);
    const sView full = chart.view();
    const QPoint a = chart.dataToPixel(20, 8).toPoint();
    const QPoint b = chart.dataToPixel(40, 2).toPoint();
    // The band runs from data (20,8) to (40,2), so its x edges are 20 and 40, checked within half
    // a unit because toPoint() rounds the corners to whole pixels.
    sendMouse(chart, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    sendMouse(chart, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    sendMouse(chart, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_TRUE(chart.isZoomed());
    EXPECT_NEAR(chart.view().x.min, 20, 0.5);
    EXPECT_NEAR(chart.view().x.max, 40, 0.5);
    // panBy moves the view by pixels and pushes a second view on the stack, so the depth is 2 and
    // one undo returns to the band view that starts near 20.
    chart.panBy(100, 0);
    EXPECT_GT(chart.view().x.min, 21);
    EXPECT_EQ(chart.zoomDepth(), 2u);
    EXPECT_TRUE(chart.undoZoom());
    EXPECT_NEAR(chart.view().x.min, 20, 0.5);
    // resetZoom restores exactly the view taken before the band and empties the stack, so nothing
    // is left to undo.
    chart.resetZoom();
    EXPECT_EQ(chart.view(), full);
    EXPECT_FALSE(chart.undoZoom());
}

// A zoomed view always has a way back: a double click or the reset button, which shows only
// while zoomed.
TEST_F(ChartWidget, DoubleClickOrTheResetButtonEndTheZoom)
{
    // The widget is shown because QWidget::isVisible() is false for any child of a hidden parent,
    // which would hide the reset button's own state.
    chart.show();
    const sView full = chart.view();
    // Two nested drags: the first from (20,8) to (40,2), the second from the same pixel to the
    // pixel of (30,5) in the zoomed view. The helper succeeds only with two views on the stack, so
    // the double click below must undo both levels at once.
    auto bandZoom = [&] {
        const QPoint a = chart.dataToPixel(20, 8).toPoint();
        const QPoint b = chart.dataToPixel(40, 2).toPoint();
        sendMouse(chart, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        sendMouse(chart, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseMove, chart.dataToPixel(30, 5).toPoint(), Qt::NoButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseButtonRelease, chart.dataToPixel(30, 5).toPoint(), Qt::LeftButton, Qt::NoButton);
        return chart.zoomDepth() == 2;
    };
    EXPECT_FALSE(chart.resetZoomButton().isVisible());
    ASSERT_TRUE(bandZoom());
    EXPECT_TRUE(chart.resetZoomButton().isVisible());
    // A press and release come before the double-click event because Qt delivers a double click
    // that way; the last release completes the sequence.
    const QPoint inside = chart.dataToPixel(25, 5).toPoint();
    sendMouse(chart, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    sendMouse(chart, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    sendMouse(chart, QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    sendMouse(chart, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(chart.isZoomed());
    EXPECT_EQ(chart.view(), full);
    EXPECT_FALSE(chart.resetZoomButton().isVisible());

    ASSERT_TRUE(bandZoom());
    // The tooltip must follow setResetZoomText at once, with the escaped umlaut kept.
    chart.setResetZoomText(QStringLiteral("Zoom zur\u00FCcksetzen"));
    EXPECT_EQ(chart.resetZoomButton().toolTip(), QStringLiteral("Zoom zur\u00FCcksetzen"));
    // click() emits the button's clicked signal without any mouse geometry, so only the reset path
    // itself is tested.
    chart.resetZoomButton().click();
    EXPECT_FALSE(chart.isZoomed());
    EXPECT_EQ(chart.view(), full);
    EXPECT_FALSE(chart.resetZoomButton().isVisible());
}

// A narrow chart with many curves wraps its legend instead of dropping entries, and keeps
// their texts whole (umlauts included).
TEST(ChartLegend, EveryNamedCurveHasAnEntry)
{
    CChart chart;
    chart.resize(420, 260);
    // The names are UTF-8 byte strings read with fromUtf8, and the last assertion compares the
    // stored name of curve 4 with the same bytes.
    const char* names[] = {"S\xC3\xA4ulendruck 1", "S\xC3\xA4ulendruck 2", "S\xC3\xA4ulendruck 3",
                           "Messgas", "Tr\xC3\xA4gergas 1", "Tr\xC3\xA4gergas 2"};
    for (int c = 0; c < 6; ++c) {
        const double x[] = {0, 1, 2};
        const double y[] = {1.0 + c, 2.0 + c, 1.5 + c};
        chart.setArrayProperty(CChart::ArrayProperty::XData, c, x, 3);
        chart.setArrayProperty(CChart::ArrayProperty::YData, c, y, 3);
        chart.setCurveName(c, QString::fromUtf8(names[c]));
    }
    chart.rebuild();
    // Every third pixel of each row above the plot frame is probed, where the test expects the
    // legend, and the curve index of each legend hit is collected.
    std::set<int> entries;
    for (int y = 0; y < chart.plotArea().top(); ++y)
        for (int x = 0; x < chart.width(); x += 3) {
            const sChartHit hit = chart.hitTest(QPointF(x, y));
            if (hit.kind == HitKind::Legend)
                entries.insert(hit.index);
        }
    EXPECT_EQ(entries, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(chart.model().curves[4].name, names[4]);
}

// The time label of the last tick is drawn whole, not cut at the chart's right edge.
TEST(ChartAxis, TimeLabelsStayInsideTheChart)
{
    CChart chart;
    chart.resize(600, 300);
    chart.setIntProperty(CChart::IntProperty::XIsTime, 1);
    chart.setIntProperty(CChart::IntProperty::ShowGrid, 0);
    // Three days ending on a tick: the last label sits at the plot's right edge and reads
    // "dd.MM. hh:mm".
    const double end = 1'700'000'000.0 - std::fmod(1'700'000'000.0, 43200);
    const double x[] = {end - 3 * 86400, end};
    const double y[] = {1, 2};
    chart.setArrayProperty(CChart::ArrayProperty::XData, 0, x, 2);
    chart.setArrayProperty(CChart::ArrayProperty::YData, 0, y, 2);
    chart.rebuild();
    QImage image(chart.size(), QImage::Format_RGB32);
    {
        QPainter p(&image);
        // The painter gets the chart's font so the drawn labels have the widths the chart laid
        // them out with.
        p.setFont(chart.font());
        chart.render(p, image.rect());
    }
    const QRect plot = chart.plotArea();
    int rightmostInk = -1;
    // Only the area below the plot frame, 5 pixels past the axis, and right of it is scanned,
    // where only the tail of the last tick label can be; lightness under 160 counts as ink.
    for (int py = plot.bottom() + 5; py < image.height(); ++py)
        for (int px = plot.right() + 1; px < image.width(); ++px)
            if (image.pixelColor(px, py).lightness() < 160)
                rightmostInk = std::max(rightmostInk, px);
    ASSERT_GT(rightmostInk, plot.right()) << "the last label reaches past the plot";
    EXPECT_LT(rightmostInk, image.width() - 1) << "and ends inside the chart";
}

TEST_F(ChartWidget, ClickReportsDataPointAndRightClickTheHit)
{
    QSignalSpy clicked(&chart, &CChart::clicked);
    QSignalSpy right(&chart, &CChart::rightClicked);
    // (50,5) is a point of the curve, so the first argument of clicked must be an x near 50.
    const QPoint p = chart.dataToPixel(50, 5).toPoint();
    sendMouse(chart, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(chart, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_NEAR(clicked.first().at(0).toDouble(), 50, 0.5);
    // With default settings a right press alone emits rightClicked, and it must not start a zoom.
    sendMouse(chart, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(right.count(), 1);
    EXPECT_FALSE(chart.isZoomed());
}

TEST_F(ChartWidget, HitTestFindsTableRowsAndMarkerLines)
{
    // The table sits in the top-right corner and the probe column lies 20 pixels inside the plot's
    // right edge, so a top-to-bottom scan crosses its rows. Repeated hits on one row are
    // collapsed, which leaves 0, 1 and 2.
    sTableAnnotation table;
    table.corner = sTableAnnotation::TopRight;
    table.header = {"Peak", "Zeit"};
    table.rows = {{"Methan", "12.1"}, {"Ethan", "20.4"}, {"Propan", "31.0"}};
    chart.model().tables.push_back(table);
    // A marker line at x=25 named C1; the aggregate fills the line's fields in declaration order.
    chart.model().lines.push_back({25, "C1", 0xFF0000});
    chart.rebuild();
    const QRect plot = chart.plotArea();
    std::vector<int> rowsFound;
    for (int y = plot.top(); y < plot.bottom(); ++y) {
        const sChartHit hit = chart.hitTest(QPointF(plot.right() - 20, y));
        if (hit.kind == HitKind::TableRow && (rowsFound.empty() || rowsFound.back() != hit.row))
            rowsFound.push_back(hit.row);
    }
    EXPECT_EQ(rowsFound, (std::vector<int>{0, 1, 2}));
    const QPointF line = chart.dataToPixel(25, 1);
    // The hit names the annotation kind, index 0 among the lines, and row -1 because a line has no
    // rows.
    EXPECT_EQ(chart.hitTest(line), (sChartHit{HitKind::LineAnnotation, 0, -1}));
    EXPECT_EQ(chart.hitTest(chart.dataToPixel(60, 1)).kind, HitKind::None);
}

TEST_F(ChartWidget, NoValuePointsLeaveAGap)
{
    // reset() drops the fixture's curve; grid and legend are switched off so the only strongly red
    // pixels in the plot are the curve's.
    chart.reset();
    chart.setIntProperty(CChart::IntProperty::ShowGrid, 0);
    chart.setIntProperty(CChart::IntProperty::ShowLegend, 0);
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(i);
        // Point 5 has no value, and the others zigzag between 0 and 1.
        y.push_back(i == 5 ? kNoValueChrom : (i % 2 ? 1.0 : 0.0));
    }
    chart.setArrayProperty(CChart::ArrayProperty::XData, 0, x.data(), x.size());
    chart.setArrayProperty(CChart::ArrayProperty::YData, 0, y.data(), y.size());
    chart.setCurveProperty(CChart::CurveProperty::Color, 0, 0xFF0000);
    chart.setCurveProperty(CChart::CurveProperty::Width, 0, 2);
    chart.rebuild();
    QImage image(chart.size(), QImage::Format_RGB32);
    {
        QPainter p(&image);
        chart.render(p, image.rect());
    }
    // Checks one pixel column for strongly red pixels inside the frame; the thresholds leave out
    // anti-aliased edge pixels that are blended toward white.
    auto redInColumn = [&](double dataX) {
        const int px = static_cast<int>(chart.dataToPixel(dataX, 0).x());
        const QRect plot = chart.plotArea();
        for (int py = plot.top() + 1; py < plot.bottom(); ++py) {
            const QColor c = image.pixelColor(px, py);
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
                return true;
        }
        return false;
    };
    // The segments 2 to 3 and 7 to 8 lie away from the gap and must be drawn. x=4.5 lies on the
    // segment 4 to 5, which ends at the missing point, and x=5.0 on the missing point itself, so
    // both columns must stay free of red.
    EXPECT_TRUE(redInColumn(2.5));
    EXPECT_TRUE(redInColumn(7.5));
    EXPECT_FALSE(redInColumn(5.0)) << "no line across the point without a value";
    EXPECT_FALSE(redInColumn(4.5));
}

TEST_F(ChartWidget, AppendedPointsExtendTheViewWithoutRebuild)
{
    // Appending after x=100 grows the curve from 101 to 103 points and widens the view without
    // rebuild(); y=50 lies far above the old maximum of 9.
    const double x[] = {101, 102};
    const double y[] = {50, 3};
    chart.appendPoints(0, x, y, 2);
    EXPECT_EQ(chart.view().x.max, 102);
    EXPECT_GE(chart.view().y.max, 50);
    EXPECT_EQ(chart.model().curves[0].x.size(), 103u);
}

TEST(ChartLive, FirstAppendedPointsSetTheRange)
{
    CChart chart;
    chart.resize(400, 300);
    // The chart starts empty, and the first appended x, 1000, has no value. The view may include
    // it, but y.min above 40 shows the range comes only from the values 50 and 52.
    chart.setNoValue(kNoValuePlot);
    chart.rebuild();
    const double x[] = {1000, 1001, 1002};
    const double y[] = {kNoValuePlot, 50, 52};
    chart.appendPoints(0, x, y, 3);
    EXPECT_LE(chart.view().x.min, 1001);
    EXPECT_GE(chart.view().x.max, 1002);
    EXPECT_GT(chart.view().x.min, 900) << "no stale range from before the first value";
    EXPECT_GT(chart.view().y.min, 40);
}

TEST_F(ChartWidget, CursorReadoutGivesNearestValuesAndGaps)
{
    // A point with no value is appended at x=103, after the fixture's last x of 100.
    const double x[] = {103};
    const double y[] = {kNoValueChrom};
    chart.appendPoints(0, x, y, 1);
    // The nearest point to 12.4 is x=12, whose y is 12 % 10 = 2; 103.2 lies nearest the appended
    // point and gives an empty optional.
    auto r = chart.readout(12.4);
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(r.values[0].second, 2.0);
    r = chart.readout(103.2);
    EXPECT_FALSE(r.values[0].second.has_value());
}

TEST_F(ChartWidget, ExportsJpegAndPng)
{
    // The saved files must come back at the requested 800x500, not the widget's 640x400.
    // QTemporaryDir removes the folder at the end of the test.
    QTemporaryDir temp;
    for (const char* name : {"/plot.jpg", "/plot.png"}) {
        const QString file = temp.path() + QString::fromLatin1(name);
        ASSERT_TRUE(chart.exportImage(file, QSize(800, 500))) << name;
        const QImage image(file);
        EXPECT_EQ(image.size(), QSize(800, 500)) << name;
    }
    // A path inside a subfolder that does not exist must make exportImage return false.
    EXPECT_FALSE(chart.exportImage(temp.path() + QStringLiteral("/nowhere/plot.png"), QSize(800, 500)));
}

TEST_F(ChartWidget, ResetRestoresDefaults)
{
    // The grid is switched off and a zoom pushed first, so the checks show that reset() restores
    // the grid default of 1 and empties both the model and the zoom stack.
    chart.setIntProperty(CChart::IntProperty::ShowGrid, 0);
    chart.zoomTo({{1, 2}, {0, 1}});
    chart.reset();
    EXPECT_EQ(chart.model(), sChartModel{});
    EXPECT_FALSE(chart.isZoomed());
    EXPECT_EQ(chart.intProperty(CChart::IntProperty::ShowGrid), 1);
}

TEST_F(ChartWidget, RightButtonDragPansInsideTheDataAndAStillRightClickOpensTheMenu)
{
    // With right-button panning on, a right drag pans, and a right press without movement is
    // reported only on release.
    chart.setRightButtonPans(true);
    QSignalSpy right(&chart, &CChart::rightClicked);
    chart.zoomTo({{20, 40}, {2, 6}});
    ASSERT_EQ(chart.zoomDepth(), 1u);
    // The extent of all data, used to check where the pan stops.
    const sView full = chart.fullView();
    // Dragged far to the left: the view runs into the data's right end and stops there.
    const QPoint from = chart.dataToPixel(30, 4).toPoint();
    sendMouse(chart, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    // A 2000-pixel drag to the left asks for far more than the data allow; the pan is clamped so
    // x.max equals the data's right end, while the span of 20 and y from 2 to 6 stay as they were.
    sendMouse(chart, QEvent::MouseMove, from - QPoint(2000, 0), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(chart.zoomDepth(), 1u) << "nothing is pushed while dragging";
    sendMouse(chart, QEvent::MouseButtonRelease, from - QPoint(2000, 0), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(right.count(), 0);
    EXPECT_EQ(chart.zoomDepth(), 2u);
    EXPECT_DOUBLE_EQ(chart.view().x.max, full.x.max);
    EXPECT_NEAR(chart.view().x.span(), 20, 1e-9);
    EXPECT_NEAR(chart.view().y.min, 2, 1e-9);
    // Undo returns to the view zoomed to 20..40 before the drag.
    EXPECT_TRUE(chart.undoZoom());
    EXPECT_NEAR(chart.view().x.min, 20, 1e-9);
    // A right click without moving reports the click and leaves the view.
    sendMouse(chart, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    sendMouse(chart, QEvent::MouseButtonRelease, from, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(chart.zoomDepth(), 1u);
    EXPECT_TRUE(chart.undoZoom());
    EXPECT_FALSE(chart.isZoomed()) << "the emptied stack switches the zoom off";
}
