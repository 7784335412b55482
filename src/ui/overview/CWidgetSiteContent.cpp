/*
 * Paints the site overview's device table straight onto a scroll area's viewport, without item
 * views. Each paint pulls every device's row through the RowSource, turns it into an sSiteRowLook
 * and draws it, and records the icon rectangles as tool tip regions in m_tips. viewportEvent then
 * hit-tests those regions. Column widths come from the viewport width and the bold header texts,
 * and they drive both the painting and the scroll bar ranges. A one-second timer and the device
 * list's changed signal trigger the repaints, and the mouse handlers keep the hovered row and emit
 * deviceClicked.
 */
#include "ui/overview/CWidgetSiteContent.h"

#include "core/base/Texts.h"
#include "ui/overview/OverviewIcons.h"
#include "ui/shell/IDeviceList.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace qrn::ui {

namespace {
const QColor kHeaderBackground(222, 222, 222);
const QColor kHoverBackground(56, 125, 186);
const QColor kOddBackground(235, 235, 235);
const QColor kText(51, 63, 72);
constexpr int kIconSize = 32;
constexpr int kSwitchSpacing = 42;
constexpr int kHeaderTexts[CWidgetSiteContent::kColumnCount] = {756, 1602, 255, 1664, 1665, 1666, 1667, 852};
} // namespace

