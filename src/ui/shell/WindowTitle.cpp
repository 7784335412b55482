/*
 * Joins the screen, device, site and program texts with " - ", leaving the site out when it is
 * empty.
 */
#include "ui/shell/WindowTitle.h"

namespace qrn::ui {

QString formatWindowTitle(const QString& screen, const QString& device, const QString& site,
                          const QString& program)
{
    if (site.isEmpty())
        return QStringLiteral("%1 - %2 - %3").arg(screen, device, program);
    return QStringLiteral("%1 - %2 - %3 - %4").arg(screen, device, site, program);
}

} // namespace qrn::ui
