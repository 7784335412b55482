/*
 * A Qt chart widget that draws the curves, annotations, legend and axes of an sChartModel, and
 * supports band zoom, panning and a cursor readout. The setters change the model and bump
 * m_revision but neither repaint nor recompute the extent, so rebuild() must follow them;
 * appendPoints instead widens the extent point by point. layoutFor derives the plot rectangle,
 * ticks and axis maps from a target rectangle and a font, and every drawing and pixel conversion
 * recomputes it. renderInto draws through drawFrame, either straight onto the painter or into a
 * cached image keyed on everything that changes the picture, and collects hit areas along the way.
 * Mouse handling keeps the zoom history in m_zoom, and the reset button is visible only while that
 * history reports a zoom.
 */
#include "ui/charts/CChart.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QToolButton>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace qrn::ui {

using namespace chart;

namespace {

QColor toColor(Rgb rgb)
{
    // Reads the value as 0xRRGGBB: bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue; any
    // higher bits are ignored.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

const QColor kFrame(120, 130, 138);
const QColor kGrid(226, 230, 233);
const QColor kText(51, 63, 72);
const QColor kAccent(0, 146, 170);

// Time steps in seconds that read well on a clock.
double timeStep(double span, int maxCount)
{
    static constexpr double kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800,
                                        21600, 43200, 86400, 172800, 604800};
    // Picks the smallest clock step that is at least span divided by the tick count. For example,
    // 1000 s over 8 ticks gives 125, so the step is 300 s. Above a week per tick it falls back to
    // niceStep.
    const double raw = span / std::max(1, maxCount);
    for (double s : kSteps)
        if (s >= raw)
            return s;
    return niceStep(span, maxCount);
}

std::vector<double> ticksWithStep(sRange r, double step)
{
    std::vector<double> ticks;
    if (!(step > 0))
        return ticks;
    // The first multiple of the step at or above r.min. The 1e-9 stops a min that lies on a
    // multiple but carries rounding noise from being pushed to the next one. For example, min 0.3
    // and step 0.25 give ceil(1.2) = 2, so the first tick is 0.5.
    const double first = std::ceil(r.min / step - 1e-9) * step;
    // At most 200 ticks. The tolerance keeps the tick on a max that lies exactly on a multiple.
    for (double v = first; v <= r.max + step * 1e-9 && ticks.size() < 200; v += step)
        ticks.push_back(v);
    return ticks;
}

// Room kept free at the top right for the reset button.
constexpr int kResetButtonSize = 22;

// A magnifier with a frame around it: back to the whole view.
QIcon resetZoomIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kText, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(13, 13), 7.5, 7.5);
    p.drawLine(QPointF(18.5, 18.5), QPointF(27, 27));
    p.setPen(QPen(kAccent, 2));
    // Corner marks go at three corners; the bottom right is left to the magnifier's handle, which
    // ends at (27, 27).
    for (const auto& [corner, dx, dy] : {std::tuple{QPointF(3, 3), 1, 1}, {QPointF(29, 3), -1, 1},
                                         {QPointF(3, 29), 1, -1}}) {
        p.drawLine(corner, corner + QPointF(5 * dx, 0));
        p.drawLine(corner, corner + QPointF(0, 5 * dy));
    }
    return QIcon(pixmap);
}

QString numberText(double v, double step)
{
    // As many decimals as the step needs (0.25 needs two, 0.5 one).
    int decimals = 0;
    if (step > 0)
        while (decimals < 8) {
            const double scaled = step * std::pow(10.0, decimals);
            if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
                break;
            ++decimals;
        }
    // Values within a millionth of a step of zero print as plain 0, so rounding leftovers do not
    // show as tiny signed numbers.
    if (std::abs(v) < step * 1e-6)
        v = 0;
    return QString::number(v, 'f', decimals);
}

} // namespace

// Geometry of one rendering for one target and font. layoutFor builds it afresh wherever it is
// needed, and nothing keeps it between calls.
struct CChart::Layout {
    QRect outer;
    QRect plot;
    CAxisMap xMap;
    CAxisMap yMap;
    std::vector<double> xTicks;
    std::vector<double> yTicks;
    double xStep = 0;
    double yStep = 0;
    QFont font;
    // Legend entries (curve index, place) in rows above the plot, so that none is dropped.
    std::vector<std::pair<std::size_t, QRectF>> legend;
};

CChart::CChart(QWidget* parent)
    : QWidget(parent)
{
    // Mouse tracking delivers move events without a button held, which drives the cursor readout
    // and mouseMoved.
    setMouseTracking(true);
    // The widget paints every pixel itself, because drawFrame fills the target with white first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_resetButton = new QToolButton(this);
    m_resetButton->setAutoRaise(true);
    m_resetButton->setIcon(resetZoomIcon());
    m_resetButton->setIconSize(QSize(16, 16));
    m_resetButton->setFixedSize(kResetButtonSize, kResetButtonSize);
    m_resetButton->setCursor(Qt::ArrowCursor);
    m_resetButton->hide();
    connect(m_resetButton, &QToolButton::clicked, this, &CChart::resetZoom);
    // Shows the reset button only while m_zoom reports a zoom; reset() hides it directly, since
    // clearing there emits nothing.
    connect(this, &CChart::zoomChanged, this, [this] { m_resetButton->setVisible(m_zoom.zoomed()); });
    placeResetButton();
}

void CChart::setResetZoomText(const QString& text)
{
    m_resetButton->setToolTip(text);
    m_resetButton->setAccessibleName(text);
}

void CChart::placeResetButton()
{
    m_resetButton->move(width() - kResetButtonSize - 2, 2);
}

void CChart::reset()
{
    // Empties the model and the zoom. Bumping m_revision makes the next paint miss the frame
    // cache.
    m_model = sChartModel{};
    m_zoom.clear();
    m_resetButton->hide();
    m_full = m_view = sView{};
    m_hasData = false;
    m_cursor.reset();
    m_hitsValid = false;
    ++m_revision;
    update();
}

