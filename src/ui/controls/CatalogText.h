#pragma once

#include <QString>
#include <QStringList>

namespace qrn::ui {

// A numbered text of the catalog in the language in force, its placeholders filled in order.
QString catalogText(int number, const QStringList& args = {});

} // namespace qrn::ui
