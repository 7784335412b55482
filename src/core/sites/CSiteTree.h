#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

// One item of the site tree: a folder (with children) or a site (a name only; its data live in
// its site file).
struct sSiteTreeItem {
    std::string name;
    bool isFolder = false;
    sSiteTreeItem* parent = nullptr; // null for top-level items
    std::vector<std::unique_ptr<sSiteTreeItem>> children;
};

// The user's tree of folders and sites, kept in "sites.xml" (root "sites", elements "folder" and
// "site" with the attribute "name", in tree order). The selector dialog works on it; it knows
// nothing about windows.
class CSiteTree {
public:
    // A file that cannot be read or parsed gives an empty tree.
    static CSiteTree Load(const std::string& path);
    static CSiteTree Parse(const std::string& bytes);
    // Writes the tree atomically; returns an empty string on success, else the reason.
    std::string Save(const std::string& path) const;

    const std::vector<std::unique_ptr<sSiteTreeItem>>& TopLevel() const { return m_top; }
    bool Empty() const { return m_top.empty(); }
    bool Modified() const { return m_modified; }

    // First site (or, with `folders`, any item) of that exact name in tree order, or null.
    sSiteTreeItem* Find(const std::string& name, bool folders = false) const;
    std::vector<sSiteTreeItem*> AllItems() const;

    // `base` followed by " %u", one higher than the highest number that pattern reads from any
    // item name of the tree (1 when none).
    std::string NewName(const std::string& base) const;

    // A new folder or site named `name`: into a selected folder as its last child, after a
    // selected site in the same folder, or at the end of the top level when nothing is selected.
    sSiteTreeItem* Add(const std::string& name, bool isFolder, sSiteTreeItem* selected);

    void Rename(sSiteTreeItem* item, const std::string& name);

    // Sites whose files are there but that the tree does not list (a site file copied in or
    // written by a script) are added at the end of the top level: they can be chosen, and their
    // names are not blocked by a file nobody sees. True when any was added.
    bool AdoptSites(const std::vector<std::string>& siteNames);

    // Deletes a site, or a folder with its children (deepest first, in order). `mayDeleteSite` is
    // asked for every site; a "no" stops the deletion, but items already deleted stay deleted.
    // Returns false when it was stopped.
    bool Remove(sSiteTreeItem* item, const std::function<bool(const sSiteTreeItem&)>& mayDeleteSite);

    // Drag and drop: nothing happens (false) when the target is the item itself, its current
    // parent, or one of its descendants. On a folder the item becomes its last child; on a site
    // it goes before or after that site.
    bool CanMove(const sSiteTreeItem* item, const sSiteTreeItem* target) const;
    bool Move(sSiteTreeItem* item, sSiteTreeItem* target, bool afterSite);

private:
    using ItemList = std::vector<std::unique_ptr<sSiteTreeItem>>;
    ItemList& siblingsOf(const sSiteTreeItem* item);
    std::unique_ptr<sSiteTreeItem> detach(sSiteTreeItem* item);

    ItemList m_top;
    bool m_modified = false;
};

// The names of the site files in a folder (every ".xml" file but the tree "sites.xml"), sorted.
std::vector<std::string> SiteFileNames(const std::string& folder);

// The site name rules, in order; returns the warning text to show (empty when the name is
// acceptable). `siteFileExists` tells whether a site file exists for a name.
std::string CheckSiteName(const std::string& name, const std::function<bool(const std::string&)>& siteFileExists);

} // namespace qrn
