#include "ui/devices/CSiteDeviceList.h"

#include "core/device/CDevice.h"
#include "core/sites/CSiteStore.h"

namespace qrn::ui {

CSiteDeviceList::CSiteDeviceList(qrn::CSiteStore& site, QObject* parent) : IDeviceList(parent), m_site(site)
{
    m_site.AddObserver([this](qrn::ESiteChange change, qrn::CDevice*, const std::string&) {
        if (change == qrn::ESiteChange::DeviceList)
            emit changed();
    });
    connect(&m_timer, &QTimer::timeout, this, &CSiteDeviceList::sampleStates);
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
    if (d->Master().ErrorState())
        return {QStringLiteral("keine Verbindung"), ConnectionLevel::Fault};
    if (d->IsForeign())
        return {QStringLiteral("unbekanntes Gerät"), ConnectionLevel::Fault};
    if (d->DataOk())
        return {QStringLiteral("verbunden"), ConnectionLevel::Ok};
    return {QStringLiteral("Verbindungsaufbau..."), ConnectionLevel::Unknown};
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