void CChart::setIntProperty(IntProperty property, int value)
{
    // Bumped first so the frame cache misses on the next paint. No setter repaints or recomputes
    // the extent; rebuild() does both.
    ++m_revision;
    // Any non-zero value switches the flag on.
    const bool on = value != 0;
    switch (property) {
    case IntProperty::ShowGrid: m_model.showGrid = on; break;
    case IntProperty::ShowLegend: m_model.showLegend = on; break;
    case IntProperty::XIsTime: m_model.xIsTime = on; break;
    case IntProperty::AutoScaleY: m_model.autoScaleY = on; break;
    case IntProperty::Decimate: m_model.decimate = on; break;
    case IntProperty::CursorReadout: m_model.cursorReadout = on; break;
    }
}

int CChart::intProperty(IntProperty property) const
{
    switch (property) {
    case IntProperty::ShowGrid: return m_model.showGrid;
    case IntProperty::ShowLegend: return m_model.showLegend;
    case IntProperty::XIsTime: return m_model.xIsTime;
    case IntProperty::AutoScaleY: return m_model.autoScaleY;
    case IntProperty::Decimate: return m_model.decimate;
    case IntProperty::CursorReadout: return m_model.cursorReadout;
    }
    // Reached only with a value outside the enum.
    return 0;
}

void CChart::setTextProperty(TextProperty property, const QString& text)
{
    ++m_revision;
    const std::string s = text.toStdString();
    switch (property) {
    case TextProperty::Title: m_model.title = s; break;
    case TextProperty::Subtitle: m_model.subtitle = s; break;
    case TextProperty::XLabel: m_model.xLabel = s; break;
    case TextProperty::YLabel: m_model.yLabel = s; break;
    }
}

QString CChart::textProperty(TextProperty property) const
{
    switch (property) {
    case TextProperty::Title: return qs(m_model.title);
    case TextProperty::Subtitle: return qs(m_model.subtitle);
    case TextProperty::XLabel: return qs(m_model.xLabel);
    case TextProperty::YLabel: return qs(m_model.yLabel);
    }
    return {};
}

void CChart::setArrayProperty(ArrayProperty property, int curve, const double* values, std::size_t count)
{
    ++m_revision;
    if (curve < 0)
        return;
    // Curves are created on demand, so writing to curve 3 of an empty model makes four default
    // curves.
    if (static_cast<std::size_t>(curve) >= m_model.curves.size())
        m_model.curves.resize(curve + 1);
    auto& target = property == ArrayProperty::XData ? m_model.curves[curve].x : m_model.curves[curve].y;
    // Copies count values from the caller's buffer and replaces the old array. x and y may differ
    // in length; everything that reads them uses the shorter of the two.
    target.assign(values, values + count);
}

void CChart::setCurveProperty(CurveProperty property, int curve, int value)
{
    ++m_revision;
    if (curve < 0)
        return;
    if (static_cast<std::size_t>(curve) >= m_model.curves.size())
        m_model.curves.resize(curve + 1);
    sCurve& c = m_model.curves[curve];
    switch (property) {
    // Only the low 24 bits, the RGB colour, are kept.
    case CurveProperty::Color: c.color = static_cast<Rgb>(value) & 0xFFFFFF; break;
    // Width is held to 1 to 6 pixels, so 0 becomes 1 and 10 becomes 6.
    case CurveProperty::Width: c.width = std::clamp(value, 1, 6); break;
    case CurveProperty::Visible: c.visible = value != 0; break;
    }
}

void CChart::setCurveName(int curve, const QString& name)
{
    ++m_revision;
    if (curve < 0)
        return;
    if (static_cast<std::size_t>(curve) >= m_model.curves.size())
        m_model.curves.resize(curve + 1);
    m_model.curves[curve].name = name.toStdString();
}

void CChart::rebuild()
{
    // The extent comes from the whole model. m_hasData then turns true if any visible curve has a
    // real y within its paired length.
    m_full = dataExtent(m_model);
    m_hasData = false;
    for (const sCurve& c : m_model.curves)
        for (std::size_t i = 0; i < std::min(c.x.size(), c.y.size()) && !m_hasData; ++i)
            m_hasData = c.visible && !isNoValue(c.y[i], m_model.noValue);
    applyFixedRanges();
    // A zoomed view stays where the user put it; otherwise the view follows the new extent.
    if (!m_zoom.zoomed())
        m_view = m_full;
    m_hitsValid = false;
    ++m_revision;
    update();
}

void CChart::refreshAnnotations()
{
    // A separate counter invalidates the frame cache without touching m_revision, which also keys
    // the decimation cache.
    ++m_annotationRevision;
    m_hitsValid = false;
    update();
}

void CChart::applyFixedRanges()
{
    // A fixed range replaces the computed one only when autoscaling is off and the range has
    // positive span; an empty fixed range keeps the data extent.
    if (!m_model.autoScaleY && m_model.fixedY.span() > 0)
        m_full.y = m_model.fixedY;
    if (!m_model.autoScaleX && m_model.fixedX.span() > 0)
        m_full.x = m_model.fixedX;
}

// Grows the extent incrementally instead of rescanning all data. m_revision is not bumped here;
// the frame cache still misses because its key hashes each curve's point count.
void CChart::appendPoints(int curve, const double* x, const double* y, std::size_t count)
{
    if (curve < 0 || count == 0)
        return;
    if (static_cast<std::size_t>(curve) >= m_model.curves.size())
        m_model.curves.resize(curve + 1);
    sCurve& c = m_model.curves[curve];
    c.x.insert(c.x.end(), x, x + count);
    c.y.insert(c.y.end(), y, y + count);
    for (std::size_t i = 0; i < count; ++i) {
        if (isNoValue(y[i], m_model.noValue))
            continue;
        if (!m_hasData) {
            // The first real point opens a small range around itself. For example, (10, 5) gives x
            // from 9.5 to 10.5 and y from 4 to 6. Without autoscaling, later points never widen y.
            m_full = {{x[i] - 0.5, x[i] + 0.5}, {y[i] - 1, y[i] + 1}};
            m_hasData = true;
            continue;
        }
        m_full.x.min = std::min(m_full.x.min, x[i]);
        m_full.x.max = std::max(m_full.x.max, x[i]);
        if (m_model.autoScaleY) {
            m_full.y.min = std::min(m_full.y.min, y[i]);
            m_full.y.max = std::max(m_full.y.max, y[i]);
        }
    }
    applyFixedRanges();
    if (!m_zoom.zoomed())
        m_view = m_full;
    m_hitsValid = false;
    update();
}

