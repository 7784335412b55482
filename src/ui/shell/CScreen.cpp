/*
 * Supplies the common behaviour of a main window's screens: a draggable vertical splitter clamped
 * to 200..400 pixels, hover regions that report which one the pointer is over, and layout helpers
 * that place the header panel and panes from the widget size and splitter position. Mouse events
 * drive both the splitter drag and the hover tracking; every splitter change goes through
 * setSplitterPos, which relays out the children. Settings are kept as child elements of the
 * window's XML element through childText and setChildText.
 */
#include "ui/shell/CScreen.h"

#include "ui/controls/Theme.h"
#include "ui/shell/CMainFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qrn::ui {

CScreen::CScreen(bool hasSplitter, QWidget* parent)
    : QWidget(parent)
    , m_hasSplitter(hasSplitter)
{
    // Without tracking, move events would only arrive with a button held, and neither the hover
    // regions nor the splitter cursor would update.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme::screenBackground());
    setPalette(pal);
}

CMainFrame* CScreen::mainFrame() const
{
    return qobject_cast<CMainFrame*>(window());
}

void CScreen::saveSettings(xmlNodePtr element) const
{
    if (m_hasSplitter)
        setChildText(element, "splitterpos", QString::number(m_splitterPos));
}

void CScreen::restoreSettings(xmlNodePtr element)
{
    bool found = false;
    // The position is applied only for a screen with a splitter, an element that exists and text
    // that parses as an integer; otherwise the current position stays.
    const QString text = childText(element, "splitterpos", &found);
    bool ok = false;
    const int pos = text.trimmed().toInt(&ok);
    if (m_hasSplitter && found && ok)
        setSplitterPos(pos);
}

void CScreen::setSplitterPos(int pos)
{
    // Example: 150 becomes 200 and 500 becomes 400; an unchanged value skips the relayout.
    pos = std::clamp(pos, kSplitterMin, kSplitterMax);
    if (pos == m_splitterPos)
        return;
    m_splitterPos = pos;
    layoutChildren();
    update();
}

QRect CScreen::splitterZone() const
{
    if (!m_hasSplitter)
        return {};
    // A 10-pixel strip starting at the splitter position, 10 pixels from the top and bottom.
    // Example: height 500, position 300 gives (300,10,10,480); the height never goes below zero.
    return QRect(m_splitterPos, 10, kSplitterZone, std::max(0, height() - 20));
}

void CScreen::setHoverRegion(int id, const QRect& rect)
{
    m_hoverRegions[id] = rect;
}

void CScreen::clearHoverRegions()
{
    m_hoverRegions.clear();
    m_hovered = -1;
}

QRect CScreen::headerPanel(bool rightOfSplitter) const
{
    const int left = rightOfSplitter && m_hasSplitter ? m_splitterPos + 10 : 10;
    // QRect built from corner points includes them, so width()-11 leaves a 10-pixel margin on the
    // right, like the 10 on the left.
    return QRect(QPoint(left, 10), QPoint(width() - 11, height() - 11));
}

int CScreen::headerButtonX(bool rightOfSplitter) const
{
    // right()+1 is the panel's outer edge. Example: width 800 gives right 789 and x 760.
    return headerPanel(rightOfSplitter).right() + 1 - 30;
}

void CScreen::paintHeader(QPainter& painter, const QString& title, bool rightOfSplitter)
{
    const QRect panel = headerPanel(rightOfSplitter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(theme::panelBorder());
    painter.setBrush(theme::panel());
    painter.drawRect(panel);
    painter.setFont(theme::titleFont());
    painter.setPen(theme::titleText());
    const QFontMetrics fm(painter.font());
    // Example: panel width 400 allows 350; a title needing 380 gets natural 382, is elided to 350
    // and its rectangle is 350 wide. The title rectangle is only set by painting, so it is empty
    // before the first paint.
    const int available = std::max(0, panel.width() - 50);
    const int natural = static_cast<int>(std::ceil(fm.horizontalAdvance(title))) + 2;
    m_titleRect = QRect(panel.left() + 10, 20, std::min(natural, available), 30);
    painter.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     natural <= available ? title : fm.elidedText(title, Qt::ElideRight, available));
    painter.setPen(theme::headerLine());
    painter.drawLine(panel.left() + 1, 60, panel.right() - 1, 60);
    painter.restore();
}

