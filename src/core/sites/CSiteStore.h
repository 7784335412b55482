#pragma once

#include "core/comm/ModbusSettings.h"
#include "core/sites/SiteFile.h"
#include "core/sites/sDeviceRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class CDevice;
class CDeviceEvents;
class CMessageLists;
class CValueModel;

// Every connection field of a record in the master's terms (a device given on the command line
// takes the serial ones too).
sModbusSettings ToModbusSettings(const sDeviceRecord& record);

// What changed in the site; observers (the UI) refresh on it.
enum class ESiteChange {
    DeviceList,     // a device was added, updated, renamed, removed or moved
    DeviceRenamed,  // before DeviceList: `device` carries the new name, `oldName` the old one
    DeviceRemoving, // a device leaves the list: its entries in lists and plots go too
};
using SiteObserver = std::function<void(ESiteChange change, CDevice* device, const std::string& oldName)>;

// Outcome of the rename dialog's OK.
struct sRenameCheck {
    enum EOutcome { Cancel, Refused, Accepted } outcome = Cancel;
    std::string name;    // the trimmed new name
    int textNumber = 0;  // 765 empty, 806 invalid characters, 939 already there
    bool operator==(const sRenameCheck&) const = default;
};
// The rename rules: unchanged (exact) cancels; empty, a file-name character, or the exact name of
// another device is refused; letter case alone makes a name different.
sRenameCheck CheckDeviceRename(const std::string& currentName, const std::string& typed,
                               const std::vector<std::string>& otherNames);

// The site: its descriptive texts, its ordered devices and the site file. Every change of the
// device list goes through here, ends with the device-list notification and saves the file at
// once. Main thread only.
class CSiteStore {
public:
    CSiteStore(std::string appDataFolder, CValueModel& model, CMessageLists& messages, CDeviceEvents& events);
    ~CSiteStore();
    CSiteStore(const CSiteStore&) = delete;
    CSiteStore& operator=(const CSiteStore&) = delete;

    std::string siteName;
    std::string client;
    std::string location;
    std::string country;
    std::string image_for_reports;
    // A device from the command line: the site file is named after the first device.
    bool commandLineDeviceMode = false;
    // Whether AddDevice starts the master's worker (tests of the file rules leave it off).
    bool startDevices = true;

    const std::vector<std::unique_ptr<CDevice>>& Devices() const { return m_devices; }
    CDevice* FindDevice(const std::string& name) const;
    int IndexOf(const CDevice& device) const;
    void AddObserver(SiteObserver observer) { m_observers.push_back(std::move(observer)); }

    std::string GetSiteFilePath() const;
    std::string GetSiteFilePath(const std::string& name) const;
    // Writes the whole site file atomically (mode 0600: it holds the device passwords). Returns
    // an empty text on success, else the reason; the next save tries again.
    std::string SaveSite(const std::string& path = {});
    // Reads a site file into the site: devices matched by position are updated in place, new
    // ones added (saved only with `saveNewDevices`), the rest removed last first. A file that
    // cannot be read, is not XML or is not a site file changes nothing; the reason is returned.
    std::string LoadSite(const std::string& path, bool saveNewDevices);

    CDevice& AddDevice(const sDeviceRecord& record, const std::string& name, std::uint32_t messwerknr,
                       int stateMesswerknr, bool save);
    void UpdateDevice(CDevice& device, const sDeviceRecord& record);
    void RenameDevice(CDevice& device, const std::string& newName);
    void RemoveDevice(CDevice& device);
    void MoveDevice(int from, int to);
    // A change of the measuring unit number or its state (and of a list, plot or preset).
    void SiteDataChanged();

    static sDeviceRecord RecordFromDevice(const CDevice& device);
    static void ApplyRecord(CDevice& device, const sDeviceRecord& record, bool reconnect);

    // Elements kept for the features that own them ("usrlist", "usrplot") and the user's gas
    // presets (a load appends the presets of the file). Call SiteDataChanged after a change.
    sSiteFile& KeptElements() { return m_kept; }
    std::vector<sGasPreset>& GasPresets() { return m_kept.aga10presets; }

    // The whole site as written to the file.
    sSiteFile Snapshot() const;

    // The site's custom value lists live in the lists collection: after a load (once the devices
    // are in place) it reads the file's "usrlist" elements, and each save asks it for the element.
    void SetSiteListHooks(std::function<void(const std::vector<std::string>&)> read, std::function<std::string()> build)
    {
        m_readSiteLists = std::move(read);
        m_buildSiteLists = std::move(build);
    }

private:
    void notify(ESiteChange change, CDevice* device, const std::string& oldName = {});
    void changedAndSave();

    std::string m_appDataFolder;
    CValueModel& m_model;
    CMessageLists& m_messages;
    CDeviceEvents& m_events;
    std::vector<std::unique_ptr<CDevice>> m_devices;
    std::vector<SiteObserver> m_observers;
    sSiteFile m_kept;
    std::function<void(const std::vector<std::string>&)> m_readSiteLists;
    std::function<std::string()> m_buildSiteLists;
};

} // namespace qrn
