/*
 * Picks the title to show for a UI language and tells whether a list's entries read from more than
 * one device.
 */
#include "core/lists/sValueList.h"

namespace qrn {

std::string sValueList::DisplayTitle(int language) const
{
    // An empty German or Russian title falls back to the base title, as does any language other
    // than 0 or 2.
    const std::string& shown = language == 0 ? title_de : language == 2 ? title_ru : title;
    return shown.empty() ? title : shown;
}

bool sValueList::SeveralDevices() const
{
    const CDevice* first = nullptr;
    for (const CListEntry& entry : entries) {
        if (entry.key == CListEntry::kAllDevices)
            return true;
        if (entry.key != CListEntry::kParticularDevice)
            continue;
        // Only particular-device entries are compared, so one device repeated gives false and
        // selected-device entries never count.
        if (first && entry.device != first)
            return true;
        first = entry.device;
    }
    return false;
}

} // namespace qrn
