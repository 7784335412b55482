/*
 * Owns the site's ordered devices and keeps the site file in step with them. Each change to the
 * list notifies the registered observers and then rewrites the whole file from Snapshot.
 * RecordFromDevice and ApplyRecord convert between a device's live settings and its stored record.
 * LoadSite matches a file's device entries to existing devices by position. Site lists go through
 * the hooks from SetSiteListHooks; the other file elements sit in m_kept and are written back as
 * read.
 */
#include "core/sites/CSiteStore.h"

#include "core/base/CMessageLists.h"
#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/sDeviceReader.h"
#include "core/params/DeviceFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qrn {

// Unlike ApplyRecord, this also copies the serial port, baud rate, format and timeout.
sModbusSettings ToModbusSettings(const sDeviceRecord& record)
{
    sModbusSettings s;
    s.useTcp = record.mbisip;
    s.ipAddress = record.ipadresse;
    s.tcpPort = record.ipport;
    s.comPort = record.comport;
    s.baud = record.baud;
    s.serialFormat = record.bps;
    s.charTimeoutMs = record.mbtimeout;
    s.unitId = record.mbadr;
    return s;
}

// The typed name is trimmed before any test, and an exact match with the current name cancels with
// no text number. Otherwise the first failing check picks the text. Example: current "Pump", typed
// " Pump " cancels; typed "pump" while another device is "pump" is refused with 939.
sRenameCheck CheckDeviceRename(const std::string& currentName, const std::string& typed,
                               const std::vector<std::string>& otherNames)
{
    sRenameCheck check;
    check.name = std::string(TrimWhiteSpace(typed));
    if (check.name == currentName)
        return check;
    check.outcome = sRenameCheck::Refused;
    if (check.name.empty())
        check.textNumber = 765;
    else if (HasInvalidFileNameCharacter(check.name))
        check.textNumber = 806;
    else if (std::find(otherNames.begin(), otherNames.end(), check.name) != otherNames.end())
        check.textNumber = 939;
    else
        check.outcome = sRenameCheck::Accepted;
    return check;
}

CSiteStore::CSiteStore(std::string appDataFolder, CValueModel& model, CMessageLists& messages, CDeviceEvents& events)
    : m_appDataFolder(std::move(appDataFolder)), m_model(model), m_messages(messages), m_events(events)
{
}

// Devices are destroyed one by one from the back, not in the vector's own order.
CSiteStore::~CSiteStore()
{
    // Last first, as removal does; each device stops its master on the way out.
    while (!m_devices.empty())
        m_devices.pop_back();
}

// Returns the first device with exactly this name, or nullptr.
CDevice* CSiteStore::FindDevice(const std::string& name) const
{
    for (const auto& device : m_devices)
        if (device->Name() == name)
            return device.get();
    return nullptr;
}

// Matches by address; -1 when the device is not in this store.
int CSiteStore::IndexOf(const CDevice& device) const
{
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i].get() == &device)
            return static_cast<int>(i);
    return -1;
}

void CSiteStore::notify(ESiteChange change, CDevice* device, const std::string& oldName)
{
    for (const auto& observer : m_observers)
        observer(change, device, oldName);
}

// Observers see the list change before the file is written; the save's error text is dropped here.
void CSiteStore::changedAndSave()
{
    notify(ESiteChange::DeviceList, nullptr);
    SaveSite();
}

void CSiteStore::SiteDataChanged()
{
    SaveSite();
}

std::string CSiteStore::GetSiteFilePath(const std::string& name) const
{
    return SiteFilePath(m_appDataFolder, name);
}

// In command-line mode the file takes the first device's name; with no devices an empty name is
// passed.
std::string CSiteStore::GetSiteFilePath() const
{
    if (commandLineDeviceMode)
        return GetSiteFilePath(m_devices.empty() ? std::string() : m_devices.front()->Name());
    return GetSiteFilePath(siteName);
}

