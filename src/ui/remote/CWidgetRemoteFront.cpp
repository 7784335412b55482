#include "ui/remote/CWidgetRemoteFront.h"

#include "ui/overview/CWidgetLamps.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace qrn::ui {

CWidgetRemoteFront::CWidgetRemoteFront(QWidget* parent)
    : QWidget(parent)
    , m_picture(QStringLiteral(":/remote/front.svg"))
{
    setFixedSize(kSize);
}

void CWidgetRemoteFront::setLamps(const sLamps& lamps)
{
    if (lamps == m_lamps)
        return;
    m_lamps = lamps;
    for (int y : kLampY)
        update(kLampX, y, kLampSize, kLampSize);
}

bool CWidgetRemoteFront::insideFrontKey(QPoint at)
{
    // The key is round: its bounding box's corners are not part of it.
    const QPointF centre = QRectF(kFrontKey).center();
    const double rx = kFrontKey.width() / 2.0, ry = kFrontKey.height() / 2.0;
    const double dx = (at.x() + 0.5 - centre.x()) / rx, dy = (at.y() + 0.5 - centre.y()) / ry;
    return dx * dx + dy * dy <= 1.0;
}

void CWidgetRemoteFront::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    m_picture.render(&p, QRectF(kPictureAt, m_picture.defaultSize()));
    p.setRenderHint(QPainter::Antialiasing);
    const int images[4] = {m_lamps.power, m_lamps.connect, m_lamps.warning, m_lamps.alarm};
    for (int i = 0; i < 4; ++i) {
        bool lit = false;
        const QColor colour = CWidgetLamps::lampColor(images[i], &lit);
        const QRectF lamp(kLampX, kLampY[i], kLampSize, kLampSize);
        QRadialGradient glow(lamp.center() - QPointF(3, 3), kLampSize * 0.7);
        glow.setColorAt(0, lit ? colour.lighter(160) : colour.darker(150));
        glow.setColorAt(1, lit ? colour : colour.darker(220));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(lamp);
    }
}

void CWidgetRemoteFront::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && insideFrontKey(event->position().toPoint()))
        emit frontKeyClicked();
}

} // namespace qrn::ui