CChart::Layout CChart::layoutFor(const QRect& target, const QFontMetricsF& fm) const
{
    Layout l;
    l.outer = target;
    const double lineHeight = fm.height();
    // Stacks downward from the top: an 8 px margin, the title at 1.3 line heights, the subtitle at
    // one line, then the legend. drawFrame must step through the same heights.
    int top = target.top() + 8;
    if (!m_model.title.empty())
        top += static_cast<int>(lineHeight * 1.3) + 2;
    if (!m_model.subtitle.empty())
        top += static_cast<int>(lineHeight) + 2;
    const int legendTop = top;
    top += static_cast<int>(lineHeight / 2);

    const int plotHeightGuess = std::max(40, target.height() - (top - target.top()) - static_cast<int>(lineHeight * 3));
    l.yStep = niceStep(m_view.y.span(), std::max(2, plotHeightGuess / 40));
    l.yTicks = ticksWithStep(m_view.y, l.yStep);
    double labelWidth = 0;
    for (double v : l.yTicks)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(numberText(v, l.yStep)));
    // The left margin must fit the widest y label, so the y ticks are worked out before anything
    // on the x axis.
    int left = target.left() + 8 + static_cast<int>(labelWidth) + 6;
    if (!m_model.yLabel.empty())
        left += static_cast<int>(lineHeight) + 4;
    // The bottom leaves one line for the x tick labels and, with an x label, a second line.
    int bottom = target.bottom() - 6 - static_cast<int>(lineHeight) - 4;
    if (!m_model.xLabel.empty())
        bottom -= static_cast<int>(lineHeight) + 2;
    const int right = target.right() - 16;
    // The legend flows into as many rows as its entries need, left of the reset button.
    if (m_model.showLegend && right - left >= 150) {
        const double rowHeight = lineHeight + 2;
        const double legendRight = std::min<double>(right, target.right() - kResetButtonSize - 6);
        double x = left;
        int row = 0;
        for (std::size_t i = 0; i < m_model.curves.size(); ++i) {
            if (m_model.curves[i].name.empty())
                continue;
            // An entry is 18 px for the swatch and gap, then the name, then 14 px of spacing. It
            // is never wider than a whole row; drawLegend elides a name that does not fit.
            const double w = std::min(18 + fm.horizontalAdvance(qs(m_model.curves[i].name)) + 14, legendRight - left);
            // A new row starts only when the entry is not first in its row, so a single over-wide
            // entry still gets placed.
            if (x > left && x + w > legendRight) {
                x = left;
                ++row;
            }
            l.legend.emplace_back(i, QRectF(x, legendTop + row * rowHeight, w, lineHeight));
            x += w;
        }
        if (!l.legend.empty())
            top = std::max(top, legendTop + static_cast<int>((row + 1) * rowHeight) + 2);
    }
    // The plot keeps at least 10 px each way, even in a tiny widget.
    l.plot = QRect(QPoint(left, top), QPoint(std::max(left + 10, right), std::max(top + 10, bottom)));

    // About one x tick every 70 px, or every 90 px for the wider time labels.
    const int maxXTicks = std::max(2, l.plot.width() / (m_model.xIsTime ? 90 : 70));
    l.xStep = m_model.xIsTime ? timeStep(m_view.x.span(), maxXTicks) : niceStep(m_view.x.span(), maxXTicks);
    l.xTicks = ticksWithStep(m_view.x, l.xStep);
    l.xMap = CAxisMap(m_view.x, l.plot.left(), l.plot.left() + l.plot.width());
    // The y map runs from bottom to top, so larger values sit higher on screen.
    l.yMap = CAxisMap(m_view.y, l.plot.top() + l.plot.height(), l.plot.top());
    return l;
}

QRect CChart::plotArea() const
{
    return layoutFor(rect(), QFontMetricsF(font())).plot;
}

bool CChart::pixelToData(const QPointF& pixel, double& x, double& y) const
{
    // Each conversion lays the chart out again from the widget's rect and font, so it matches
    // paintEvent, which draws with that same font.
    const Layout l = layoutFor(rect(), QFontMetricsF(font()));
    // The extra pixel lets a point on the far frame lines still count as inside.
    if (!QRectF(l.plot).adjusted(0, 0, 1, 1).contains(pixel))
        return false;
    x = l.xMap.toData(pixel.x());
    y = l.yMap.toData(pixel.y());
    return true;
}

QPointF CChart::dataToPixel(double x, double y) const
{
    const Layout l = layoutFor(rect(), QFontMetricsF(font()));
    return {l.xMap.toPixel(x), l.yMap.toPixel(y)};
}

sChartHit CChart::hitTest(const QPointF& pixel) const
{
    if (!m_hitsValid) {
        // Hit areas come from drawing; a recording painter gives them without a screen.
        QPicture picture;
        QPainter p(&picture);
        p.setFont(font());
        m_hits.clear();
        // Draws without cursor or band, which add no hit areas. The list stays valid until a view,
        // data, size or annotation change clears m_hitsValid.
        renderInto(p, rect(), &m_hits, false);
        m_hitsValid = true;
    }
    return findHit(m_hits, pixel.x(), pixel.y());
}

void CChart::setView(const sView& view)
{
    m_view = view;
    m_hitsValid = false;
    update();
    emit zoomChanged();
}

void CChart::zoomTo(const sView& view)
{
    // Refuses a view without positive span on either axis, such as a band of zero height. NaN
    // spans fail the test as well.
    if (!(view.x.span() > 0) || !(view.y.span() > 0))
        return;
    // The current view goes onto the history before it is replaced, so undoZoom steps back to it.
    m_zoom.push(m_view);
    setView(view);
}

