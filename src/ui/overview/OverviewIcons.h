#pragma once

#include <QPixmap>
#include <QString>

namespace qrn::ui {

// The overview's pictures ("state-ok", "switch-open", "analyser", ...), drawn from their SVG at
// the asked size and the screen's pixel ratio; cached per name and size.
QPixmap overviewPixmap(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);

} // namespace qrn::ui
