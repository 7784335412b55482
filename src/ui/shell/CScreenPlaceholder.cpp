/*
 * Stands in for a screen that this build cannot show: a screen without a splitter that paints the
 * header with the screen's tab text, a faded icon from the screen catalog and a notice saying the
 * screen is unavailable. Its element name comes from the catalog entry of its index, so the window
 * configuration names it like that screen. The notice's language is fixed at construction and
 * changed only through setLanguage.
 */
#include "ui/shell/CScreenPlaceholder.h"

#include "ui/controls/Theme.h"
#include "ui/shell/ScreenCatalog.h"

#include <QPainter>
#include <QSvgRenderer>

namespace qrn::ui {

CScreenPlaceholder::CScreenPlaceholder(int screenIndex, int language, QWidget* parent)
    : CScreen(false, parent)
    , m_index(screenIndex)
    , m_language(language)
{
}

QString CScreenPlaceholder::className() const
{
    // The name is read from the catalog entry of this screen index.
    return QString::fromLatin1(screenInfo(m_index).className);
}

void CScreenPlaceholder::retranslate()
{
    // Only a repaint: the tab text is read again, but the notice keeps m_language.
    update();
}

void CScreenPlaceholder::setLanguage(int language)
{
    m_language = language;
    update();
}

QString CScreenPlaceholder::notice(int language)
{
    // Index 0 and 2 have their own texts; any other index falls back to English.
    switch (language) {
    case 0: return QStringLiteral("In dieser Version nicht verfügbar");
    case 2: return QStringLiteral("Недоступно в этой версии");
    default: return QStringLiteral("Not available in this version");
    }
}

void CScreenPlaceholder::paintEvent(QPaintEvent* event)
{
    CScreen::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintHeader(p, screenTabText(m_index));
    const QRect panel = headerPanel();
    // The body starts just under the header line at y 60 and reaches the panel's bottom.
    const QRect body(panel.left(), 61, panel.width(), panel.bottom() - 61);
    const int iconSize = 64;
    QSvgRenderer icon(QString::fromLatin1(screenInfo(m_index).icon));
    // The icon is centred horizontally, with its bottom edge at the body's vertical centre; the
    // notice starts 12 pixels below it.
    const QRect iconRect(body.center().x() - iconSize / 2, body.center().y() - iconSize, iconSize, iconSize);
    p.setOpacity(0.35);
    icon.render(&p, iconRect);
    p.setOpacity(1.0);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    p.setFont(f);
    p.setPen(theme::stateUnknown());
    p.drawText(QRect(body.left(), iconRect.bottom() + 12, body.width(), 30), Qt::AlignHCenter | Qt::AlignTop,
               notice(m_language));
}

} // namespace qrn::ui
