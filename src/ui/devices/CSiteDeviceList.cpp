/*
 * Adapts the site store to the IDeviceList interface the windows use. A device is addressed by a
 * handle made from its object address and is found again by scanning the store's device list. A
 * store observer turns device-list changes into the changed signal. A one-second timer runs
 * sampleStates, which compares each device's connection state with the last one recorded and emits
 * connectionStateChanged when they differ.
 */
#include "ui/devices/CSiteDeviceList.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/sDeviceReader.h"
#include "core/sites/CSiteStore.h"

namespace qrn::ui {

CSiteDeviceList::CSiteDeviceList(qrn::CSiteStore& site, QObject* parent) : IDeviceList(parent), m_site(site)
{
    m_site.AddObserver([this](qrn::ESiteChange change, qrn::CDevice*, const std::string&) {
        // Other change kinds reported by the store are ignored here.
        if (change == qrn::ESiteChange::DeviceList)
            emit changed();
    });
    connect(&m_timer, &QTimer::timeout, this, &CSiteDeviceList::sampleStates);
    // The first sample runs one second after construction. Since no device is in m_lastStates yet,
    // every device is announced once then.
    m_timer.start(1000);
}

int CSiteDeviceList::count() const
{
    return static_cast<int>(m_site.Devices().size());
}

DeviceHandle CSiteDeviceList::deviceAt(int index) const
{
    if (index < 0 || index >= count())
        return kNoDevice;
    return handleOf(m_site.Devices()[static_cast<size_t>(index)].get());
}

qrn::CDevice* CSiteDeviceList::device(DeviceHandle handle) const
{
    // A linear search over the current list, so a handle of a device no longer in the site gives
    // null.
    for (const auto& d : m_site.Devices())
        if (handleOf(d.get()) == handle)
            return d.get();
    return nullptr;
}

QString CSiteDeviceList::name(DeviceHandle handle) const
{
    const qrn::CDevice* d = device(handle);
    return d ? QString::fromStdString(d->Name()) : QString();
}

sConnectionState CSiteDeviceList::connectionState(DeviceHandle handle) const
{
    const qrn::CDevice* d = device(handle);
    if (!d)
        return {};
    // The device status word of the status table: without a value (or while the connection is
    // down, when the table keeps its last sample) there is no connection; 0x800 is an error,
    // 0x400 a warning.
    const qrn::CDeviceStatusTable& table = d->Reader().Table();
    const double word = table.Value(qrn::CDeviceStatusTable::kStatusEntry, 0);
    auto text = [](int number) { return QString::fromStdString(qrn::LoadText(number)); };
    if (word == qrn::CDeviceStatusTable::kNoValue || !d->DataOk())
        return {text(81), ConnectionLevel::Fault};
    // The value is truncated to an integer and only the low 16 bits are kept. For example, 3072.0
    // gives 0x0C00, which has both 0x800 and 0x400 set. It is reported as a fault because the
    // 0x800 test comes first.
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int64_t>(word) & 0xFFFF);
    if (bits & 0x800)
        return {text(293), ConnectionLevel::Fault};
    if (bits & 0x400)
        return {text(876), ConnectionLevel::Warning};
    return {text(815), ConnectionLevel::Ok};
}

void CSiteDeviceList::sampleStates()
{
    for (int i = 0; i < count(); ++i) {
        const DeviceHandle handle = deviceAt(i);
        sConnectionState state = connectionState(handle);
        auto it = m_lastStates.find(handle);
        if (it == m_lastStates.end() || it->second != state) {
            m_lastStates[handle] = state;
            emit connectionStateChanged(handle);
        }
    }
}

} // namespace qrn::ui
