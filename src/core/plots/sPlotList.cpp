/*
 * Chooses a plot's display name for a UI language, derives the device mode its entries need, and
 * decides which device value types can be drawn.
 */
#include "core/plots/sPlotList.h"

#include "core/matrix/CDeviceValue.h"

namespace qrn {

const std::string& sPlotList::ShownName(int language) const
{
    // Any language other than 0 and 2, such as 1 or -1, falls to the plain name.
    const std::string& chosen = language == 0 ? name_de : language == 2 ? name_ru : name;
    return chosen.empty() ? name : chosen;
}

EPlotDeviceMode DeviceModeOf(const std::vector<CPlotEntry>& entries)
{
    bool all = false;
    for (const CPlotEntry& e : entries) {
        // The first entry naming a device decides at once. Negative values other than kAllDevices
        // count as the selected device, and an empty list gives Selected.
        if (e.device >= 0)
            return EPlotDeviceMode::Specific;
        all = all || e.device == CPlotEntry::kAllDevices;
    }
    return all ? EPlotDeviceMode::All : EPlotDeviceMode::Selected;
}

bool IsPlottable(const CDeviceValue& value)
{
    switch (value.type) {
    case EValueType::Float:
    case EValueType::Integer:
    case EValueType::Menue:
    case EValueType::Double:
    case EValueType::Unixtime:
    case EValueType::Long:
        return true;
    case EValueType::Text:
    case EValueType::Code:
    case EValueType::Head:
        return false;
    }
    // Reached only for a type outside the listed enumerators.
    return false;
}

} // namespace qrn
