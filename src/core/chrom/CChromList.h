#pragma once

#include "core/chrom/CChrom.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrn {

// One date group of chromatograms: "20YYMMDD", or "CHROM_ERROR" without a date. The entries are
// shared: a view that shows a chromatogram keeps it alive when a rescan drops it from the list.
struct CChromDate {
    std::string name;
    bool listed = false;   // some file was entered into the group
    bool expanded = false; // tree row open
    bool seen = false;     // found or created during the current listing
    std::vector<std::shared_ptr<CChrom>> entries;
    std::optional<std::int64_t> date; // local midnight of that day
};

// Sort keys of the grids: 1 error flag, 2 stream, 3 time; anything else sorts by time only.
struct sChromSort {
    int column = 3;
    bool descending = false;
};

// True when `a` comes before `b` in the given order.
bool ChromBefore(const CChrom& a, const CChrom& b, const sChromSort& sort);

// The chromatograms of the device or of the local folder, grouped by date. A listing or folder
// scan resets the sizes, enters every file it finds, and then purges: an entry stays only when
// both of its files were seen.
class CChromList {
public:
    explicit CChromList(bool remote) : m_remote(remote) {}

    bool isRemote() const { return m_remote; }
    const std::vector<std::unique_ptr<CChromDate>>& groups() const { return m_groups; }

    // Enters one file of a listing or folder scan (size > 0). Names that break the convention
    // are ignored. Returns the chromatogram the file belongs to, or null.
    CChrom* enterFile(std::string_view fileName, const std::string& folder, std::int64_t size);
    // The group of that name, created when new; null for a name that is no date group.
    CChromDate* findOrCreateGroup(std::string_view name);
    CChromDate* findGroup(std::string_view name) const;
    // The chromatogram of that base name in that group, or null.
    std::shared_ptr<CChrom> find(std::string_view groupName, std::string_view baseName) const;
    // Sets both sizes of every entry of `group` (which also opens) or of all groups to 0.
    void resetSizes(CChromDate* group = nullptr);
    void clearSeen();
    // Drops entries lacking a file or whose group was not seen, sorts the rest, drops emptied
    // and unseen groups and sorts the groups by date. Returns the dropped entries so that a
    // view can forget them.
    std::vector<std::shared_ptr<CChrom>> purgeAndSort();

    void setSort(sChromSort sort) { m_sort = sort; }
    const sChromSort& sort() const { return m_sort; }

    // All entries in display order.
    std::vector<std::shared_ptr<CChrom>> all() const;
    std::size_t size() const;

private:
    static std::string key(std::string_view group, std::string_view baseName);
    void reindex();

    bool m_remote;
    sChromSort m_sort;
    std::vector<std::unique_ptr<CChromDate>> m_groups;
    // Group name + "/" + base name -> entry: a rescan of thousands of pairs finds each in one step.
    std::unordered_map<std::string, std::shared_ptr<CChrom>> m_index;
};

} // namespace qrn