sDeviceRecord CSiteStore::RecordFromDevice(const CDevice& device)
{
    sDeviceRecord record;
    const sModbusSettings s = device.Master().Settings();
    record.comport = s.comPort;
    record.baud = s.baud;
    record.bps = s.serialFormat;
    record.mbtimeout = s.charTimeoutMs;
    record.mbadr = s.unitId;
    record.ipadresse = s.ipAddress;
    record.ipport = s.tcpPort;
    record.mbisip = s.useTcp;
    record.vnc_password = device.vncPassword;
    record.vnc_ipport = device.vncPort;
    record.http_password = device.httpPassword;
    record.httpport = device.httpPort;
    record.ignore_messwerknr = device.ignoreMesswerknr;
    record.diagnosis = device.thresholds;
    return record;
}

// Only the unit id, IP address, TCP port and TCP flag are compared; differed records whether a
// reconnect is needed.
void CSiteStore::ApplyRecord(CDevice& device, const sDeviceRecord& record, bool reconnect)
{
    sModbusSettings s = device.Master().Settings();
    bool differed = false;
    if (s.unitId != record.mbadr)
        s.unitId = record.mbadr, differed = true;
    if (s.ipAddress != record.ipadresse)
        s.ipAddress = record.ipadresse, differed = true;
    if (s.tcpPort != record.ipport)
        s.tcpPort = record.ipport, differed = true;
    if (s.useTcp != record.mbisip)
        s.useTcp = record.mbisip, differed = true;
    // The serial port, baud rate, format and timeout come from the command line only.
    device.Master().SetSettings(s);
    // The master re-applies its settings only when a network field really changed and the caller
    // asked for it.
    if (differed && reconnect)
        device.Master().ApplySettings();
    device.vncPassword = record.vnc_password;
    device.vncPort = record.vnc_ipport;
    device.httpPassword = record.http_password;
    device.httpPort = record.httpport;
    device.ignoreMesswerknr = record.ignore_messwerknr;
    device.thresholds = record.diagnosis;
}

sSiteFile CSiteStore::Snapshot() const
{
    sSiteFile site;
    site.client = client;
    site.location = location;
    site.country = country;
    site.image_for_reports = image_for_reports;
    for (const auto& device : m_devices) {
        sSiteDeviceEntry entry;
        entry.name = device->Name();
        entry.messwerknr = device->messwerknr;
        entry.state_messwerknr = device->stateMesswerknr;
        entry.record = RecordFromDevice(*device);
        site.devices.push_back(std::move(entry));
    }
    // With a build hook set, its single element replaces the kept list elements; without one, the
    // elements from the last load are written back.
    site.usrlist = m_buildSiteLists ? std::vector<std::string>{m_buildSiteLists()} : m_kept.usrlist;
    site.usrplot = m_kept.usrplot;
    site.aga10presets = m_kept.aga10presets;
    return site;
}

std::string CSiteStore::SaveSite(const std::string& path)
{
    // An empty path means the site's own file.
    const std::string target = path.empty() ? GetSiteFilePath() : path;
    AtomicWriteOptions options;
    // The device passwords (remote panel, web access) must be sent in the clear by the program,
    // so they are stored as they are; the file is readable by its owner only.
    options.mode = 0600;
    return writeFileAtomically(target, WriteSiteFile(Snapshot()), options);
}

std::string CSiteStore::LoadSite(const std::string& path, bool saveNewDevices)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return "cannot read " + path;
    sSiteFile site;
    std::vector<std::string> warnings;
    // A parse error returns before any member changes; warnings only raise a popup and loading
    // goes on.
    if (std::string error = ParseSiteFile(bytes, site, &warnings); !error.empty())
        return path + ": " + error;
    if (!warnings.empty()) {
        std::string text = FillText(LoadText(2913), {path});
        for (const std::string& warning : warnings)
            text += "\n" + warning;
        m_messages.AddPopupMessage("", "%s", text.c_str());
    }

    client = site.client;
    location = site.location;
    country = site.country;
    image_for_reports = site.image_for_reports;
    m_kept.usrlist = site.usrlist;
    m_kept.usrplot = site.usrplot;
    // Presets are appended, so those already in memory stay alongside the file's.
    m_kept.aga10presets.insert(m_kept.aga10presets.end(), site.aga10presets.begin(), site.aga10presets.end());

    std::size_t i = 0;
    // Entry i updates device i in place, and each update notifies and saves on its own. Example:
    // with three devices in memory and two entries in the file, two are updated and the third is
    // removed below.
    for (const sSiteDeviceEntry& entry : site.devices) {
        if (i < m_devices.size()) {
            CDevice& device = *m_devices[i];
            const std::string oldName = device.Name();
            device.SetName(entry.name);
            device.messwerknr = entry.messwerknr;
            device.stateMesswerknr = entry.state_messwerknr;
            ApplyRecord(device, entry.record, true);
            if (oldName != entry.name)
                notify(ESiteChange::DeviceRenamed, &device, oldName);
            changedAndSave();
        } else {
            AddDevice(entry.record, entry.name, entry.messwerknr, entry.state_messwerknr, saveNewDevices);
        }
        ++i;
    }
    while (m_devices.size() > i)
        RemoveDevice(*m_devices.back());
    // Device keys of site lists are positions: read them against the devices of this file.
    if (m_readSiteLists)
        m_readSiteLists(site.usrlist);
    return {};
}

