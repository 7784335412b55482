#pragma once

#include "core/lists/ICustomLists.h"
#include "core/lists/ListFiles.h"
#include "core/lists/sValueList.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qrn {

class CVariableMatrix;
struct CDeviceWerte;

enum class EListChange {
    Replaced, // before: `oldList` is replaced by `newList` (null when deleted, old null when added)
    Changed,  // after the collection changed and was saved
};
using ListObserver = std::function<void(EListChange change, const ListPtr& oldList, const ListPtr& newList)>;

// The one collection of custom value lists: predefined lists, the user's lists and the site's
// lists, in load and creation order. Lists are shared and never changed in place: a replace
// swaps in a new list, so a view that still shows the old one reads a live object. Main thread
// only.
class CCustomLists : public ICustomLists {
public:
    explicit CCustomLists(const CVariableMatrix& matrix);

    // The devices of the site in list order: particular-device keys are positions in it.
    void SetDevices(std::function<std::vector<CDevice*>()> devices) { m_devices = std::move(devices); }
    // The setting "DefaultList" (owned by the settings); unset: a value of the collection's own.
    void SetDefaultListSetting(std::string* setting) { m_default = setting ? setting : &m_ownDefault; }
    // Writes the site file (which builds its lists through BuildSiteLists); returns why it failed.
    void SetSiteSaver(std::function<std::string()> save) { m_saveSite = std::move(save); }
    void AddObserver(ListObserver observer) { m_observers.push_back(std::move(observer)); }

    // Reads "deflist.xml" from the program folder and "usrlist.xml" (or, when that cannot be
    // read, the older "usrlist.ini", then written as "usrlist.xml") from the per-user folder.
    // Once; later calls do nothing. Returns the texts to show (a read error of the ini file, a
    // failed save of the converted lists).
    std::vector<std::string> Load(const std::string& programFolder, const std::string& appDataFolder);
    bool Loaded() const { return m_loaded; }
    std::string UserFilePath() const { return m_appDataFolder + "/usrlist.xml"; }

    const std::vector<ListPtr>& Lists() const { return m_lists; }
    ListPtr FindByTitle(const std::string& title) const;
    bool Contains(const ListPtr& list) const;

    // ---- default list ("DefaultList": the first list with that base title)
    ListPtr DefaultList() const { return FindByTitle(*m_default); }
    bool IsDefault(const ListPtr& list) const { return list && list == DefaultList(); }
    void SetDefaultTitle(const std::string& title) { *m_default = title; }
    const std::string& DefaultTitle() const { return *m_default; }

    // Adds (old null), changes or deletes (new null) one list, saves the lists of its kind and
    // tells the observers. Returns an empty text, or the text to show: the old list is no longer
    // in the collection (nothing changes), or saving failed (the change stays in memory).
    std::string Replace(const ListPtr& oldList, ListPtr newList);

    // ---- site lists (the site file's "usrlist" element)
    // Takes the "usrlist" elements of a site file that was just loaded; they replace the site
    // lists held so far. Returns the number of entries skipped.
    int ReadSiteLists(const std::vector<std::string>& elements);
    std::string BuildSiteLists() const;
    // A device leaves the site: entries naming it go, and a list left empty is deleted. Nothing
    // is saved here; the site store writes the site file afterwards.
    void DeviceRemoved(const CDevice& device);

    // ---- editing help
    // "Benutzerdefinierte Liste %d" with the smallest number no list has as its base title.
    std::string NextFreeTitle() const;
    // 0 when `name` may be the base title of `edited` (null for a new list), else the number of
    // the text that says why not (empty, or another list has it).
    int CheckTitle(const std::string& name, const ListPtr& edited) const;

    // Entries of a new upgrade list: the variables of the newer version, in its order, that the
    // older version lacks or whose German option texts changed (selected-device key).
    std::vector<CListEntry> UpgradeEntries(const CDeviceWerte& older, const CDeviceWerte& newer) const;

    // ---- reading a list for a device
    // The entries in force: a computed list (mode 4) is every writable variable of the device's
    // version, the others their own entries.
    std::vector<CListEntry> EntriesFor(const sValueList& list, const CDevice* current) const;
    // Grid rows: a selected-device entry reads from `current`, an all-devices entry from every
    // device in site order, a particular one from its device.
    std::vector<std::pair<CDevice*, const CDeviceValue*>> Rows(const sValueList& list, CDevice* current) const;
    // "device: title" for a list of one device, else the display title.
    std::string GridTitle(const sValueList& list, const CDevice* current, int language) const;

    bool MacrosOfList(const std::string& title, std::set<std::string>& macros) const override;
    std::vector<std::string> UserListTitles() const override;

    // Loads a list file (tests and the loader): the lists read, with `kind`.
    sListFileRead ReadFile(const std::string& path, int kind) const;
    MacroLookup Lookup() const;

private:
    std::string saveKind(int kind);
    void notify(EListChange change, const ListPtr& oldList, const ListPtr& newList);
    std::vector<CDevice*> devices() const { return m_devices ? m_devices() : std::vector<CDevice*>{}; }

    const CVariableMatrix& m_matrix;
    std::vector<ListPtr> m_lists;
    std::function<std::vector<CDevice*>()> m_devices;
    std::function<std::string()> m_saveSite;
    std::vector<ListObserver> m_observers;
    std::string m_ownDefault;
    std::string* m_default = &m_ownDefault;
    std::string m_appDataFolder;
    bool m_loaded = false;
};

} // namespace qrn
