/*
 * Keeps one in-memory collection of value lists of three kinds: predefined lists from the program
 * folder, the user's lists from the per-user folder and the site's lists from the site file. Lists
 * are held as shared pointers to const lists, so every change builds a new list and swaps the
 * pointer. Replace and DeviceRemoved first send Replaced to the observers and keep the
 * default-list setting in step; then they change the vector and end with one Changed. Replace also
 * saves the changed kind: user lists to usrlist.xml, site lists through the site saver. Load must
 * run before user lists can be saved, since it sets the folder that saving needs.
 */
#include "core/lists/CCustomLists.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/matrix/CVariableMatrix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qrn {

namespace {

// Numbers of texts passed to LoadText, filled through FillText with the values given.
constexpr int kTextNextTitle = 3300;
constexpr int kTextSaveFailed = 3301;
constexpr int kTextListGone = 3302;
constexpr int kTextNameEmpty = 3303;
constexpr int kTextNameTaken = 3304;
constexpr int kTextSiteSaveFailed = 3322;
constexpr int kTextReadError = 807;

} // namespace

CCustomLists::CCustomLists(const CVariableMatrix& matrix) : m_matrix(matrix) {}

MacroLookup CCustomLists::Lookup() const
{
    // The lookup captures this, so it must not be used after the collection is gone.
    return [this](std::string_view macro) { return m_matrix.find(nullptr, macro); };
}

sListFileRead CCustomLists::ReadFile(const std::string& path, int kind) const
{
    std::string bytes;
    // An unreadable file gives an error and no lists. Load treats this, like a parse error, as a
    // reason to try the older ini file.
    if (!readWholeFile(path, bytes)) {
        sListFileRead missing;
        missing.error = "cannot read " + path;
        return missing;
    }
    return ParseValueListFile(bytes, kind, Lookup(), devices());
}

std::vector<std::string> CCustomLists::Load(const std::string& programFolder, const std::string& appDataFolder)
{
    std::vector<std::string> messages;
    if (m_loaded)
        return messages;
    // Set before anything is read, so a load that fails partway is still not repeated.
    m_loaded = true;
    // Must be set before saveKind below, which refuses to write without a folder.
    m_appDataFolder = appDataFolder;
    std::vector<ListPtr> loaded;
    // A missing or broken predefined file only means there are no predefined lists.
    for (sValueList& list : ReadFile(programFolder + "/deflist.xml", kListPredefined).lists)
        loaded.push_back(std::make_shared<const sValueList>(std::move(list)));
    sListFileRead user = ReadFile(UserFilePath(), kListUser);
    bool importedIni = false;
    // Any error in usrlist.xml, including a missing file, switches to the ini import. A
    // usrlist.xml that parsed is never combined with the ini.
    if (user.error.empty()) {
        for (sValueList& list : user.lists)
            loaded.push_back(std::make_shared<const sValueList>(std::move(list)));
    } else {
        const std::string iniPath = appDataFolder + "/usrlist.ini";
        std::error_code code;
        if (std::filesystem::exists(iniPath, code)) {
            std::string bytes;
            if (!readWholeFile(iniPath, bytes)) {
                messages.push_back(FillText(LoadText(kTextReadError), {iniPath}));
            } else {
                // Titles already taken by predefined lists and by lists held before the load are
                // passed on, so the import drops ini lists whose title would repeat one.
                std::vector<std::string> titles;
                for (const ListPtr& list : loaded)
                    titles.push_back(list->title);
                for (const ListPtr& list : m_lists)
                    titles.push_back(list->title);
                for (sValueList& list : ImportUsrlistIni(bytes, Lookup(), titles)) {
                    loaded.push_back(std::make_shared<const sValueList>(std::move(list)));
                    importedIni = true;
                }
            }
        }
    }
    // Site lists read before the first list view came along stay behind these.
    m_lists.insert(m_lists.begin(), loaded.begin(), loaded.end());
    // The user file is written only after an ini import, so the converted lists are read from
    // usrlist.xml next time. A failed write is reported, but the lists stay loaded.
    if (importedIni)
        if (std::string problem = saveKind(kListUser); !problem.empty())
            messages.push_back(problem);
    return messages;
}

ListPtr CCustomLists::FindByTitle(const std::string& title) const
{
    // Exact match; when titles repeat, the first list in collection order wins.
    for (const ListPtr& list : m_lists)
        if (list->title == title)
            return list;
    return nullptr;
}

bool CCustomLists::Contains(const ListPtr& list) const
{
    // Compares identity, not content: a list replaced by an equal copy is no longer contained.
    return list && std::find(m_lists.begin(), m_lists.end(), list) != m_lists.end();
}

void CCustomLists::notify(EListChange change, const ListPtr& oldList, const ListPtr& newList)
{
    // Observers may add observers or replace lists in turn; walk a copy.
    const std::vector<ListObserver> observers = m_observers;
    for (const ListObserver& observer : observers)
        observer(change, oldList, newList);
}