CScreen::sPane CScreen::leftPane(bool withTitle, int top, bool largeBottomMargin) const
{
    sPane pane;
    const int left = 20;
    // 20 pixels of left margin plus 10 before the splitter zone.
    const int width = (m_hasSplitter ? m_splitterPos : this->width()) - 30;
    int y = top < 0 ? 70 : top + 60;
    if (withTitle) {
        pane.title = QRect(left, y, width, 24);
        y += 34;
    }
    const int bottom = height() - (largeBottomMargin ? 70 : 20);
    // Example: height 500, no title, small margin: bottom 480, y 70, rows (480-70)/22 = 18, list
    // height 396.
    const int rows = std::max(0, (bottom - y) / kRowHeight);
    pane.list = QRect(left, y, width, rows * kRowHeight);
    return pane;
}

QRect CScreen::rightPane(bool lowerTop) const
{
    const int left = m_hasSplitter ? m_splitterPos + 20 : 20;
    const int top = lowerTop ? 104 : 70;
    return QRect(QPoint(left, top), QPoint(width() - 21, height() - 21));
}

void CScreen::paintEvent(QPaintEvent*)
{
    if (!m_hasSplitter)
        return;
    // A grip in the middle of the splitter zone shows where it can be dragged.
    QPainter p(this);
    const QRect zone = splitterZone();
    p.setPen(m_dragging ? theme::accent() : theme::panelBorder());
    const int x = zone.center().x();
    const int y = zone.center().y();
    // Five dots, at 4-pixel steps from 8 above to 8 below the zone's centre.
    for (int dy = -8; dy <= 8; dy += 4)
        p.drawPoint(x, y + dy);
}

void CScreen::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void CScreen::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        // The mouse is grabbed while dragging, so moves keep arriving outside the widget and the
        // splitter follows them.
        dragTo(pos.x());
        return;
    }
    if (m_hasSplitter)
        setCursor(splitterZone().contains(pos) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    int hovered = -1;
    // std::map iterates by id, so where regions overlap the lowest id wins.
    for (const auto& [id, rect] : m_hoverRegions)
        if (rect.contains(pos)) {
            hovered = id;
            break;
        }
    if (hovered != m_hovered) {
        // Only the old and new regions are repainted; count guards against regions removed since,
        // so operator[] never inserts.
        if (m_hoverRegions.count(m_hovered))
            update(m_hoverRegions[m_hovered]);
        if (m_hoverRegions.count(hovered))
            update(m_hoverRegions[hovered]);
        m_hovered = hovered;
        emit hoveredRegionChanged(hovered);
    }
}

void CScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && splitterZone().contains(event->position().toPoint())) {
        m_dragging = true;
        // Grabbing keeps the release delivered here even when the pointer leaves the screen.
        grabMouse(Qt::SizeHorCursor);
        update(splitterZone());
        return;
    }
    QWidget::mousePressEvent(event);
}

void CScreen::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        dragTo(event->position().toPoint().x());
        m_dragging = false;
        releaseMouse();
        // A full repaint redraws the grip in its normal colour.
        update();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CScreen::leaveEvent(QEvent*)
{
    // Leaving the widget clears the hover so no region stays highlighted.
    if (m_hovered != -1) {
        if (m_hoverRegions.count(m_hovered))
            update(m_hoverRegions[m_hovered]);
        m_hovered = -1;
        emit hoveredRegionChanged(-1);
    }
}

void CScreen::dragTo(int x)
{
    setSplitterPos(x);
}

// Only the first matching element child counts. found turns true even for an empty child, whose
// empty text then fails integer parsing in restoreSettings; a null element yields empty text and
// false.
QString childText(xmlNodePtr element, const char* name, bool* found)
{
    if (found)
        *found = false;
    if (!element)
        return {};
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || xmlStrcmp(child->name, BAD_CAST name) != 0)
            continue;
        if (found)
            *found = true;
        // xmlNodeGetContent returns a newly allocated copy that must go back through xmlFree.
        xmlChar* content = xmlNodeGetContent(child);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
        xmlFree(content);
        return text;
    }
    return {};
}

void setChildText(xmlNodePtr element, const char* name, const QString& text)
{
    if (!element)
        return;
    const QByteArray utf8 = text.toUtf8();
    // Each call appends a new child and never replaces an existing one, and childText reads the
    // first.
    xmlNodePtr child = xmlNewChild(element, nullptr, BAD_CAST name, nullptr);
    xmlNodeAddContent(child, BAD_CAST utf8.constData()); // escapes markup characters
}

} // namespace qrn::ui
