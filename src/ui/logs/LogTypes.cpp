/*
 * Maps each log type to its list text and back, and gives each log's grid layout: fixed leading
 * column widths plus a number of columns that split what is left.
 */
#include "ui/logs/LogTypes.h"

#include "core/base/Texts.h"

#include <algorithm>

namespace qrn::ui {

QString logListText(int type)
{
    static const int kTexts[kLogTypeCount] = {3103, 3104, 3105, 3106};
    // A type outside 0..3 gives an empty string, which no list entry can match.
    return type >= 0 && type < kLogTypeCount ? QString::fromStdString(LoadText(kTexts[type])) : QString();
}

int logTypeOfListText(const QString& text)
{
    // Compares with freshly loaded texts, so the lookup follows the current language.
    for (int type = 0; type < kLogTypeCount; ++type)
        if (logListText(type) == text)
            return type;
    return kLogNone;
}

// A full date and time in the grid's font needs more than the 125 pixels of the old layout.
constexpr int kTimeWidth = 150;

sLogColumns logColumns(int type)
{
    switch (type) {
    case kLogHistory: return {{kTimeWidth, 150, 100}, 1};
    case kLogParameters: return {{kTimeWidth, 90, 160}, 2};
    case kLogEvents: return {{kTimeWidth, 70}, 1};
    case kLogMessages: return {{kTimeWidth, 150}, 1};
    default: return {};
    }
}

std::vector<int> logColumnWidths(int type, int totalWidth)
{
    const sLogColumns columns = logColumns(type);
    std::vector<int> widths = columns.fixed;
    // Example: history at 600 pixels leaves 600-150-150-100 = 200 for its one shared column;
    // events at 200 pixels leave -20, so the shared column gets 30; an unknown type gives an empty
    // vector.
    int rest = totalWidth;
    for (int w : columns.fixed)
        rest -= w;
    for (int i = 0; i < columns.shared; ++i)
        widths.push_back(std::max(30, rest / std::max(1, columns.shared)));
    return widths;
}

} // namespace qrn::ui
