/*
 * Paints the dashboard's lamp column from an sLamps value: four lamps, or five in the gateway
 * form, each drawn as a shaded circle with its text, then two indicator rows whose picture and
 * text follow the calibration switch and code word flags. lampColor turns a lamp image into a fill
 * colour and says whether it counts as lit. setLamps and setGatewayForm store state and schedule a
 * repaint, and labels feeds sizeHint so the widget is as wide as its longest text.
 */
#include "ui/overview/CWidgetLamps.h"

#include "core/base/Texts.h"
#include "ui/controls/Theme.h"
#include "ui/overview/OverviewIcons.h"

#include <QPainter>
#include <QRadialGradient>

namespace qrn::ui {

CWidgetLamps::CWidgetLamps(QWidget* parent)
    : QWidget(parent)
{
}

void CWidgetLamps::setGatewayForm(bool gateway)
{
    m_gateway = gateway;
    // The form changes the number of rows sizeHint reports, so the layout is asked again as well
    // as the widget repainted.
    updateGeometry();
    update();
}

void CWidgetLamps::setLamps(const sLamps& lamps)
{
    // An equal value skips the repaint, so callers may pass the same lamps every second.
    if (lamps == m_lamps)
        return;
    m_lamps = lamps;
    update();
}

QColor CWidgetLamps::lampColor(int image, bool* lit)
{
    // Power good counts as lit like the three on images; power fault and every off image fall to
    // the grey default.
    const bool on = image == kConnectOn || image == kWarningOn || image == kAlarmOn || image == kPowerGood;
    if (lit)
        *lit = on;
    switch (image) {
    case kConnectOn:
    case kPowerGood: return {46, 170, 70};
    case kWarningOn: return {240, 170, 20};
    case kAlarmOn: return {220, 40, 40};
    default: return {190, 196, 200}; // unlit
    }
}

QSize CWidgetLamps::sizeHint() const
{
    // As wide as the longest label needs in the language in force.
    int widest = 0;
    const QFontMetrics fm(font());
    for (const QString& label : labels())
        widest = std::max(widest, fm.horizontalAdvance(label));
    // At least 240 pixels wide; seven rows of 26 pixels high (182), or eight (208) in the gateway
    // form.
    return {std::max(240, kLabelOffset + widest + 12), kRowStep * (m_gateway ? 8 : 7)};
}

QStringList CWidgetLamps::labels() const
{
    QStringList list;
    for (int number : {2348, 2349, 876, 2350, 877, 878, 881, 882})
        list << QString::fromStdString(qrn::LoadText(number));
    if (m_gateway)
        list << QString::fromStdString(qrn::LoadText(2351));
    return list;
}

void CWidgetLamps::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    struct Row {
        int image;
        QString label;
    };
    auto text = [](int number) { return QString::fromStdString(qrn::LoadText(number)); };
    std::vector<Row> rows = {{m_lamps.power, text(2348)},
                             {m_lamps.connect, text(2349)},
                             {m_lamps.warning, text(876)},
                             {m_lamps.alarm, text(2350)}};
    if (m_gateway)
        rows.push_back({m_lamps.gateway, text(2351)});
    int y = 4;
    p.setFont(font());
    for (const Row& row : rows) {
        bool lit = false;
        const QColor colour = lampColor(row.image, &lit);
        const QRectF lamp(2, y, kLampSize, kLampSize);
        // The highlight sits 3 pixels up and left of the centre; a lit lamp gets a brighter
        // highlight and an outline darkened from its own colour, an unlit one a fixed grey
        // outline.
        QRadialGradient glow(lamp.center() - QPointF(3, 3), kLampSize * 0.7);
        glow.setColorAt(0, lit ? colour.lighter(160) : colour.lighter(115));
        glow.setColorAt(1, colour);
        p.setPen(QPen(lit ? colour.darker(140) : QColor(150, 158, 164), 1));
        p.setBrush(glow);
        p.drawEllipse(lamp);
        p.setPen(theme::titleText());
        // The text box reaches 4 pixels above and below the 16-pixel lamp, so vertically centred
        // text lines up with the lamp's middle.
        p.drawText(QRect(2 + kLabelOffset, y - 4, width() - kLabelOffset - 4, kLampSize + 8), Qt::AlignVCenter, row.label);
        y += kRowStep;
    }
    // Indicators: the calibration switch and the code word, with the pictures of the overview.
    y += 6;
    const struct {
        bool on;
        QString onIcon, offIcon;
        int onText, offText;
    } indicators[] = {
        {m_lamps.calibrationSwitch, QStringLiteral("switch-open"), QStringLiteral("switch-closed"), 877, 878},
        {m_lamps.codeWord, QStringLiteral("codeword-free"), QStringLiteral("codeword-locked"), 881, 882},
    };
    for (const auto& ind : indicators) {
        const QRect icon(0, y - 2, 22, 22);
        p.drawPixmap(icon, overviewPixmap(ind.on ? ind.onIcon : ind.offIcon, icon.size(), devicePixelRatioF()));
        p.setPen(theme::titleText());
        p.drawText(QRect(2 + kLabelOffset, y - 4, width() - kLabelOffset - 4, kLampSize + 8), Qt::AlignVCenter,
                   QString::fromStdString(qrn::LoadText(ind.on ? ind.onText : ind.offText)));
        y += kRowStep;
    }
}

} // namespace qrn::ui