chart::sView CChart::pannedView(const chart::sView& from, double dxPixels, double dyPixels) const
{
    const Layout l = layoutFor(rect(), QFontMetricsF(font()));
    // Pixel offsets become data offsets through the axis maps. mouseMoveEvent passes start minus
    // current position, so the data moves with the mouse.
    const double dx = l.xMap.toData(l.plot.left() + dxPixels) - l.xMap.toData(l.plot.left());
    const double dy = l.yMap.toData(l.plot.top() + dyPixels) - l.yMap.toData(l.plot.top());
    sView v = from;
    v.x.min += dx;
    v.x.max += dx;
    v.y.min += dy;
    v.y.max += dy;
    // A chart panned with the right button keeps the data in sight.
    if (m_rightButtonPans)
        v = keptInside(v, m_full);
    return v;
}

void CChart::panBy(double dxPixels, double dyPixels)
{
    // A pan that changes the view adds one history entry through zoomTo.
    const sView v = pannedView(m_view, dxPixels, dyPixels);
    if (!(v == m_view))
        zoomTo(v);
}

bool CChart::undoZoom()
{
    if (!m_zoom.zoomed())
        return false;
    setView(m_zoom.undo(m_full));
    return true;
}

void CChart::resetZoom()
{
    if (!m_zoom.zoomed())
        return;
    m_zoom.clear();
    setView(m_full);
}

CChart::sReadout CChart::readout(double x) const
{
    sReadout r;
    r.x = x;
    for (std::size_t c = 0; c < m_model.curves.size(); ++c) {
        const sCurve& curve = m_model.curves[c];
        if (!curve.visible)
            continue;
        const std::size_t n = std::min(curve.x.size(), curve.y.size());
        std::optional<double> value;
        if (n > 0) {
            std::size_t i;
            // For rising x, a binary search finds the first point at or after x, and the point
            // before wins on a tie or when it is closer. For example, xs 0, 10, 20 and x 14:
            // lower_bound gives i = 2, and |10 − 14| = 4 ≤ 6, so i = 1.
            if (isRising(std::span<const double>(curve.x.data(), n))) {
                i = std::lower_bound(curve.x.begin(), curve.x.begin() + n, x) - curve.x.begin();
                if (i == n || (i > 0 && std::abs(curve.x[i - 1] - x) <= std::abs(curve.x[i] - x)))
                    i = i == 0 ? 0 : i - 1;
            } else {
                // Otherwise a linear scan finds the nearest x; among equal distances the first
                // point wins.
                i = 0;
                for (std::size_t k = 1; k < n; ++k)
                    if (std::abs(curve.x[k] - x) < std::abs(curve.x[i] - x))
                        i = k;
            }
            if (!isNoValue(curve.y[i], m_model.noValue))
                value = curve.y[i];
        }
        // Every visible curve gets an entry. It has no value when the curve is empty or its
        // nearest point is a no-value, and drawCursor then prints "---".
        r.values.emplace_back(static_cast<int>(c), value);
    }
    return r;
}

bool CChart::exportImage(const QString& fileName, const QSize& size, const char* format) const
{
    if (size.isEmpty())
        return false;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Scoped so the painter has finished before the image is saved.
        QPainter p(&image);
        p.setFont(font());
        renderInto(p, QRect(QPoint(0, 0), size), nullptr, false);
    }
    // The format is the argument, or else the file suffix in capitals. JPG is renamed to JPEG so
    // the comparison that selects quality 95 matches.
    QByteArray fmt = format ? QByteArray(format) : QFileInfo(fileName).suffix().toUpper().toLatin1();
    if (fmt == "JPG")
        fmt = "JPEG";
    return image.save(fileName, fmt.constData(), fmt == "JPEG" ? 95 : -1);
}

void CChart::render(QPainter& painter, const QRect& target) const
{
    // Saves and restores the caller's painter state around drawing with the chart's font, with no
    // hits and no cursor.
    painter.save();
    painter.setFont(font());
    renderInto(painter, target, nullptr, false);
    painter.restore();
}

void CChart::renderInto(QPainter& p, const QRect& target, std::vector<sHitArea>* hits, bool interactive) const
{
    // The cached frame holds everything except cursor and band. Any change in target, font, pixel
    // ratio, DPI, view, revisions or point counts redraws it; otherwise a mouse move only copies
    // the image and draws the cursor on top.
    if (usesFrameCache(p)) {
        const QPaintDevice* device = p.device();
        sFrameKey key{target, p.font().key(), device->devicePixelRatio(), device->logicalDpiX(), device->logicalDpiY(),
                      m_view, m_revision, m_annotationRevision, 0};
        for (const sCurve& c : m_model.curves)
            key.points = key.points * 31 + std::min(c.x.size(), c.y.size());
        if (!(key == m_frameKey) || m_frame.isNull()) {
            const qreal ratio = key.pixelRatio;
            // The image is in device pixels; for example, a 400×300 target at ratio 1.5 gives
            // 600×450.
            const QSize size(static_cast<int>(std::ceil(target.width() * ratio)),
                             static_cast<int>(std::ceil(target.height() * ratio)));
            if (m_frame.size() != size) // the same size is drawn over in place
                m_frame = QImage(size, QImage::Format_RGB32);
            m_frame.setDevicePixelRatio(ratio);
            // The same text sizes as on the device itself.
            m_frame.setDotsPerMeterX(static_cast<int>(std::lround(key.dpiX / 0.0254)));
            m_frame.setDotsPerMeterY(static_cast<int>(std::lround(key.dpiY / 0.0254)));
            m_frameHits.clear();
            QPainter frame(&m_frame);
            frame.setFont(p.font());
            // Drawn in target coordinates, shifted so the target's corner lands at the image
            // origin.
            frame.translate(-target.left(), -target.top());
            drawFrame(frame, target, &m_frameHits);
            m_frameKey = key;
        }
        p.drawImage(target.topLeft(), m_frame);
        // Hits come from the cached frame and are copied on every call.
        if (hits)
            *hits = m_frameHits;
    } else {
        drawFrame(p, target, hits);
    }
    // Cursor and band are drawn after the frame, so they never enter the cache.
    if (interactive) {
        const Layout l = layoutFor(target, QFontMetricsF(p.font()));
        drawCursor(p, l);
        if (m_bandStart) {
            p.setPen(QPen(kAccent, 1, Qt::DashLine));
            p.setBrush(QColor(0, 146, 170, 40));
            p.drawRect(QRect(*m_bandStart, m_bandEnd).normalized());
        }
    }
}

