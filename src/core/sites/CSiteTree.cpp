/*
 * Holds the tree of folders and sites stored in "sites.xml" and edits it in memory. Parse reads a
 * "sites" root with nested "folder" and "site" elements into owned items, each pointing back to
 * its parent; Save writes the same shape atomically. Add, Rename, Remove and Move change the tree
 * and mark it modified, using siblingsOf and detach to find an item in its parent's list or the
 * top list. Free functions list a folder's site files and check a new site name.
 */
#include "core/sites/CSiteTree.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/base/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace qrn {

namespace {

// Lets unique_ptr free a libxml2 document.
struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

const char* xmlText(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
const xmlChar* xmlCast(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// xmlGetProp returns an allocated copy, freed here; a missing attribute gives an empty name.
std::string nameAttribute(xmlNode* node)
{
    xmlChar* value = xmlGetProp(node, xmlCast("name"));
    std::string name = value ? xmlText(value) : "";
    xmlFree(value);
    return name;
}

// Nesting beyond this is not a tree a person made; it also keeps recursion bounded.
constexpr int kMaxDepth = 64;

void readItems(xmlNode* parentNode, sSiteTreeItem* parent, std::vector<std::unique_ptr<sSiteTreeItem>>& into, int depth)
{
    // Elements nested deeper than kMaxDepth are dropped without notice.
    if (depth > kMaxDepth)
        return;
    for (xmlNode* node = parentNode->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const bool folder = xmlStrEqual(node->name, xmlCast("folder"));
        // Other element names and everything inside them are skipped, and a site's children are
        // never read.
        if (!folder && !xmlStrEqual(node->name, xmlCast("site")))
            continue;
        auto item = std::make_unique<sSiteTreeItem>();
        item->name = nameAttribute(node);
        item->isFolder = folder;
        item->parent = parent;
        if (folder)
            readItems(node, item.get(), item->children, depth + 1);
        into.push_back(std::move(item));
    }
}

void writeItems(xmlNode* parentNode, const std::vector<std::unique_ptr<sSiteTreeItem>>& items)
{
    for (const auto& item : items) {
        // Sites are written without children; libxml2 escapes the name attribute.
        xmlNode* node = xmlNewChild(parentNode, nullptr, xmlCast(item->isFolder ? "folder" : "site"), nullptr);
        xmlNewProp(node, xmlCast("name"), xmlCast(item->name.c_str()));
        if (item->isFolder)
            writeItems(node, item->children);
    }
}

// Pre-order, each item before its children, so Find returns the first match in document order.
void collect(const std::vector<std::unique_ptr<sSiteTreeItem>>& items, std::vector<sSiteTreeItem*>& out)
{
    for (const auto& item : items) {
        out.push_back(item.get());
        collect(item->children, out);
    }
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

CSiteTree CSiteTree::Load(const std::string& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return {};
    return Parse(bytes);
}

CSiteTree CSiteTree::Parse(const std::string& bytes)
{
    CSiteTree tree;
    // XML_PARSE_NONET keeps the parser off the network, and error and warning output is
    // suppressed. Bad XML or a different root yields an empty tree.
    XmlDocPtr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "sites.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return tree;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !xmlStrEqual(root->name, xmlCast("sites")))
        return tree;
    readItems(root, nullptr, tree.m_top, 0);
    return tree;
}

std::string CSiteTree::Save(const std::string& path) const
{
    XmlDocPtr doc(xmlNewDoc(xmlCast("1.0")));
    xmlNode* root = xmlNewNode(nullptr, xmlCast("sites"));
    xmlDocSetRootElement(doc.get(), root);
    writeItems(root, m_top);
    xmlChar* buffer = nullptr;
    int size = 0;
    // Indented output in UTF-8.
    xmlDocDumpFormatMemoryEnc(doc.get(), &buffer, &size, "UTF-8", 1);
    std::string bytes(xmlText(buffer), static_cast<size_t>(size));
    xmlFree(buffer);
    return writeFileAtomically(path, bytes);
}

// With folders false, only sites can match.
sSiteTreeItem* CSiteTree::Find(const std::string& name, bool folders) const
{
    for (sSiteTreeItem* item : AllItems())
        if (item->name == name && (folders || !item->isFolder))
            return item;
    return nullptr;
}

std::vector<sSiteTreeItem*> CSiteTree::AllItems() const
{
    std::vector<sSiteTreeItem*> out;
    collect(m_top, out);
    return out;
}

// Example: base "Site" with items "Site 2" and "Site 7" gives "Site 8", and with none it gives
// "Site 1". Text after the number does not stop a match.
std::string CSiteTree::NewName(const std::string& base) const
{
    unsigned highest = 0;
    const std::string pattern = base + " %u";
    for (const sSiteTreeItem* item : AllItems()) {
        unsigned n = 0;
        if (std::sscanf(item->name.c_str(), pattern.c_str(), &n) == 1)
            highest = std::max(highest, n);
    }
    return base + " " + std::to_string(highest + 1);
}

CSiteTree::ItemList& CSiteTree::siblingsOf(const sSiteTreeItem* item)
{
    return item->parent ? item->parent->children : m_top;
}

// Into a selected folder the item goes last; after a selected site it follows that site among its
// siblings; with nothing selected it goes last at the top.
sSiteTreeItem* CSiteTree::Add(const std::string& name, bool isFolder, sSiteTreeItem* selected)
{
    auto item = std::make_unique<sSiteTreeItem>();
    item->name = name;
    item->isFolder = isFolder;
    sSiteTreeItem* raw = item.get();
    if (selected && selected->isFolder) {
        item->parent = selected;
        selected->children.push_back(std::move(item));
    } else if (selected) {
        item->parent = selected->parent;
        auto& siblings = siblingsOf(selected);
        auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == selected; });
        siblings.insert(at == siblings.end() ? at : at + 1, std::move(item));
    } else {
        m_top.push_back(std::move(item));
    }
    m_modified = true;
    return raw;
}

void CSiteTree::Rename(sSiteTreeItem* item, const std::string& name)
{
    item->name = name;
    m_modified = true;
}

// Returns null when the item is not among its siblings; ownership passes to the caller, and a
// discarded result destroys the item.
std::unique_ptr<sSiteTreeItem> CSiteTree::detach(sSiteTreeItem* item)
{
    auto& siblings = siblingsOf(item);
    auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == item; });
    if (at == siblings.end())
        return nullptr;
    std::unique_ptr<sSiteTreeItem> owned = std::move(*at);
    siblings.erase(at);
    m_modified = true;
    return owned;
}

