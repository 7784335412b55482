/*
 * Keeps the parameter helpers of each device, keyed by device pointer. Each entry holds a
 * reference store, created on first use, and a configuration check, created once the device's
 * identity is known. Device events (identity known, measuring-unit number changed, renamed,
 * removed) are forwarded to these helpers. Events and lookups for devices without an entry, other
 * than IdentityKnown and MesswerkNrChanged, do nothing or give nullptr.
 */
#include "core/params/CDeviceParamHelpers.h"

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceStatusTable.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"

namespace qrn {

CDeviceParamHelpers::CDeviceParamHelpers(const CValueModel& model, CMessageLists& messages,
                                         CConfigCheck::sOptions options)
    : m_model(model), m_messages(messages), m_options(std::move(options))
{
}

CDeviceParamHelpers::~CDeviceParamHelpers()
{
    // Every check thread is joined before the map and its helpers are destroyed.
    for (auto& [device, helpers] : m_devices)
        if (helpers.check)
            helpers.check->StopConfigurationCheck();
}

CDeviceParamHelpers::sHelpers& CDeviceParamHelpers::helpersOf(CDevice& device)
{
    // operator[] creates the entry on first use. The store gets the name the device has now; later
    // names reach it only through Renamed.
    sHelpers& helpers = m_devices[&device];
    if (!helpers.reference)
        helpers.reference = std::make_unique<CReferenceStore>(m_options.appDataFolder, device.Name());
    return helpers;
}

void CDeviceParamHelpers::IdentityKnown(CDevice& device)
{
    sHelpers& helpers = helpersOf(device);
    // One check per device; later calls only refresh its name and path, since a check runs once.
    if (!helpers.check)
        helpers.check = std::make_unique<CConfigCheck>(m_model, device, m_messages, m_options);
    helpers.check->StartConfigurationCheck();
}

void CDeviceParamHelpers::MesswerkNrChanged(CDevice& device, bool reset)
{
    CReferenceStore& store = *helpersOf(device).reference;
    const std::vector<sReferenceRow> rows = ReferenceRows(device, m_model.Matrix().language());
    // `reset` chooses between resetting the store and writing the reference file for the current
    // measuring-unit number; a failure is posted as a device message with the store's own text.
    const bool written = reset ? store.ResetReferenceStore(device.messwerknr, rows)
                               : store.WriteReferenceFile(device.messwerknr, rows);
    if (!written)
        m_messages.AddDeviceMessage(device.Name(), "%s", store.Message().c_str());
}

void CDeviceParamHelpers::Renamed(CDevice& device)
{
    const auto it = m_devices.find(&device);
    // Unknown devices are ignored, so no entry is created here.
    if (it == m_devices.end())
        return;
    if (it->second.reference)
        it->second.reference->RenameReferenceFile(device.Name());
    // A finished or running check keeps its state; only the path of the stored file follows.
    if (it->second.check)
        it->second.check->StartConfigurationCheck();
}

void CDeviceParamHelpers::Removing(CDevice& device)
{
    const auto it = m_devices.find(&device);
    if (it == m_devices.end())
        return;
    // The check is joined before erasing, because erasing destroys it.
    if (it->second.check)
        it->second.check->StopConfigurationCheck();
    m_devices.erase(it);
}

const CConfigCheck* CDeviceParamHelpers::Check(const CDevice& device) const
{
    const auto it = m_devices.find(&device);
    return it == m_devices.end() ? nullptr : it->second.check.get();
}

const CReferenceStore* CDeviceParamHelpers::Reference(const CDevice& device) const
{
    const auto it = m_devices.find(&device);
    return it == m_devices.end() ? nullptr : it->second.reference.get();
}

std::vector<sReferenceRow> CDeviceParamHelpers::ReferenceRows(const CDevice& device, int language)
{
    std::vector<sReferenceRow> rows;
    const CDeviceStatusTable& table = device.Reader().Table();
    // Only slots that have a descriptor give a row. `language` indexes the descriptor's texts,
    // while the macro and unit come from the slot.
    for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i) {
        const sStatusSlot& slot = table.Slot(i);
        if (!slot.descriptor)
            continue;
        rows.push_back({slot.descriptor->texts[static_cast<std::size_t>(language)], slot.macro, slot.unit});
    }
    return rows;
}

} // namespace qrn