void CChart::drawFrame(QPainter& p, const QRect& target, std::vector<sHitArea>* hits) const
{
    const Layout l = layoutFor(target, QFontMetricsF(p.font()));
    p.fillRect(target, Qt::white);
    // Axes and text draw without antialiasing; drawCurves switches it per curve and off again at
    // its end.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetricsF fm(p.font());
    int y = target.top() + 8;
    if (!m_model.title.empty()) {
        QFont f = p.font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        p.save();
        p.setFont(f);
        p.setPen(kText);
        p.drawText(QRect(target.left(), y, target.width(), static_cast<int>(fm.height() * 1.3)),
                   Qt::AlignHCenter | Qt::AlignVCenter, qs(m_model.title));
        p.restore();
        y += static_cast<int>(fm.height() * 1.3) + 2;
    }
    if (!m_model.subtitle.empty()) {
        p.setPen(kText.lighter(140));
        p.drawText(QRect(target.left(), y, target.width(), static_cast<int>(fm.height())), Qt::AlignHCenter,
                   qs(m_model.subtitle));
    }
    drawAxes(p, l);
    p.save();
    // Curves and annotations are clipped to the inside of the frame. The legend, drawn after
    // restore, is not clipped.
    p.setClipRect(l.plot.adjusted(1, 1, 0, 0));
    drawCurves(p, l);
    drawAnnotations(p, l, hits);
    p.restore();
    drawLegend(p, l, hits);
}

QString CChart::xText(double x, double step) const
{
    // Time values are seconds since the epoch, shown in local time. The format follows the step:
    // the date alone for steps of a day or more, date and time when the view spans more than two
    // days, and seconds for steps under a minute.
    if (!m_model.xIsTime)
        return numberText(x, step);
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(x * 1000)));
    if (step >= 86400)
        return t.toString(QStringLiteral("dd.MM."));
    if (m_view.x.span() > 2 * 86400)
        return t.toString(QStringLiteral("dd.MM. hh:mm"));
    return t.toString(step < 60 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
}

