/*
 * Renders a named SVG from the ":/overview" resources into a transparent pixmap sized for the
 * pixel ratio. Each result is cached per name, size and ratio for the program's lifetime.
 */
#include "ui/overview/OverviewIcons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace qrn::ui {

QPixmap overviewPixmap(const QString& name, const QSize& size, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1@%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QSvgRenderer renderer(QStringLiteral(":/overview/%1.svg").arg(name));
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // A missing or broken SVG still yields, and caches, a transparent pixmap.
    if (renderer.isValid()) {
        QPainter p(&pixmap);
        renderer.render(&p);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace qrn::ui