CDevice& CSiteStore::AddDevice(const sDeviceRecord& record, const std::string& name, std::uint32_t messwerknr,
                               int stateMesswerknr, bool save)
{
    // A state of 2 in the file is created as 0.
    auto device = std::make_unique<CDevice>(name, messwerknr, stateMesswerknr == 2 ? 0 : stateMesswerknr, m_model,
                                            m_messages, m_events);
    CDevice& added = *device;
    m_devices.push_back(std::move(device));
    // No reconnect here: the master has not started yet, so Start picks up these settings.
    ApplyRecord(added, record, false);
    if (startDevices)
        added.Master().Start();
    // The reader starts even when startDevices is off.
    added.Reader().Start();
    if (save)
        changedAndSave();
    return added;
}

void CSiteStore::UpdateDevice(CDevice& device, const sDeviceRecord& record)
{
    ApplyRecord(device, record, true);
    changedAndSave();
}

// The new name is set first; the file moves and the rename notification then carry the old name.
void CSiteStore::RenameDevice(CDevice& device, const std::string& newName)
{
    const std::string oldName = device.Name();
    device.SetName(newName);
    // Errors go to error_code and are ignored, and a missing source or identical path moves
    // nothing.
    auto move = [](const std::string& from, const std::string& to) {
        std::error_code error;
        if (from != to && std::filesystem::exists(from, error))
            std::filesystem::rename(from, to, error);
    };
    // Names come from site files too; a name that could leave the folder moves nothing.
    if (!HasInvalidFileNameCharacter(oldName) && !HasInvalidFileNameCharacter(newName) && oldName != ".."
        && newName != ".." && oldName != newName)
        move(m_appDataFolder + "/" + oldName + "_isp.xml", m_appDataFolder + "/" + newName + "_isp.xml");
    // The parameter files are named after a safe form of the name, as the parameter reader makes it.
    move(ConfigurationFilePath(m_appDataFolder, oldName), ConfigurationFilePath(m_appDataFolder, newName));
    move(ReferenceFilePath(m_appDataFolder, oldName), ReferenceFilePath(m_appDataFolder, newName));
    notify(ESiteChange::DeviceRenamed, &device, oldName);
    changedAndSave();
}

void CSiteStore::RemoveDevice(CDevice& device)
{
    // A device this store does not own is ignored.
    const int index = IndexOf(device);
    if (index < 0)
        return;
    // The pointer leaves the vector first, so observers see the list without the device while the
    // object still lives; its master stops before the object is destroyed and the file is saved.
    std::unique_ptr<CDevice> owned = std::move(m_devices[static_cast<std::size_t>(index)]);
    m_devices.erase(m_devices.begin() + index);
    notify(ESiteChange::DeviceRemoving, owned.get());
    notify(ESiteChange::DeviceList, nullptr);
    owned->Master().Stop();
    owned.reset();
    SaveSite();
}

// An out-of-range from is ignored, and to is clamped against the list after removal. Example: with
// three devices, MoveDevice(0, 5) clamps to 2 and puts the device last.
void CSiteStore::MoveDevice(int from, int to)
{
    if (from < 0 || static_cast<std::size_t>(from) >= m_devices.size())
        return;
    std::unique_ptr<CDevice> device = std::move(m_devices[static_cast<std::size_t>(from)]);
    m_devices.erase(m_devices.begin() + from);
    to = std::clamp(to, 0, static_cast<int>(m_devices.size()));
    m_devices.insert(m_devices.begin() + to, std::move(device));
    changedAndSave();
}

} // namespace qrn