void CChart::drawAxes(QPainter& p, const Layout& l) const
{
    const QFontMetricsF fm(p.font());
    if (m_model.showGrid) {
        // Pen width 0 gives Qt's one-pixel cosmetic line.
        p.setPen(QPen(kGrid, 0));
        for (double v : l.xTicks) {
            const int x = static_cast<int>(std::lround(l.xMap.toPixel(v)));
            p.drawLine(x, l.plot.top() + 1, x, l.plot.bottom() - 1);
        }
        for (double v : l.yTicks) {
            const int y = static_cast<int>(std::lround(l.yMap.toPixel(v)));
            p.drawLine(l.plot.left() + 1, y, l.plot.right() - 1, y);
        }
    }
    p.setPen(QPen(kFrame, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(l.plot);
    p.setPen(kText);
    for (double v : l.yTicks) {
        const int y = static_cast<int>(std::lround(l.yMap.toPixel(v)));
        p.drawLine(l.plot.left() - 4, y, l.plot.left(), y);
        const QString text = numberText(v, l.yStep);
        // Each y label is right-aligned in the strip between the chart's left edge and 6 px left
        // of the plot.
        p.drawText(QRectF(l.outer.left(), y - fm.height() / 2, l.plot.left() - 6 - l.outer.left(), fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // Labels centred under their ticks but never past the chart's edges. Where they would
    // overlap, the later one wins: the newest time of a live chart is the one to read.
    struct sLabel {
        QString text;
        double left;
        double width;
    };
    std::vector<sLabel> labels;
    for (double v : l.xTicks) {
        const int x = static_cast<int>(std::lround(l.xMap.toPixel(v)));
        p.drawLine(x, l.plot.bottom(), x, l.plot.bottom() + 4);
        const QString text = xText(v, l.xStep);
        const double w = fm.horizontalAdvance(text);
        // Each label is centred on its tick, then pushed in so it stays 2 px inside the chart.
        labels.push_back({text, std::max(l.outer.left() + 2.0, std::min(x - w / 2, l.outer.right() - 2.0 - w)), w});
    }
    // Walking from the right, a label is drawn only if it ends at least 6 px before the start of
    // the last one drawn. For example, with a drawn label at left 300, one at left 250 and width
    // 50 ends at 306 > 300 and is skipped.
    double nextLeft = 1e9;
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        if (it->left + it->width + 6 > nextLeft)
            continue;
        p.drawText(QRectF(it->left, l.plot.bottom() + 5, it->width + 1, fm.height()), Qt::AlignLeft, it->text);
        nextLeft = it->left;
    }
    if (!m_model.xLabel.empty())
        p.drawText(QRectF(l.plot.left(), l.plot.bottom() + 6 + fm.height(), l.plot.width(), fm.height()),
                   Qt::AlignHCenter, qs(m_model.xLabel));
    if (!m_model.yLabel.empty()) {
        p.save();
        // The y label is turned a quarter anticlockwise about a point at the chart's left edge,
        // level with the plot's centre.
        p.translate(l.outer.left() + 6, l.plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-l.plot.height() / 2.0, 0, l.plot.height(), fm.height()), Qt::AlignHCenter,
                   qs(m_model.yLabel));
        p.restore();
    }
}

namespace {

QPen curvePen(const sCurve& c)
{
    // Cosmetic: the width is in device pixels whatever the painter's scale, and thin lines
    // take the rasterizer's fast path.
    QPen pen(toColor(c.color), c.width);
    pen.setCosmetic(true);
    if (c.width > 1) {
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
    }
    return pen;
}

void drawPolyline(QPainter& p, const std::vector<sPointD>& points, const CAxisMap& xMap, const CAxisMap& yMap,
                  QPolygonF& polygon)
{
    // The caller's polygon is resized and refilled, so one buffer serves every piece. A one-point
    // piece becomes a dot; an empty piece draws nothing.
    polygon.resize(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon[static_cast<qsizetype>(i)] = QPointF(xMap.toPixel(points[i].x), yMap.toPixel(points[i].y));
    if (polygon.size() == 1)
        p.drawPoint(polygon[0]);
    else if (polygon.size() > 1)
        p.drawPolyline(polygon);
}

} // namespace

bool CChart::usesFrameCache(const QPainter& p) const
{
    // Only where the picture is made of pixels anyway; printers and recordings get the lines.
    return p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster
           && p.transform().type() <= QTransform::TxTranslate;
}

bool CChart::isDense(const sCurve& c, std::size_t n, int columns) const
{
    // A curve with no more points than columns is never dense. Otherwise, binary searches count
    // the points inside the view, which requires rising x; for example, 300 of 10000 points in
    // view over 400 columns is not dense.
    if (n <= static_cast<std::size_t>(columns))
        return false;
    const auto end = c.x.begin() + static_cast<std::ptrdiff_t>(n);
    const auto first = std::lower_bound(c.x.begin(), end, m_view.x.min);
    const auto last = std::upper_bound(first, end, m_view.x.max);
    return last - first > columns;
}

namespace {

// A curve with more points in the window than pixel columns is drawn as one vertical stroke per
// column, from its lowest to its highest point and on to the last point of the column before
// (so the band has no holes). Each column shows exactly the points that fall into it: no
// smoothing bleeds into the neighbours and no stroke of a sub-pixel segment gets lost, and since
// the decimation keeps every column's first, lowest, highest and last point, the decimated
// curve draws the very same strokes as all its points would.
class CColumnStrokes {
public:
    // m_yMap is a reference, so the Layout it comes from must outlive the strokes object.
    CColumnStrokes(QPainter& p, const QColor& color, int width, const sColumnGrid& grid, int left, const CAxisMap& yMap)
        : m_p(p), m_color(color), m_width(width), m_grid(grid), m_left(left), m_yMap(yMap)
    {
    }
    // All strokes of a curve go to the painter in one call.
    ~CColumnStrokes()
    {
        // Runs when the optional in drawCurves is destroyed at the end of the curve's iteration,
        // so every stroke of the curve is filled in one call.
        flush();
        if (m_rects.empty())
            return;
        m_p.save();
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(m_color);
        m_p.drawRects(m_rects.data(), static_cast<int>(m_rects.size()));
        m_p.restore();
    }

    void startPiece()
    {
        // A piece after a gap of no-values does not join back to the previous piece's last row.
        flush();
        m_hasColumn = false;
    }
    void add(const sPointD& point)
    {
        const long long column = m_grid.column(point.x);
        const int row = static_cast<int>(sColumnGrid::floorToInteger(m_yMap.toPixel(point.y)));
        if (!m_hasColumn || column != m_column) {
            flush();
            // The stroke reaches back to where the previous column ended.
            m_low = m_high = m_hasColumn ? m_last : row;
            m_column = column;
            m_hasColumn = true;
        }
        m_low = std::min(m_low, row);
        m_high = std::max(m_high, row);
        m_last = row;
        m_pending = true;
    }

private:
    void flush()
    {
        if (!m_pending)
            return;
        m_pending = false;
        // Centres the width on the column. Width 1 covers rows low to high inclusive; width 3 adds
        // a pixel on every side.
        const int half = (m_width - 1) / 2;
        const long long x = m_left + m_column - half;
        if (x < -1000000 || x > 1000000)
            return; // a neighbour point far outside the plot (clipped anyway)
        m_rects.emplace_back(static_cast<int>(x), m_low - half, m_width, m_high - m_low + m_width);
    }

    QPainter& m_p;
    QColor m_color;
    int m_width;
    sColumnGrid m_grid;
    int m_left;
    const CAxisMap& m_yMap;
    long long m_column = 0;
    // The row range of the open column, and the row of the most recent point, where the next
    // column's stroke starts.
    int m_low = 0, m_high = 0, m_last = 0;
    bool m_hasColumn = false;
    // True while the open column has points not yet turned into a rectangle.
    bool m_pending = false;
    std::vector<QRect> m_rects;
};

} // namespace

void CChart::drawCurves(QPainter& p, const Layout& l) const
{
    const int columns = std::max(1, l.plot.width());
    // One grid serves every curve: the view's x range split into as many columns as the plot is
    // wide.
    const sColumnGrid grid = sColumnGrid::of(m_view.x, columns);
    std::vector<sPointD> points;
    QPolygonF polygon;
    for (std::size_t index = 0; index < m_model.curves.size(); ++index) {
        const sCurve& c = m_model.curves[index];
        if (!c.visible)
            continue;
        const std::size_t n = std::min(c.x.size(), c.y.size());
        if (n == 0)
            continue;
        const std::span<const double> xs(c.x.data(), n);
        const std::span<const double> ys(c.y.data(), n);
        // The cache knows whether x rises; only curves it cannot reduce are looked at again.
        const CDecimationCache::sCurvePieces* reduced =
            m_model.decimate ? m_decimation.pieces(index, c, m_model.noValue, m_view.x, columns, m_revision) : nullptr;
        const bool rising = reduced || isRising(xs);
        const bool dense = rising && isDense(c, n, columns);
        p.setPen(curvePen(c));
        // Dense curves become unantialiased column rectangles; sparse curves are antialiased
        // polylines.
        p.setRenderHint(QPainter::Antialiasing, !dense);
        std::optional<CColumnStrokes> strokes;
        if (dense)
            strokes.emplace(p, toColor(c.color), c.width, grid, l.plot.left(), l.yMap);
        auto draw = [&](const std::vector<sPointD>& piece) {
            if (!strokes) {
                drawPolyline(p, piece, l.xMap, l.yMap, polygon);
                return;
            }
            strokes->startPiece();
            for (const sPointD& point : piece)
                strokes->add(point);
        };
        if (reduced) {
            for (const std::vector<sPointD>& piece : reduced->pieces)
                draw(piece);
            continue;
        }
        // Without the cache, each run of real values between no-values is a piece. For rising x it
        // is trimmed to the view plus one point on each side, so lines entering from outside still
        // show; for example, view 10 to 20 over xs 0, 5, 12, 18, 25, 30 keeps 5, 12, 18 and 25.
        for (const sIndexSpan& piece : splitAtNoValue(ys, m_model.noValue)) {
            points.clear();
            std::size_t b = piece.begin, e = piece.end;
            if (rising) {
                b = std::lower_bound(xs.begin() + b, xs.begin() + e, m_view.x.min) - xs.begin();
                e = std::upper_bound(xs.begin() + b, xs.begin() + e, m_view.x.max) - xs.begin();
                if (b > piece.begin)
                    --b;
                if (e < piece.end)
                    ++e;
            }
            for (std::size_t i = b; i < e; ++i)
                points.push_back({xs[i], ys[i]});
            draw(points);
        }
    }
    // Left off for the annotations and legend drawn next.
    p.setRenderHint(QPainter::Antialiasing, false);
}

void CChart::drawAnnotations(QPainter& p, const Layout& l, std::vector<sHitArea>* hits) const
{
    const QFontMetricsF fm(p.font());
    for (std::size_t i = 0; i < m_model.lines.size(); ++i) {
        const sLineAnnotation& a = m_model.lines[i];
        const double x = l.xMap.toPixel(a.x);
        // Line annotations outside the plot are skipped together with their text.
        if (x < l.plot.left() || x > l.plot.right())
            continue;
        p.setPen(QPen(toColor(a.color), 0, Qt::DashLine));
        p.drawLine(QPointF(x, l.plot.top()), QPointF(x, l.plot.bottom()));
        const QString text = qs(a.text);
        const double w = fm.horizontalAdvance(text);
        const QRectF box(x + 3, l.plot.top() + 3, w + 4, fm.height());
        p.setPen(toColor(a.color));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        if (hits)
            hits->push_back({x - 3, double(l.plot.top()), std::max(x + 4, box.right()), double(l.plot.bottom()),
                             {HitKind::LineAnnotation, static_cast<int>(i), -1}});
    }
    for (std::size_t i = 0; i < m_model.texts.size(); ++i) {
        const sTextAnnotation& a = m_model.texts[i];
        const QPointF at(l.xMap.toPixel(a.x), l.yMap.toPixel(a.y));
        const QString text = qs(a.text);
        // Centred horizontally on the point, with the text's bottom 2 px above it.
        const QRectF box(at.x() - fm.horizontalAdvance(text) / 2, at.y() - fm.height() - 2,
                         fm.horizontalAdvance(text) + 1, fm.height());
        p.setPen(toColor(a.color));
        p.drawText(box, Qt::AlignCenter, text);
        if (hits)
            hits->push_back({box.left(), box.top(), box.right(), box.bottom(),
                             {HitKind::TextAnnotation, static_cast<int>(i), -1}});
    }
    const double rowHeight = fm.height() + 4;
    for (std::size_t t = 0; t < m_model.tables.size(); ++t) {
        const sTableAnnotation& table = m_model.tables[t];
        // The column count is the larger of the header and the longest row; a table with neither
        // is skipped.
        const std::size_t columns = std::max(table.header.size(),
                                             table.rows.empty() ? 0 : std::max_element(table.rows.begin(), table.rows.end(),
                                                 [](const auto& a, const auto& b) { return a.size() < b.size(); })->size());
        if (columns == 0)
            continue;
        std::vector<double> widths(columns, 0);
        auto measure = [&](const std::vector<std::string>& row) {
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], fm.horizontalAdvance(qs(row[c])) + 12);
        };
        measure(table.header);
        for (const auto& row : table.rows)
            measure(row);
        double width = 0;
        for (double w : widths)
            width += w;
        const std::size_t lines = table.rows.size() + (table.header.empty() ? 0 : 1);
        const double height = lines * rowHeight;
        const bool right = table.corner == sTableAnnotation::TopRight || table.corner == sTableAnnotation::BottomRight;
        const bool bottom = table.corner == sTableAnnotation::BottomLeft || table.corner == sTableAnnotation::BottomRight;
        // The table sits 8 px inside the chosen plot corner.
        const double left = right ? l.plot.right() - 8 - width : l.plot.left() + 8;
        double top = bottom ? l.plot.bottom() - 8 - height : l.plot.top() + 8;
        p.setPen(QPen(kFrame, 0));
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRect(QRectF(left, top, width, height));
        auto drawRow = [&](const std::vector<std::string>& row, QColor color, bool bold) {
            double x = left;
            QFont f = p.font();
            f.setBold(bold);
            p.save();
            p.setFont(f);
            p.setPen(color);
            for (std::size_t c = 0; c < row.size(); ++c) {
                p.drawText(QRectF(x + 6, top, widths[c] - 6, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, qs(row[c]));
                x += widths[c];
            }
            p.restore();
        };
        if (!table.header.empty()) {
            p.fillRect(QRectF(left + 1, top + 1, width - 1, rowHeight - 1), QColor(236, 239, 241));
            drawRow(table.header, kText, true);
            top += rowHeight;
        }
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            // Rows without a colour of their own use the text colour.
            const QColor color = r < table.rowColors.size() ? toColor(table.rowColors[r]) : kText;
            drawRow(table.rows[r], color, false);
            if (hits)
                hits->push_back({left, top, left + width, top + rowHeight,
                                 {HitKind::TableRow, static_cast<int>(t), static_cast<int>(r)}});
            top += rowHeight;
        }
    }
}

void CChart::drawLegend(QPainter& p, const Layout& l, std::vector<sHitArea>* hits) const
{
    const QFontMetricsF fm(p.font());
    for (const auto& [i, area] : l.legend) {
        const sCurve& c = m_model.curves[i];
        const double midY = area.top() + area.height() / 2;
        p.setPen(QPen(toColor(c.color), 3));
        p.drawLine(QPointF(area.left(), midY), QPointF(area.left() + 12, midY));
        // Hidden curves keep their entry and its hit area; only the text changes to the frame
        // colour.
        p.setPen(c.visible ? kText : kFrame);
        const QRectF textArea = area.adjusted(18, 0, 0, 0);
        p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(qs(c.name), Qt::ElideRight, textArea.width()));
        if (hits)
            hits->push_back({area.left(), area.top(), area.right(), area.bottom(), {HitKind::Legend, static_cast<int>(i), -1}});
    }
}

void CChart::drawCursor(QPainter& p, const Layout& l) const
{
    // Draws nothing when the readout is off, no cursor position is known, or the position is
    // outside the plot.
    if (!m_model.cursorReadout || !m_cursor || !l.plot.contains(m_cursor->toPoint()))
        return;
    const double dataX = l.xMap.toData(m_cursor->x());
    p.setPen(QPen(kAccent, 0, Qt::DotLine));
    p.drawLine(QPointF(m_cursor->x(), l.plot.top()), QPointF(m_cursor->x(), l.plot.bottom()));
    if (!m_model.cursorBox)
        return;
    const sReadout r = readout(dataX);
    // The cursor's x label uses a tenth of the tick step, so it reads finer than the axis: step
    // 0.5 gives 0.05 and two decimals, and a time step of 60 s shows seconds.
    QStringList lines{xText(dataX, l.xStep > 0 ? l.xStep / 10 : 0)};
    std::vector<QColor> colors{kText};
    for (const auto& [index, value] : r.values) {
        const sCurve& c = m_model.curves[index];
        lines << QStringLiteral("%1: %2").arg(c.name.empty() ? QString::number(index + 1) : qs(c.name),
                                              value ? QString::number(*value, 'g', 6) : QStringLiteral("---"));
        colors.push_back(toColor(c.color));
    }
    const QFontMetricsF fm(p.font());
    double w = 0;
    for (const QString& s : lines)
        w = std::max(w, fm.horizontalAdvance(s));
    const double h = lines.size() * fm.height() + 8;
    double bx = m_cursor->x() + 10;
    // The box flips to the left of the cursor when it would cross the plot's right edge.
    if (bx + w + 12 > l.plot.right())
        bx = m_cursor->x() - 10 - w - 12;
    const QRectF box(bx, l.plot.top() + 6, w + 12, h);
    p.setPen(QPen(kFrame, 0));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(box);
    for (int i = 0; i < lines.size(); ++i) {
        p.setPen(colors[static_cast<std::size_t>(i)]);
        p.drawText(QRectF(box.left() + 6, box.top() + 4 + i * fm.height(), w, fm.height()), Qt::AlignLeft, lines[i]);
    }
}

void CChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    m_hits.clear();
    // A full paint refreshes the hit list, and hitTest uses it until something invalidates it.
    renderInto(p, rect(), &m_hits, true);
    m_hitsValid = true;
}

