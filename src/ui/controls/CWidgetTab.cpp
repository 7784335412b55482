#include "ui/controls/CWidgetTab.h"

#include "ui/controls/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace qrn::ui {

namespace {
constexpr int kIconSize = 20;
constexpr int kPadding = 10;
constexpr int kMarker = 3;
} // namespace

CWidgetTab::CWidgetTab(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(theme::kTabBarHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CWidgetTab::addTab(const QIcon& icon, const QString& text)
{
    m_tabs.push_back({icon, text});
    updateGeometry();
    update();
    return count() - 1;
}

void CWidgetTab::setTabText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    m_tabs[index].text = text;
    updateGeometry();
    update();
}

QString CWidgetTab::tabText(int index) const
{
    return index >= 0 && index < count() ? m_tabs[index].text : QString();
}

void CWidgetTab::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    emit currentChanged(index);
}

// Each tab wants room for its icon and its text in bold (as when it is chosen); spare width is
// shared evenly. When the bar is too narrow, the longest tabs give up width first, down to a
// common width, so that short texts stay whole and only long ones are shortened (the tool tip
// gives them whole); all tabs stay inside the bar.
QRect CWidgetTab::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const std::vector<int> widths = tabWidths();
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += widths[static_cast<std::size_t>(i)];
    const int right = index == count() - 1 ? width() : left + widths[static_cast<std::size_t>(index)];
    return {left, 0, right - left, height()};
}

int CWidgetTab::naturalWidth(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    return kIconSize + kPadding * 4 + QFontMetrics(bold).horizontalAdvance(m_tabs[static_cast<std::size_t>(index)].text);
}

std::vector<int> CWidgetTab::tabWidths() const
{
    const int n = count();
    std::vector<int> widths(static_cast<std::size_t>(n));
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += widths[static_cast<std::size_t>(i)] = naturalWidth(i);
    if (n == 0)
        return widths;
    if (total <= width()) {
        // Spare width shared evenly; the rounding remainder goes to the first tabs.
        const int extra = (width() - total) / n;
        int rest = (width() - total) % n;
        for (int& w : widths)
            w += extra + (rest-- > 0 ? 1 : 0);
        return widths;
    }
    // The widest width a tab may keep so that all fit: tabs narrower than it keep theirs.
    std::vector<int> sorted = widths;
    std::sort(sorted.begin(), sorted.end());
    int cap = 0;
    int below = 0; // sum of the tabs that keep their width
    for (int i = 0; i < n; ++i) {
        const int others = n - i;
        const int candidate = (width() - below) / others;
        if (candidate <= sorted[static_cast<std::size_t>(i)]) {
            cap = std::max(0, candidate);
            break;
        }
        below += sorted[static_cast<std::size_t>(i)];
    }
    int used = 0;
    for (int& w : widths) {
        w = std::min(w, cap);
        used += w;
    }
    // What integer division left over goes to the shortened tabs, one pixel each.
    for (int& w : widths)
        if (used < width() && w == cap) {
            ++w;
            ++used;
        }
    return widths;
}

int CWidgetTab::tabAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

QSize CWidgetTab::sizeHint() const
{
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w += naturalWidth(i);
    return {w, theme::kTabBarHeight};
}

QSize CWidgetTab::minimumSizeHint() const
{
    return {count() * (kIconSize + kPadding), theme::kTabBarHeight};
}

// The chosen tab's text is bold: it is measured and shortened in that font. Icon and text are
// centred together in the tab.
CWidgetTab::sLabel CWidgetTab::labelOf(int index) const
{
    const QRect r = tabRect(index);
    QFont f = font();
    f.setBold(index == m_current);
    const QFontMetrics fm(f);
    const int room = std::max(0, r.width() - kIconSize - kPadding * 3);
    sLabel label;
    // Too narrow for a readable piece of the text: the icon alone names the tab.
    if (room >= fm.horizontalAdvance(QStringLiteral("Wx…")))
        label.text = fm.elidedText(m_tabs[static_cast<std::size_t>(index)].text, Qt::ElideRight, room);
    const int textWidth = label.text.isEmpty() ? 0 : fm.horizontalAdvance(label.text);
    const int contentWidth = kIconSize + (label.text.isEmpty() ? 0 : kPadding + textWidth);
    label.iconLeft = r.left() + std::max(kPadding / 2, (r.width() - contentWidth) / 2);
    label.rect = QRect(label.iconLeft + kIconSize + kPadding, r.top(), textWidth, r.height());
    return label;
}

QString CWidgetTab::shownText(int index) const
{
    return index >= 0 && index < count() ? labelOf(index).text : QString();
}

QRect CWidgetTab::textRect(int index) const
{
    return index >= 0 && index < count() ? labelOf(index).rect : QRect();
}

void CWidgetTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), theme::tabBar());
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool selected = i == m_current;
        QColor text = theme::tabText();
        if (selected) {
            p.fillRect(r, theme::screenBackground());
            p.fillRect(QRect(r.left(), r.top(), r.width(), kMarker), theme::accent());
            text = theme::titleText();
        } else if (i == m_hovered) {
            p.fillRect(r, theme::tabHover());
        }
        if (!selected && i + 1 != m_current && i + 1 < count()) {
            p.setPen(theme::menuBar());
            p.drawLine(r.right(), r.top() + 8, r.right(), r.bottom() - 8);
        }
        const sLabel label = labelOf(i);
        const int iconTop = r.top() + (r.height() - kIconSize) / 2 + (selected ? 1 : 0);
        m_tabs[i].icon.paint(&p, QRect(label.iconLeft, iconTop, kIconSize, kIconSize), Qt::AlignCenter, QIcon::Normal);
        QFont f = font();
        f.setBold(selected);
        p.setPen(text);
        p.setFont(f);
        p.drawText(label.rect, Qt::AlignVCenter | Qt::AlignLeft, label.text);
    }
    if (hasFocus() && m_current >= 0) {
        p.setPen(QPen(theme::accent(), 1, Qt::DotLine));
        p.drawRect(tabRect(m_current).adjusted(3, 5, -4, -4));
    }
}

bool CWidgetTab::event(QEvent* event)
{
    // A narrow bar shortens or hides the texts; the tool tip gives the whole one.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = tabAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_tabs[index].text, this, tabRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CWidgetTab::mouseMoveEvent(QMouseEvent* event)
{
    const int hovered = tabAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void CWidgetTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setCurrentIndex(tabAt(event->position().toPoint()));
}

void CWidgetTab::leaveEvent(QEvent*)
{
    m_hovered = -1;
    update();
}

void CWidgetTab::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left && m_current > 0)
        setCurrentIndex(m_current - 1);
    else if (event->key() == Qt::Key_Right && m_current + 1 < count())
        setCurrentIndex(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace qrn::ui