std::string CCustomLists::saveKind(int kind)
{
    // Writes every user list of the collection into the whole file, not only the changed one.
    if (kind == kListUser) {
        const std::string path = UserFilePath();
        if (m_appDataFolder.empty())
            return FillText(LoadText(kTextSaveFailed), {path, "no folder"});
        const std::string problem = writeFileAtomically(path, WriteValueListFile(m_lists, kListUser, devices()));
        return problem.empty() ? problem : FillText(LoadText(kTextSaveFailed), {path, problem});
    }
    // Site lists are saved by the site saver. Without a saver, and for predefined lists, nothing
    // is written and the result is empty.
    if (kind == kListSite && m_saveSite) {
        const std::string problem = m_saveSite();
        return problem.empty() ? problem : FillText(LoadText(kTextSiteSaveFailed), {problem});
    }
    return {};
}

std::string CCustomLists::Replace(const ListPtr& oldList, ListPtr newList)
{
    auto place = oldList ? std::find(m_lists.begin(), m_lists.end(), oldList) : m_lists.end();
    // A list that another window replaced or deleted meanwhile is not touched again.
    if (oldList && place == m_lists.end())
        return FillText(LoadText(kTextListGone), {oldList->title});
    // Nothing to add or delete: no notification and no save.
    if (!oldList && !newList)
        return {};
    // Observers are told while the old list is still in the collection and before the default
    // setting changes.
    notify(EListChange::Replaced, oldList, newList);
    // Example: the default title is "A". Renaming that list to "B" sets the setting to "B";
    // deleting it sets the setting empty.
    if (oldList && IsDefault(oldList))
        *m_default = newList ? newList->title : std::string();
    // Searched again because an observer may have replaced or removed lists during the
    // notification. If oldList is gone by then, a non-null newList is appended instead.
    place = oldList ? std::find(m_lists.begin(), m_lists.end(), oldList) : m_lists.end();
    if (oldList && place != m_lists.end()) {
        if (newList)
            *place = newList;
        else
            m_lists.erase(place);
    } else if (newList) {
        m_lists.push_back(newList);
    }
    // The old list's kind decides what is saved, so a replacement is written to the file the old
    // list came from.
    const std::string problem = saveKind(oldList ? oldList->kind : newList->kind);
    // Changed is sent even when saving failed; the returned text reports the failure.
    notify(EListChange::Changed, nullptr, nullptr);
    return problem;
}

int CCustomLists::ReadSiteLists(const std::vector<std::string>& elements)
{
    std::vector<ListPtr> read;
    int skipped = 0;
    for (const std::string& element : elements) {
        // Each element is parsed against the current site devices, so particular-device positions
        // resolve against the site as it stands now.
        sListFileRead file = ParseValueListFile(element, kListSite, Lookup(), devices());
        skipped += file.skippedEntries;
        for (sValueList& list : file.lists)
            read.push_back(std::make_shared<const sValueList>(std::move(list)));
    }
    // The site file is where site lists live: its lists take the place of those held before.
    std::vector<ListPtr> old;
    for (const ListPtr& list : m_lists)
        if (list->kind == kListSite)
            old.push_back(list);
    // Each old site list is announced as deleted before the new ones arrive. The new lists are not
    // matched to the old ones, and nothing is saved.
    for (const ListPtr& list : old)
        notify(EListChange::Replaced, list, nullptr);
    std::erase_if(m_lists, [](const ListPtr& list) { return list->kind == kListSite; });
    m_lists.insert(m_lists.end(), read.begin(), read.end());
    notify(EListChange::Changed, nullptr, nullptr);
    return skipped;
}

std::string CCustomLists::BuildSiteLists() const
{
    return WriteValueListFile(m_lists, kListSite, devices());
}