void CChart::resizeEvent(QResizeEvent*)
{
    m_hitsValid = false;
    placeResetButton();
}

void CChart::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // A right press emits rightClicked at once, unless right-button panning is on and the
        // press lands in the plot. In that case it starts a pan, and the click waits for a release
        // without effective movement.
        if (!m_rightButtonPans || !plotArea().contains(pos)) {
            emit rightClicked(event->globalPosition().toPoint(), hitTest(pos));
            return;
        }
        m_panFrom = pos;
        m_panStart = m_view;
        m_panButton = Qt::RightButton;
        return;
    }
    if (!plotArea().contains(pos))
        return;
    // The middle button or Shift with the left button starts a pan; a plain left press starts a
    // band.
    if (event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier))) {
        m_panFrom = pos;
        m_panStart = m_view;
        m_panButton = event->button();
        setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::LeftButton) {
        m_bandStart = pos;
        m_bandEnd = pos;
    }
}

void CChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_panFrom) {
        // The view follows the drag; the zoom history gets one entry when the drag ends.
        const QPoint d = *m_panFrom - pos;
        if (d.manhattanLength() > 0 && m_panButton == Qt::RightButton)
            setCursor(Qt::ClosedHandCursor);
        m_view = pannedView(m_panStart, d.x(), d.y());
        m_hitsValid = false;
        update();
        return;
    }
    // Without a drag, the position feeds the cursor readout, and the band's end follows the mouse.
    m_cursor = event->position();
    if (m_bandStart)
        m_bandEnd = pos;
    double x = 0, y = 0;
    if (pixelToData(event->position(), x, y))
        emit mouseMoved(x, y);
    update();
}

