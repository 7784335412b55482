/*
 * Finds the .rpr layout files in each list's folder and caches them per list. CLayoutLists::Get
 * asks m_folderOf for the folder and rescans only when the folder name or its modification time
 * differs from the cached ones, so the result is sorted by file name and reused between changes.
 */
#include "core/reports/LayoutLists.h"

#include <algorithm>

namespace qrn {

std::string LayoutFolder(int list, const std::string& userDataFolder, const std::string& programFolder,
                         const std::string& languageCode)
{
    switch (list) {
    case kUserLayouts: return userDataFolder;
    case kPredefinedLayouts: return programFolder + "/rpr_cust_" + languageCode;
    case kTestCertificates: return programFolder + "/rpr_test_cert_" + languageCode;
    default: return {};
    }
}

std::vector<sRpr> ScanLayoutFolder(const std::string& folder, int list)
{
    std::vector<sRpr> layouts;
    std::error_code ec;
    if (folder.empty())
        return layouts;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop stops
    // and returns what was found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        // The size check skips a file named only ".rpr"; the suffix match is case-sensitive.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rpr") == 0)
            layouts.push_back({it->path().string(), name, list});
    }
    std::sort(layouts.begin(), layouts.end(), [](const sRpr& a, const sRpr& b) { return a.name < b.name; });
    return layouts;
}

const std::vector<sRpr>& CLayoutLists::Get(int list)
{
    // Out-of-range list numbers get one shared empty list that lives as long as the program, so
    // the returned reference stays usable.
    static const std::vector<sRpr> none;
    if (list < 0 || list >= kLayoutListCount)
        return none;
    Cached& cached = m_lists[list];
    const std::string folder = m_folderOf(list);
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(folder, ec);
    if (!cached.valid || cached.folder != folder || cached.modified != modified) {
        cached.folder = folder;
        cached.modified = ec ? std::filesystem::file_time_type{} : modified;
        cached.layouts = ScanLayoutFolder(folder, list);
        cached.valid = true;
    }
    return cached.layouts;
}

} // namespace qrn
