#pragma once

#include <QString>

namespace qrn::ui {

// Main window title: "%s - %s - %s - %s" of screen tab text, device, site and program name;
// without a site name "%s - %s - %s".
QString formatWindowTitle(const QString& screen, const QString& device, const QString& site,
                          const QString& program);

} // namespace qrn::ui
