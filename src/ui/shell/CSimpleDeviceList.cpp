/*
 * Keeps devices in a vector in the order they were added and hands out increasing handles,
 * starting at 1. List edits emit changed. connectionStateChanged fires only when a device's state
 * really differs.
 */
#include "ui/shell/CSimpleDeviceList.h"

#include <algorithm>

namespace qrn::ui {

DeviceHandle CSimpleDeviceList::add(const QString& name, sConnectionState state)
{
    // Handles are never reused after a removal, so a stale handle finds nothing rather than
    // another device.
    const DeviceHandle handle = m_nextHandle++;
    m_devices.push_back({handle, name, std::move(state)});
    emit changed();
    return handle;
}

void CSimpleDeviceList::rename(DeviceHandle device, const QString& name)
{
    if (Entry* e = find(device)) {
        e->name = name;
        emit changed();
    }
}

void CSimpleDeviceList::remove(DeviceHandle device)
{
    const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                 [device](const Entry& e) { return e.handle == device; });
    if (it == m_devices.end())
        return;
    m_devices.erase(it);
    emit changed();
}

void CSimpleDeviceList::setConnectionState(DeviceHandle device, sConnectionState state)
{
    Entry* e = find(device);
    // An unknown handle or an equal state emits nothing.
    if (!e || e->state == state)
        return;
    e->state = std::move(state);
    emit connectionStateChanged(device);
}

DeviceHandle CSimpleDeviceList::deviceAt(int index) const
{
    // An index outside 0..count()-1 gives kNoDevice.
    return index >= 0 && index < count() ? m_devices[index].handle : kNoDevice;
}

QString CSimpleDeviceList::name(DeviceHandle device) const
{
    const Entry* e = find(device);
    return e ? e->name : QString();
}

sConnectionState CSimpleDeviceList::connectionState(DeviceHandle device) const
{
    const Entry* e = find(device);
    // A missing device reads as a default state, just as name() reads it as an empty string.
    return e ? e->state : sConnectionState{};
}

CSimpleDeviceList::Entry* CSimpleDeviceList::find(DeviceHandle device)
{
    for (auto& e : m_devices)
        if (e.handle == device)
            return &e;
    return nullptr;
}

const CSimpleDeviceList::Entry* CSimpleDeviceList::find(DeviceHandle device) const
{
    // The const overload reuses the non-const search and hands the entry back as const.
    return const_cast<CSimpleDeviceList*>(this)->find(device);
}

} // namespace qrn::ui