CWidgetSiteContent::CWidgetSiteContent(IDeviceList& devices, RowSource rows, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_devices(devices)
    , m_rows(std::move(rows))
{
    setFrameShape(QFrame::NoFrame);
    // Tracking on the viewport delivers mouse moves with no button held, which the hover band
    // needs.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    connect(&m_devices, &IDeviceList::changed, this, &CWidgetSiteContent::refresh);
    // Rows are read only while painting, so this repaint is what refreshes the shown values each
    // second.
    connect(&m_timer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    m_timer.start(1000);
    updateScrollBars();
}

CWidgetSiteContent::Widths CWidgetSiteContent::columnWidths(int clientWidth, const Widths& least)
{
    Widths widths{155, 100, 60, 90, 0, 0, 0, 125};
    int grown = 0;
    // Columns 0 to 3 and 7 keep their fixed width unless their header needs more; whatever they
    // grow by is taken from the three heating value columns.
    for (const std::size_t c : {0u, 1u, 2u, 3u, 7u}) {
        const int wider = std::max(widths[c], least[c]);
        grown += wider - widths[c];
        widths[c] = wider;
    }
    // The three heating value columns share what the fixed ones leave.
    const int w = std::max(clientWidth, kMinContentWidth) - grown;
    // Example with a client width of 1001 and no header growth: w = 1001, a = 160, so the widths
    // are 181, 160 and 130, and all eight add up to 1001. In general the total is max(clientWidth,
    // 1001) unless a heating column is raised to its least width.
    const int a = (w - 519) / 3;
    widths[4] = a + 21;
    widths[5] = a;
    widths[6] = w - (a + 21) - a - 530;
    for (const std::size_t c : {4u, 5u, 6u})
        widths[c] = std::max(widths[c], least[c]);
    return widths;
}

// Header texts are bold and keep 5 pixels from either edge of their column.
CWidgetSiteContent::Widths CWidgetSiteContent::headerWidths() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    Widths least{};
    for (int c = 0; c < kColumnCount; ++c)
        least[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(headerText(c)) + 10;
    return least;
}

CWidgetSiteContent::Widths CWidgetSiteContent::columnWidths() const
{
    return columnWidths(viewport()->width(), headerWidths());
}

int CWidgetSiteContent::contentWidth() const
{
    const Widths widths = columnWidths();
    int sum = 0;
    for (const int w : widths)
        sum += w;
    return sum;
}

int CWidgetSiteContent::contentHeight() const
{
    // The extra row is the header.
    return kRowHeight * (m_devices.count() + 1);
}

int CWidgetSiteContent::rowAt(const QPoint& viewportPos) const
{
    // The header occupies content y 0 to 39, which gives -1 here. Example: y 85 with no scrolling
    // gives 85 / 40 - 1 = 1, the second device.
    const int row = (viewportPos.y() + verticalScrollBar()->value()) / kRowHeight - 1;
    return row >= 0 && row < m_devices.count() ? row : -1;
}

sSiteRowLook CWidgetSiteContent::rowLook(int row) const
{
    return siteRowLook(m_rows(m_devices.deviceAt(row)));
}

void CWidgetSiteContent::refresh()
{
    // A shrunken device list may leave the hovered index past the end; it is dropped so that no
    // stale row is painted with the hover band.
    if (m_hovered >= m_devices.count())
        m_hovered = -1;
    updateScrollBars();
    viewport()->update();
}

void CWidgetSiteContent::updateScrollBars()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(kRowHeight);
}

void CWidgetSiteContent::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CWidgetSiteContent::scrollContentsBy(int, int)
{
    // Painting works in content coordinates from the scroll bar values, so a full repaint is
    // enough for any scroll.
    viewport()->update();
}

QString CWidgetSiteContent::headerText(int column) const
{
    return QString::fromStdString(qrn::LoadText(kHeaderTexts[column]));
}

void CWidgetSiteContent::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on every rectangle is in content coordinates, the same ones m_tips stores and
    // viewportEvent tests.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const Widths widths = columnWidths();
    int width = 0;
    for (const int w : widths)
        width += w;
    // Prefix sums of the widths: left[c] is column c's left edge and left[8] the table's right
    // edge.
    std::array<int, kColumnCount + 1> left{};
    for (int c = 0; c < kColumnCount; ++c)
        left[static_cast<std::size_t>(c + 1)] = left[static_cast<std::size_t>(c)] + widths[static_cast<std::size_t>(c)];
    auto cell = [&](int column, int y) {
        return QRect(left[static_cast<std::size_t>(column)], y, widths[static_cast<std::size_t>(column)], kRowHeight);
    };

    // White reaches down to the bottom of the visible area, so nothing is left unpainted below the
    // last row when there are few devices.
    p.fillRect(QRect(0, 0, width, std::max(contentHeight(), viewport()->height() + verticalScrollBar()->value())), Qt::white);
    p.fillRect(QRect(0, 0, width, kRowHeight), kHeaderBackground);
    QFont headerFont = font();
    headerFont.setBold(true);
    p.setFont(headerFont);
    p.setPen(kText);
    for (int c = 0; c < kColumnCount; ++c) {
        const bool centred = c >= 4 && c <= 6;
        const QRect r = cell(c, 0).adjusted(5, 0, -5, 0);
        p.drawText(r, Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextDontClip, headerText(c));
    }
    p.setFont(font());

    // The regions are rebuilt on every paint, so rows without switch icons and removed devices
    // leave no stale entries.
    m_tips.clear();
    const int count = m_devices.count();
    const qreal ratio = devicePixelRatioF();
    for (int row = 0; row < count; ++row) {
        const int y = kRowHeight * (row + 1);
        const QRect rowRect(0, y, width, kRowHeight);
        const bool hovered = row == m_hovered;
        const bool odd = row % 2 == 1;
        p.fillRect(rowRect, hovered ? kHoverBackground : odd ? kOddBackground : QColor(Qt::white));
        // Plain white rows get thin side lines in the stripe colour so the table's edges stay
        // visible between striped rows.
        if (!hovered && !odd) {
            p.setPen(kOddBackground);
            p.drawLine(0, y, 0, y + kRowHeight - 1);
            p.drawLine(width - 1, y, width - 1, y + kRowHeight - 1);
        }
        const QColor textColor = hovered ? QColor(Qt::white) : kText;
        const sSiteRowLook look = rowLook(row);
        p.setPen(textColor);
        p.drawText(cell(0, y).adjusted(5, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   m_devices.name(m_devices.deviceAt(row)));
        // Red stays red on the hover colour: the number was declared impossible.
        p.setPen(look.messwerkColor == QColor(255, 0, 0) ? look.messwerkColor : textColor);
        QFont mono = font();
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        p.setFont(mono);
        p.drawText(cell(1, y), Qt::AlignVCenter | Qt::AlignLeft, look.messwerkText);
        p.setFont(font());

        const QRect stateIcon(left[2] + 5, y + (kRowHeight - kIconSize) / 2, kIconSize, kIconSize);
        p.drawPixmap(stateIcon, overviewPixmap(look.stateIcon, {kIconSize, kIconSize}, ratio));
        // Keys are row * 1000 plus the region constant, so the map orders regions by row and,
        // within a row, state, then switch, then code word.
        m_tips[row * 1000 + kTipState] = {stateIcon, look.stateTip};

        p.setPen(textColor);
        for (int i = 0; i < 4; ++i) {
            // The first heating value column is narrow (90 pixels); a longer text starts at its
            // left edge and runs on into the wide, centred column after it rather than being cut.
            const QString& value = look.heatingValues[static_cast<std::size_t>(i)];
            const QRect r = cell(3 + i, y).adjusted(5, 0, -5, 0);
            const bool fits = p.fontMetrics().horizontalAdvance(value) <= r.width();
            // Shifting the box 3 pixels left and dropping clipping lets an overlong value start
            // close to the column edge and run on over the next column.
            p.drawText(fits ? r : r.adjusted(-3, 0, 0, 0),
                       Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextDontClip, value);
        }

        if (look.showSwitches) {
            const QRect switchIcon(left[7] + 5, y + (kRowHeight - kIconSize) / 2, kIconSize, kIconSize);
            const QRect codeIcon = switchIcon.translated(kSwitchSpacing, 0);
            // Without the backing patch, the icons would be drawn directly on the blue band.
            if (hovered) {
                // The icons keep their colours on the hover band.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 220));
                p.drawRoundedRect(switchIcon.adjusted(-2, -2, 2, 2), 4, 4);
                p.drawRoundedRect(codeIcon.adjusted(-2, -2, 2, 2), 4, 4);
            }
            p.drawPixmap(switchIcon, overviewPixmap(look.switchIcon, {kIconSize, kIconSize}, ratio));
            p.drawPixmap(codeIcon, overviewPixmap(look.codeWordIcon, {kIconSize, kIconSize}, ratio));
            m_tips[row * 1000 + kTipSwitch] = {switchIcon, look.switchTip};
            m_tips[row * 1000 + kTipCodeWord] = {codeIcon, look.codeWordTip};
        }
    }
}

void CWidgetSiteContent::setHovered(int row)
{
    if (row == m_hovered)
        return;
    m_hovered = row;
    viewport()->update();
}

void CWidgetSiteContent::mouseMoveEvent(QMouseEvent* event)
{
    // A point over the header or below the last row gives -1 and clears the hover.
    setHovered(rowAt(event->position().toPoint()));
    viewport()->setCursor(m_hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CWidgetSiteContent::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release on a device row emits; releases on the header or empty space are
    // ignored.
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        emit deviceClicked(m_devices.deviceAt(row));
}

void CWidgetSiteContent::leaveEvent(QEvent*)
{
    setHovered(-1);
}

bool CWidgetSiteContent::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event position is in viewport coordinates; adding the scroll offsets makes it
        // comparable with the stored content rectangles. The first region that contains it in key
        // order wins, and the shown rectangle is moved back to viewport coordinates.
        const QPoint content = help->pos() + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        for (const auto& [id, tip] : m_tips) {
            if (tip.rect.contains(content)) {
                QToolTip::showText(help->globalPos(), tip.text, viewport(), tip.rect.translated(
                    -horizontalScrollBar()->value(), -verticalScrollBar()->value()));
                return true;
            }
        }
        // Outside every region, any open tip is hidden and the event is consumed so no other tool
        // tip is shown.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace qrn::ui
