/*
 * Holds the fixed facts of the nine screens, indexed by ScreenIndex, and loads their tab texts.
 * Lookups outside the table return an empty entry instead of failing.
 */
#include "ui/shell/ScreenCatalog.h"

#include "core/base/Texts.h"
#include "ui/shell/ShellTypes.h"

#include <array>

namespace qrn::ui {

namespace {
// Row i describes the screen with ScreenIndex i, so the rows must keep the order of that enum. The
// array is sized by kScreenCount.
constexpr std::array<sScreenInfo, kScreenCount> kScreens{{
    {851, ":/ui/icons/site.svg", "CScreenSite"},
    {846, ":/ui/icons/dashboard.svg", "CScreenDashboard"},
    {822, ":/ui/icons/values.svg", "CScreenValues"},
    {847, ":/ui/icons/lists.svg", "CScreenLists"},
    {850, ":/ui/icons/plots.svg", "CScreenPlots"},
    {7, ":/ui/icons/rawdata.svg", "CScreenRawData"},
    {848, ":/ui/icons/logs.svg", "CScreenLogs"},
    {95, ":/ui/icons/errors.svg", "CScreenErrors"},
    {1735, ":/ui/icons/remote.svg", "CScreenRemoteControl"},
}};
} // namespace

const sScreenInfo& screenInfo(int index)
{
    static const sScreenInfo kNone;
    // An index outside 0..8 gives an entry with text number 0 and an empty icon and class name.
    return index >= 0 && index < kScreenCount ? kScreens[index] : kNone;
}

QString screenTabText(int index)
{
    return QString::fromStdString(LoadText(screenInfo(index).textId));
}

} // namespace qrn::ui