void CChart::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_panFrom) {
        const bool moved = (*m_panFrom - pos).manhattanLength() > 0;
        const Qt::MouseButton button = m_panButton;
        m_panFrom.reset();
        m_panButton = Qt::NoButton;
        unsetCursor();
        // A pan that changed the view pushes its starting view once and emits zoomChanged through
        // setView. A right press that did not move the view counts as a context click.
        if (moved && !(m_view == m_panStart)) {
            m_zoom.push(m_panStart);
            setView(m_view);
        } else if (button == Qt::RightButton) {
            m_view = m_panStart;
            emit rightClicked(event->globalPosition().toPoint(), hitTest(pos));
        }
        return;
    }
    if (!m_bandStart)
        return;
    const QRect band = QRect(*m_bandStart, pos).normalized();
    m_bandStart.reset();
    // A band no more than 4 px wide or high counts as a click instead.
    if (band.width() > 4 && band.height() > 4) {
        double x0, y0, x1, y1;
        const QRect plot = plotArea();
        // Clipped to the plot, so a band drawn past the frame zooms to the frame's edge.
        // Bottom-left gives the minima because y grows upwards.
        const QRect clipped = band.intersected(plot);
        if (pixelToData(clipped.bottomLeft(), x0, y0) && pixelToData(clipped.topRight(), x1, y1))
            zoomTo({{x0, x1}, {y0, y1}});
    } else {
        double x = 0, y = 0;
        if (pixelToData(event->position(), x, y))
            emit clicked(x, y, hitTest(event->position()));
    }
    update();
}

void CChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // No band starts from the double click, so the release that follows does nothing.
    m_bandStart.reset();
    resetZoom();
}

void CChart::wheelEvent(QWheelEvent* event)
{
    // The surrounding window scrolls; the chart does not use the wheel.
    event->ignore();
}

void CChart::leaveEvent(QEvent*)
{
    // Clearing the position removes the cursor line and readout on the next paint.
    m_cursor.reset();
    update();
    emit mouseLeft();
}

} // namespace qrn::ui