void CCustomLists::DeviceRemoved(const CDevice& device)
{
    bool changed = false;
    // i advances only when the list at i stays, because erase shifts the next list into place i.
    for (std::size_t i = 0; i < m_lists.size();) {
        const ListPtr old = m_lists[i];
        const auto names = [&](const CListEntry& e) { return e.key == CListEntry::kParticularDevice && e.device == &device; };
        if (std::none_of(old->entries.begin(), old->entries.end(), names)) {
            ++i;
            continue;
        }
        // A mutable copy is pruned and swapped in. Example: a list has three entries and two of
        // them name the device; it is replaced by a list with one entry. If all three named the
        // device, the list is deleted.
        auto pruned = std::make_shared<sValueList>(*old);
        std::erase_if(pruned->entries, names);
        ListPtr replacement = pruned->entries.empty() ? nullptr : ListPtr(std::move(pruned));
        notify(EListChange::Replaced, old, replacement);
        // A deleted default list leaves the setting empty; a pruned one keeps its title.
        if (IsDefault(old))
            *m_default = replacement ? replacement->title : std::string();
        changed = true;
        if (replacement) {
            m_lists[i] = replacement;
            ++i;
        } else {
            m_lists.erase(m_lists.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // No Changed is sent when no list named the device.
    if (changed)
        notify(EListChange::Changed, nullptr, nullptr);
}

std::string CCustomLists::NextFreeTitle() const
{
    // Counts up from 1 and returns the first text that no list has as its title. For example, with
    // the titles for 1 and 2 taken, it gives 3.
    for (int n = 1;; ++n) {
        std::string title = FillText(LoadText(kTextNextTitle), {std::to_string(n)});
        if (!FindByTitle(title))
            return title;
    }
}

int CCustomLists::CheckTitle(const std::string& name, const ListPtr& edited) const
{
    // Empty or whitespace-only names are refused.
    if (name.find_first_not_of(" \t\r\n") == std::string::npos)
        return kTextNameEmpty;
    // The edited list is skipped, so keeping its own title passes; the comparison is exact.
    for (const ListPtr& list : m_lists)
        if (list != edited && list->title == name)
            return kTextNameTaken;
    return 0;
}

std::vector<CListEntry> CCustomLists::EntriesFor(const sValueList& list, const CDevice* current) const
{
    // Only a writable-mode list is computed; lists in other modes return their stored entries.
    if (list.mode != kModeWritable)
        return list.entries;
    std::vector<CListEntry> entries;
    // Without a device or a known matrix version, the result is empty.
    if (!current || !current->Identity().matrixVersion)
        return entries;
    const sMatrixDevice md = current->MatrixDevice();
    // Keeps the version's descriptor order, taking each variable that the matrix has for this
    // device and marks writable.
    for (const CDeviceValue* value : current->Identity().matrixVersion->descriptors) {
        if (!m_matrix.existsForDevice(*value, md))
            continue;
        const sAccessKind* kind = m_matrix.accessKind(*value, md);
        if (kind && kind->writable)
            entries.push_back({CListEntry::kSelectedDevice, nullptr, value});
    }
    return entries;
}

std::vector<CListEntry> CCustomLists::UpgradeEntries(const CDeviceWerte& older, const CDeviceWerte& newer) const
{
    std::vector<CListEntry> entries;
    for (const CDeviceValue* value : newer.descriptors) {
        if (value->type == EValueType::Head)
            continue;
        const CDeviceValue* before = nullptr;
        const CDeviceValue* member = value;
        // Walks the ring of variants through nextVariant, starting at value. It stops when it is
        // back at value or finds a variant whose versionMask holds the older version's bit. The
        // loop relies on the links leading back to value.
        do {
            if (member->versionMask & older.versionBit)
                before = member;
            member = member->nextVariant;
        } while (member != value && !before);
        // Listed when the older version has no variant, or when its first option text differs from
        // the newer one's.
        if (!before || before->options[0] != value->options[0])
            entries.push_back({CListEntry::kSelectedDevice, nullptr, value});
    }
    return entries;
}

std::vector<std::pair<CDevice*, const CDeviceValue*>> CCustomLists::Rows(const sValueList& list, CDevice* current) const
{
    std::vector<std::pair<CDevice*, const CDeviceValue*>> rows;
    const std::vector<CDevice*> site = devices();
    for (const CListEntry& entry : EntriesFor(list, current)) {
        if (entry.key == CListEntry::kSelectedDevice) {
            // Without a current device, selected-device entries give no rows.
            if (current)
                rows.emplace_back(current, entry.variable);
        } else if (entry.key == CListEntry::kAllDevices) {
            for (CDevice* device : site)
                rows.emplace_back(device, entry.variable);
        } else if (entry.device) {
            rows.emplace_back(entry.device, entry.variable);
        }
    }
    return rows;
}

std::string CCustomLists::GridTitle(const sValueList& list, const CDevice* current, int language) const
{
    const std::string title = list.DisplayTitle(language);
    // Lists over several devices, and calls without a device, show the plain display title.
    // Otherwise a device "Pump" and the title "Values" give "Pump: Values".
    if (list.SeveralDevices() || !current)
        return title;
    return current->Name() + ": " + title;
}

bool CCustomLists::MacrosOfList(const std::string& title, std::set<std::string>& macros) const
{
    const ListPtr list = FindByTitle(title);
    if (!list)
        return false;
    // Macros are added to what the set already holds; entries without a variable add nothing.
    for (const CListEntry& entry : list->entries)
        if (entry.variable)
            macros.insert(entry.variable->macro);
    return true;
}

std::vector<std::string> CCustomLists::UserListTitles() const
{
    std::vector<std::string> titles;
    // Predefined lists are left out.
    for (const ListPtr& list : m_lists)
        if (list->kind == kListUser || list->kind == kListSite)
            titles.push_back(list->title);
    return titles;
}

} // namespace qrn
