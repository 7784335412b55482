/*
 * Shows one device's connection state. refresh reads the name and state on any list change, on
 * that device's own state signal and once a second. It repaints only when either value differs
 * from what is shown. paintEvent draws a coloured lamp, then the bold name in at most half the
 * width, then the state text after it.
 */
#include "ui/shell/CWidgetDeviceStatus.h"

#include "ui/controls/Theme.h"

#include <QPainter>

namespace qrn::ui {

CWidgetDeviceStatus::CWidgetDeviceStatus(IDeviceList& devices, QWidget* parent)
    : QWidget(parent)
    , m_devices(devices)
{
    connect(&m_devices, &IDeviceList::changed, this, &CWidgetDeviceStatus::refresh);
    // State changes of other devices are ignored. The changed signal always refreshes, because a
    // rename or removal may affect the shown device.
    connect(&m_devices, &IDeviceList::connectionStateChanged, this, [this](DeviceHandle d) {
        if (d == m_device)
            refresh();
    });
    connect(&m_timer, &QTimer::timeout, this, &CWidgetDeviceStatus::refresh);
    m_timer.start(1000);
}

void CWidgetDeviceStatus::setDevice(DeviceHandle device)
{
    m_device = device;
    refresh();
}

void CWidgetDeviceStatus::refresh()
{
    const QString name = m_devices.name(m_device);
    const sConnectionState state = m_devices.connectionState(m_device);
    // This comparison keeps the one-second poll cheap: nothing repaints unless the shown values
    // changed.
    if (name == m_name && state == m_state)
        return;
    m_name = name;
    m_state = state;
    // Where the name has to be shortened, the whole of it is one hover away.
    setToolTip(QStringLiteral("%1 %2").arg(m_name, m_state.text));
    update();
}

QSize CWidgetDeviceStatus::sizeHint() const
{
    const QFontMetrics fm(font());
    return {40 + fm.horizontalAdvance(m_name) + fm.horizontalAdvance(m_state.text), theme::kDeviceRowHeight};
}

QSize CWidgetDeviceStatus::minimumSizeHint() const
{
    return {120, theme::kDeviceRowHeight};
}

void CWidgetDeviceStatus::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), theme::screenBackground());
    // ConnectionLevel::Unknown keeps the unknown colour.
    QColor lamp = theme::stateUnknown();
    switch (m_state.level) {
    case ConnectionLevel::Ok: lamp = theme::stateOk(); break;
    case ConnectionLevel::Warning: lamp = theme::stateWarning(); break;
    case ConnectionLevel::Fault: lamp = theme::stateFault(); break;
    case ConnectionLevel::Unknown: break;
    }
    const int cy = height() / 2;
    p.setPen(Qt::NoPen);
    // A lighter disc of radius 7 behind a radius-5 disc in the state colour forms the lamp.
    p.setBrush(lamp.lighter(150));
    p.drawEllipse(QPoint(16, cy), 7, 7);
    p.setBrush(lamp);
    p.drawEllipse(QPoint(16, cy), 5, 5);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(theme::titleText());
    const QFontMetrics fmBold(bold);
    // The advance is rounded: a pixel more keeps a name that fits from being elided.
    const int nameWidth = std::min(fmBold.horizontalAdvance(m_name) + 2, width() / 2);
    const QString shownName = fmBold.elidedText(m_name, Qt::ElideRight, nameWidth);
    p.drawText(QRect(30, 0, nameWidth, height()), Qt::AlignVCenter, shownName);
    p.setFont(font());
    p.setPen(theme::titleText().lighter(140));
    // The state text starts 12 pixels after the name column and leaves 10 pixels free at the
    // right. When no room is left, its width clamps to 0.
    const int x = 30 + nameWidth + 12;
    p.drawText(QRect(x, 0, std::max(0, width() - x - 10), height()), Qt::AlignVCenter,
               QFontMetrics(font()).elidedText(m_state.text, Qt::ElideRight, std::max(0, width() - x - 10)));
}

} // namespace qrn::ui
