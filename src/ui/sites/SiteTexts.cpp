/*
 * Loads numbered texts and puts the program's device words in place of the "<DEVICE_NAME>" and
 * "<DEVICES_NAME>" placeholders. The words themselves are texts 756 and 1652; when the table has
 * no entry for one of them, "GC" or "GCs" is used instead. Filling converts the arguments to
 * std::string and leaves the work to FillText, which fills them in order.
 */
#include "ui/sites/SiteTexts.h"

#include "core/base/Texts.h"

namespace qrn::ui {

namespace {

QString fill(const QString& pattern, const QStringList& args)
{
    std::vector<std::string> values;
    for (const QString& a : args)
        values.push_back(a.toStdString());
    return QString::fromStdString(FillText(pattern.toStdString(), values));
}

QString deviceWord(int id, const char* fallback)
{
    const QString w = QString::fromStdString(LoadText(id));
    // An empty loaded text counts as missing, so a text table without device words still yields
    // readable labels.
    return w.isEmpty() ? QString::fromUtf8(fallback) : w;
}

} // namespace

QString withDeviceWords(QString text)
{
    if (text.contains(QLatin1String("<DEVICES_NAME>")))
        text.replace(QLatin1String("<DEVICES_NAME>"), deviceWord(1652, "GCs"));
    if (text.contains(QLatin1String("<DEVICE_NAME>")))
        text.replace(QLatin1String("<DEVICE_NAME>"), deviceWord(756, "GC"));
    return text;
}

QString text(int id)
{
    return withDeviceWords(QString::fromStdString(LoadText(id)));
}

QString textFilled(int id, const QStringList& args)
{
    return fill(text(id), args);
}

// Unlike textFilled, this skips FillText when no arguments are given, so a text containing "%s" is
// returned unchanged.
QString word(int id, const QStringList& args)
{
    const QString w = withDeviceWords(QString::fromStdString(LoadText(id)));
    return args.isEmpty() ? w : fill(w, args);
}

} // namespace qrn::ui
