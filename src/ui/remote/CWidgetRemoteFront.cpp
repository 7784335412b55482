#include "ui/remote/CWidgetRemoteFront.h"

#include "core/base/Texts.h"
#include "ui/overview/CWidgetLamps.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace qrn::ui {

namespace {

// The front's printing, in picture coordinates plus kPictureAt: the device's kind beside its
// model name, a label right of each lamp (up to the display's bezel), two help lines left of
// the front key.
constexpr int kTextSubtitle = 2396;   // "Prozess-Gaschromatograph"
constexpr int kTextHelp = 2397;       // "Fernbedienung der Frontplatte"
constexpr int kTextHelpKeys = 2398;   // "Anzeige: Maus und Tastatur. Runde Taste: Fronttaste."
constexpr int kLampTexts[4] = {2348, 2349, 2399, 2350}; // "Power", "Connect", "Warnung", "Alarm"
constexpr int kLabelX = 100;
constexpr int kLabelRight = 160;
constexpr int kHelpRight = 724;

void drawLine(QPainter& p, const QString& text, QPoint baseline, int right, int pixelSize, QColor colour)
{
    QFont f = p.font();
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(baseline, p.fontMetrics().elidedText(text, Qt::ElideRight, right - baseline.x()));
}

QString text(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

} // namespace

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
    drawLine(p, text(kTextSubtitle), QPoint(164, 84), 820, 13, QColor(0x9f, 0xb0, 0xbd));
    for (int i = 0; i < 4; ++i)
        drawLine(p, text(kLampTexts[i]), QPoint(kLabelX, kLampY[i] + 13), kLabelRight, 12, QColor(0xd5, 0xdd, 0xe3));
    drawLine(p, text(kTextHelp), QPoint(72, 482), kHelpRight, 14, QColor(0x4b, 0x58, 0x63));
    drawLine(p, text(kTextHelpKeys), QPoint(72, 506), kHelpRight, 12, QColor(0x6b, 0x78, 0x83));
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
