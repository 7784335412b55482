/*
 * Connects Qt strings to the core text catalogue: the arguments are converted to std::string,
 * filled into the numbered text, and the result is converted back.
 */
#include "ui/controls/CatalogText.h"

#include "core/base/Texts.h"

#include <string>
#include <vector>

namespace qrn::ui {

QString catalogText(int number, const QStringList& args)
{
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(args.size()));
    for (const QString& a : args)
        values.push_back(a.toStdString());
    return QString::fromStdString(FillText(LoadText(number), values));
}

} // namespace qrn::ui