// A folder's children go first to last, and the first refused site stops the removal, leaving it,
// the later children and the folder in place; children already removed stay removed. A null
// callback allows every site.
bool CSiteTree::Remove(sSiteTreeItem* item, const std::function<bool(const sSiteTreeItem&)>& mayDeleteSite)
{
    if (item->isFolder) {
        while (!item->children.empty())
            if (!Remove(item->children.front().get(), mayDeleteSite))
                return false;
    } else if (mayDeleteSite && !mayDeleteSite(*item)) {
        return false;
    }
    detach(item);
    return true;
}

// Refuses a move onto itself, into its current parent, or under any of its own descendants, which
// would cut the subtree off from the tree.
bool CSiteTree::CanMove(const sSiteTreeItem* item, const sSiteTreeItem* target) const
{
    if (!item || !target || target == item || target == item->parent)
        return false;
    for (const sSiteTreeItem* p = target->parent; p; p = p->parent)
        if (p == item)
            return false;
    return true;
}

// A folder target takes the item as its last child; a site target gets it just before or after
// itself among its siblings.
bool CSiteTree::Move(sSiteTreeItem* item, sSiteTreeItem* target, bool afterSite)
{
    if (!CanMove(item, target))
        return false;
    std::unique_ptr<sSiteTreeItem> owned = detach(item);
    if (target->isFolder) {
        owned->parent = target;
        target->children.push_back(std::move(owned));
        return true;
    }
    owned->parent = target->parent;
    auto& siblings = siblingsOf(target);
    auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == target; });
    siblings.insert(afterSite ? at + 1 : at, std::move(owned));
    return true;
}

// Names not found by Find are added as sites at the top; the result tells whether any were added.
bool CSiteTree::AdoptSites(const std::vector<std::string>& siteNames)
{
    bool added = false;
    for (const std::string& name : siteNames) {
        if (name.empty() || Find(name))
            continue;
        Add(name, false, nullptr);
        added = true;
    }
    return added;
}

// A folder that cannot be read gives no names. Regular ".xml" files other than "sites.xml" give
// their stems, sorted.
std::vector<std::string> SiteFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& path = entry.path();
        if (!entry.is_regular_file(ec) || path.extension() != ".xml" || path.filename() == "sites.xml")
            continue;
        names.push_back(path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string CheckSiteName(const std::string& name, const std::function<bool(const std::string&)>& siteFileExists)
{
    if (name.empty())
        return LoadText(927);
    // Characters that file names on Windows may not hold.
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos)
        return LoadText(1048);
    // The reserved test ignores ASCII case, so "Site", "USRLIST" and "pump_ISP" are all refused.
    const std::string lowered = lower(name);
    const bool reserved = lowered == "site" || lowered == "usrlist" || lowered == "usrplot" ||
        (lowered.size() >= 4 && lowered.compare(lowered.size() - 4, 4, "_isp") == 0);
    if (reserved)
        return FillText(LoadText(1049), {name});
    // The existence check is optional and runs last.
    if (siteFileExists && siteFileExists(name))
        return FillText(LoadText(928), {name});
    return {};
}

} // namespace qrn
