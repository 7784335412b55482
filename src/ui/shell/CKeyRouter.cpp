/*
 * An application-wide event filter that turns unmodified Page Up/Down and arrow key presses into
 * scroll-bar steps. The scrolled area is the nearest scrollable ancestor of the focused widget.
 * eventFilter screens the event, keepsKey decides whether the focused widget uses the key itself,
 * and routeKey finds the area and moves its bar.
 */
#include "ui/shell/CKeyRouter.h"

#include "ui/controls/CWidgetTab.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>

namespace qrn::ui {

namespace {

bool isVertical(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isRouted(int key)
{
    return isVertical(key) || key == Qt::Key_Left || key == Qt::Key_Right;
}

template <typename T>
bool insideA(const QWidget* w)
{
    // The search starts at the parent, so the widget itself never counts as its own container.
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<const T*>(p))
            return true;
    return false;
}

} // namespace

bool CKeyRouter::keepsKey(const QWidget* focus, int key)
{
    if (!focus)
        return true;
    // A widget that hands every key on (the remote device display) says so by this property.
    if (focus->property(kKeepsAllKeysProperty).toBool())
        return true;
    if (qobject_cast<const QAbstractItemView*>(focus) || qobject_cast<const QTextEdit*>(focus)
        || qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSlider*>(focus))
        return true;
    // A line edit keeps every key when it sits inside a view, spin box or combo box, as their
    // editors do. A standalone line edit keeps Left/Right and gives away the vertical keys.
    if (qobject_cast<const QLineEdit*>(focus))
        return insideA<QAbstractItemView>(focus) || insideA<QAbstractSpinBox>(focus) || !isVertical(key)
               || insideA<QComboBox>(focus);
    // Tab bars keep Left/Right to switch tabs and give away the vertical keys.
    if (qobject_cast<const QTabBar*>(focus) || qobject_cast<const CWidgetTab*>(focus))
        return !isVertical(key);
    // Combo and spin boxes keep the vertical keys to change their value and give away Left/Right.
    if (qobject_cast<const QComboBox*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus))
        return isVertical(key);
    return false;
}

bool CKeyRouter::routeKey(QWidget* focus, int key)
{
    // Starts with the focused widget itself, so a focused scroll area scrolls itself. Left/Right
    // use the horizontal bar, the others the vertical one.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area)
            continue;
        QScrollBar* bar = isVertical(key) ? area->verticalScrollBar() : area->horizontalScrollBar();
        // A hidden bar, or one with no range, cannot move. The search then goes on outward, e.g.
        // past an inner list with nothing to scroll to the page around it.
        if (!bar || !bar->isVisible() || bar->maximum() <= bar->minimum())
            continue;
        switch (key) {
        case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case Qt::Key_Up:
        case Qt::Key_Left: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        // The default branch covers Down and Right.
        default: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        }
        return true;
    }
    return false;
}

bool CKeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier, e.g. Shift+Up, leaves the event to its normal handling.
    if (!isRouted(key->key()) || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // Only the event addressed to the focused widget itself, so one key press scrolls once.
    if (watched != focus || keepsKey(focus, key->key()))
        return false;
    return routeKey(focus, key->key());
}

} // namespace qrn::ui
