/*
 * Keeps the chromatograms of one source grouped by date and finds them by group and base name. A
 * listing or folder scan first calls resetSizes(). It then calls enterFile() for each file; this
 * finds or creates the date group and merges the .dat and .pks of one base name into one entry.
 * Finally it calls purgeAndSort(), which drops incomplete entries and unseen groups, sorts, and
 * rebuilds the index. m_index must match the groups' entries: enterFile() adds to both, and
 * purgeAndSort() rebuilds the index after erasing.
 */
#include "core/chrom/CChromList.h"

#include "core/chrom/ChromFileName.h"

#include <algorithm>
#include <tuple>

namespace qrn {

bool ChromBefore(const CChrom& a, const CChrom& b, const sChromSort& sort)
{
    // The tuple compares the chosen key first, then time, stream and error flag as tie-breakers.
    // Column 1 ascending puts non-error entries (0) before error ones (1). Column 3 puts time
    // first, so the third element repeats it. Any other column leaves the first two elements 0, so
    // time decides.
    auto key = [&](const CChrom& c) {
        const int primary = sort.column == 1 ? (c.error ? 1 : 0) : sort.column == 2 ? c.stream : 0;
        const std::int64_t primaryTime = sort.column == 3 ? c.time : 0;
        return std::make_tuple(primary, primaryTime, c.time, c.stream, c.error ? 1 : 0);
    };
    // Descending swaps the operands rather than negating the result, so equal keys still compare
    // unordered and the stable sorts keep their order.
    return sort.descending ? key(b) < key(a) : key(a) < key(b);
}

CChromDate* CChromList::findGroup(std::string_view name) const
{
    for (const auto& g : m_groups)
        if (g->name == name)
            return g.get();
    return nullptr;
}

CChromDate* CChromList::findOrCreateGroup(std::string_view name)
{
    std::optional<sChromGroupDate> date;
    // The error group has no date. Any other name must parse as a date group, or no group is
    // created.
    if (name != kChromErrorGroup) {
        date = ParseChromGroupName(name);
        if (!date)
            return nullptr;
    }
    CChromDate* group = findGroup(name);
    if (!group) {
        auto created = std::make_unique<CChromDate>();
        created->name = std::string(name);
        if (date)
            created->date = ChromLocalTime(date->year, date->month, date->day, 0, 0, 0);
        group = created.get();
        m_groups.push_back(std::move(created));
    }
    // Marks the group for the current listing even when it already existed, so purgeAndSort()
    // keeps it.
    group->seen = true;
    return group;
}

std::string CChromList::key(std::string_view group, std::string_view baseName)
{
    std::string k;
    k.reserve(group.size() + 1 + baseName.size());
    // The slash separates group from base name, so one base name in two groups gives two keys.
    k.append(group).append("/").append(baseName);
    return k;
}

void CChromList::reindex()
{
    m_index.clear();
    for (const auto& g : m_groups)
        for (const auto& c : g->entries)
            m_index.emplace(key(g->name, c->baseName), c);
}

std::shared_ptr<CChrom> CChromList::find(std::string_view groupName, std::string_view baseName) const
{
    const auto it = m_index.find(key(groupName, baseName));
    return it == m_index.end() ? nullptr : it->second;
}

CChrom* CChromList::enterFile(std::string_view fileName, const std::string& folder, std::int64_t size)
{
    const std::optional<sChromFileName> name = ParseChromFileName(fileName);
    if (!name)
        return nullptr;
    CChromDate* group = findOrCreateGroup(ChromDateGroupName(*name));
    if (!group)
        return nullptr;
    group->listed = true;
    const std::string baseName = ChromBaseName(fileName);
    std::string entryKey = key(group->name, baseName);
    // The second file of a base name (the .pks after the .dat, or the reverse) joins the existing
    // entry. A size already set is kept, so the first size entered for a slot wins.
    if (const auto it = m_index.find(entryKey); it != m_index.end()) {
        CChrom* c = it->second.get();
        std::int64_t& slot = name->isPeakFile ? c->pksSize : c->datSize;
        if (slot == 0)
            slot = size;
        return c;
    }
    auto chrom = std::make_shared<CChrom>();
    chrom->folder = folder;
    chrom->baseName = baseName;
    chrom->groupName = group->name;
    // The parsed year is added to 2000.
    chrom->time = ChromLocalTime(2000 + name->year, name->month, name->day, name->hour, name->minute, name->second);
    chrom->stream = name->stream;
    chrom->streamName = ChromStreamName(name->stream);
    chrom->kind = name->kind;
    chrom->error = name->kind == 'E';
    // Device entries get no local paths here; startCopy() gives them some.
    chrom->loadState = m_remote ? CChrom::kOnDevice : CChrom::kOnDisk;
    if (!m_remote) {
        chrom->datPath = folder + "/" + baseName + ".dat";
        chrom->pksPath = folder + "/" + baseName + ".pks";
    }
    (name->isPeakFile ? chrom->pksSize : chrom->datSize) = size;
    group->entries.push_back(chrom);
    m_index.emplace(std::move(entryKey), chrom);
    return chrom.get();
}

void CChromList::resetSizes(CChromDate* group)
{
    auto reset = [](CChromDate& g) {
        for (const auto& c : g.entries)
            c->datSize = c->pksSize = 0;
    };
    if (group) {
        // Only the named group's entries are reset, so a file listing of one date leaves the other
        // groups as they were.
        group->expanded = true;
        reset(*group);
        return;
    }
    for (const auto& g : m_groups)
        reset(*g);
}

void CChromList::clearSeen()
{
    for (const auto& g : m_groups)
        g->seen = false;
}

std::vector<std::shared_ptr<CChrom>> CChromList::purgeAndSort()
{
    std::vector<std::shared_ptr<CChrom>> dropped;
    for (const auto& g : m_groups) {
        auto& entries = g->entries;
        for (auto it = entries.begin(); it != entries.end();) {
            // An entry of an unseen group is dropped even when both of its files are present.
            if ((*it)->datSize != 0 && (*it)->pksSize != 0 && g->seen) {
                ++it;
                continue;
            }
            dropped.push_back(*it);
            it = entries.erase(it);
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto& a, const auto& b) { return ChromBefore(*a, *b, m_sort); });
    }
    // A group created from a date listing and never given files (listed false) survives empty. A
    // group that had files entered and lost them all is removed.
    std::erase_if(m_groups, [](const auto& g) { return !g->seen || (g->listed && g->entries.empty()); });
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const auto& a, const auto& b) {
        // The error group has no date and comes first.
        return a->date.value_or(INT64_MIN) < b->date.value_or(INT64_MIN);
    });
    // Entries were erased above, so the index is rebuilt to lose their keys.
    reindex();
    return dropped;
}

std::vector<std::shared_ptr<CChrom>> CChromList::all() const
{
    std::vector<std::shared_ptr<CChrom>> out;
    for (const auto& g : m_groups)
        out.insert(out.end(), g->entries.begin(), g->entries.end());
    return out;
}

std::size_t CChromList::size() const
{
    std::size_t n = 0;
    for (const auto& g : m_groups)
        n += g->entries.size();
    return n;
}

} // namespace qrn
