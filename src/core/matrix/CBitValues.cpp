/*
 * Loads the status-bit name table from XML with libxml2 and matches its entries to variables by
 * macro and matrix version. The German file creates entries, while the English and Russian files
 * only fill names into entries with the same macro and version range, so they must load after it,
 * as loadFolder does. append numbers entries in load order, and that position orders the rows of
 * statusWords. statusWords groups a version's descriptors by the entry each one points to and, for
 * families, by the stream digit in the macro.
 */
#include "core/matrix/CBitValues.h"

#include "core/base/AtomicFile.h"
#include "core/matrix/CDeviceValue.h"
#include "core/matrix/CDeviceWerte.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace qrn {

bool CBitNames::fits(const std::string& candidate, int version) const
{
    if (version < firstVersion || version > lastVersion)
        return false;
    if (digitPosition < 0)
        return candidate == macro;
    // A family entry needs equal length and every character but the one at the digit position
    // equal; "ST0A" with position 2 fits "ST5A" but not "ST5AB". The version range is inclusive.
    auto pos = static_cast<std::size_t>(digitPosition);
    if (candidate.size() <= pos || candidate.size() != macro.size())
        return false;
    return candidate.compare(0, pos, macro, 0, pos) == 0
        && candidate.compare(pos + 1, std::string::npos, macro, pos + 1, std::string::npos) == 0;
}

namespace {

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlCharDeleter>;

bool hasName(const xmlNode* node, const char* name)
{
    // Only element nodes count, so text and comment nodes between elements are skipped.
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Attribute value; `present` tells a missing attribute from an empty one.
std::string attribute(xmlNode* node, const char* name, bool* present = nullptr)
{
    // xmlGetProp returns an allocated copy, which XmlText frees with xmlFree.
    XmlText value(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
    if (present)
        *present = value != nullptr;
    return value ? std::string(reinterpret_cast<const char*>(value.get())) : std::string();
}

// A version attribute that starts with a number; other texts leave the default.
void readVersion(xmlNode* node, const char* name, int& out)
{
    // An optional sign and the leading digits are read, and anything after them is ignored:
    // "12abc" gives 12, and "x1" leaves the default.
    std::string text = attribute(node, name);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    out = static_cast<int>(negative ? -value : value);
}

// "num" must be a plain decimal number 0..15.
int readBitNumber(xmlNode* node)
{
    bool present = false;
    std::string text = attribute(node, "num", &present);
    // "07" gives 7; "16", "1a" and "123" give -1.
    if (!present || text.empty() || text.size() > 2)
        return -1;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return -1;
        value = value * 10 + (ch - '0');
    }
    return value <= 15 ? value : -1;
}

void fillNames(xmlNode* element, CBitNames& entry, int language)
{
    for (xmlNode* bit = element->children; bit; bit = bit->next) {
        if (!hasName(bit, "bit"))
            continue;
        int number = readBitNumber(bit);
        // A bad bit number ends reading of the whole element, not just of this bit.
        if (number < 0)
            return;
        XmlText content(xmlNodeGetContent(bit));
        std::string name = content ? reinterpret_cast<const char*>(content.get()) : "";
        // An empty bit text keeps whatever name the bit already has.
        if (name.empty())
            continue;
        // German names are copied into all three languages as a fallback that the other files
        // overwrite. The alarm flag comes only from the German file and is set only when "rot" is
        // exactly "true".
        if (language == 0) {
            for (auto& names : entry.names)
                names[number] = name;
            entry.red[number] = attribute(bit, "rot") == "true";
        } else {
            entry.names[language][number] = name;
        }
    }
}

} // namespace

CBitNames* CBitValues::findExact(const std::string& macro, int firstVersion, int lastVersion)
{
    for (CBitNames& entry : m_entries)
        if (entry.macro == macro && entry.firstVersion == firstVersion && entry.lastVersion == lastVersion)
            return &entry;
    return nullptr;
}

CBitNames& CBitValues::append(CBitNames entry)
{
    entry.position = static_cast<int>(m_entries.size());
    m_entries.push_back(std::move(entry));
    return m_entries.back();
}

void CBitValues::loadFolder(const std::string& folder)
{
    for (int language = 0; language < 3; ++language)
        loadFile(folder + "/" + kFileNames[language], language);
}

void CBitValues::loadFile(const std::string& path, int language)
{
    std::string bytes;
    if (readWholeFile(path, bytes))
        loadDocument(bytes, language);
}

void CBitValues::loadDocument(std::string_view xml, int language)
{
    // Languages outside 0..2 and documents longer than libxml's int length are ignored.
    if (language < 0 || language > 2 || xml.size() > INT_MAX)
        return;
    std::unique_ptr<xmlDoc, XmlDocDeleter> doc(xmlReadMemory(
        xml.data(), static_cast<int>(xml.size()), "bitnames.xml", nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !hasName(root, "bitvalues"))
        return;
    for (xmlNode* element = root->children; element; element = element->next) {
        if (!hasName(element, "bitnames"))
            continue;
        std::string macro = attribute(element, "macro");
        int firstVersion = 0;
        int lastVersion = 65535;
        // Missing or non-numeric version attributes leave the range at 0..65535.
        readVersion(element, "firstver", firstVersion);
        readVersion(element, "lastver", lastVersion);
        CBitNames* existing = findExact(macro, firstVersion, lastVersion);
        // Other languages never create entries, so an English or Russian element without a German
        // counterpart is dropped.
        if (language != 0) {
            if (existing)
                fillNames(element, *existing, language);
            continue;
        }
        if (existing)
            continue; // the first definition wins
        CBitNames entry;
        entry.macro = macro;
        entry.firstVersion = firstVersion;
        entry.lastVersion = lastVersion;
        // mult="path" marks a per-stream family whose varying digit is the last "0" of the macro,
        // so "S10F0" uses position 4. A family macro without any "0" is skipped.
        if (attribute(element, "mult") == "path") {
            std::size_t zero = macro.rfind('0');
            if (zero == std::string::npos)
                continue;
            entry.digitPosition = static_cast<int>(zero);
        }
        // Only "false" clears the status flag; an absent or other text keeps it set.
        entry.status = attribute(element, "status") != "false";
        // append sets the position from the current count before the names are filled into the
        // stored entry.
        fillNames(element, append(std::move(entry)), 0);
    }
}

const CBitNames* CBitValues::find(const std::string& macro, int version) const
{
    // The scan runs in load order, so when an exact entry and a family both fit, the earlier one
    // wins.
    for (const CBitNames& entry : m_entries)
        if (entry.fits(macro, version))
            return &entry;
    return nullptr;
}

std::string CBitValues::bitName(const CBitNames& entry, int bit, int language)
{
    if (bit < 0 || bit > 15 || language < 0 || language > 2)
        return {};
    return entry.names[language][bit];
}

std::vector<sBitNameEntry> CBitValues::statusWords(const CDeviceWerte& version, bool statusOnly) const
{
    std::vector<sBitNameEntry> rows;
    for (const CDeviceValue* value : version.descriptors) {
        // Rows are found by the descriptor's entry pointer, so all the stream descriptors of one
        // family share a row.
        const CBitNames* entry = value->bitNames;
        if (!entry || (statusOnly && !entry->status))
            continue;
        auto row = std::find_if(rows.begin(), rows.end(),
                                [entry](const sBitNameEntry& r) { return r.entry == entry; });
        if (row == rows.end()) {
            rows.push_back({entry, {}});
            row = rows.end() - 1;
        }
        if (entry->digitPosition < 0) {
            row->streams[0] = value;
            continue;
        }
        char digit = value->macro[static_cast<std::size_t>(entry->digitPosition)];
        // Digits 0..7 fill streams 1..8 at index 0..7, and any other character at the position is
        // ignored. For an exact entry, a later descriptor replaces an earlier one in stream 1.
        if (digit >= '0' && digit <= '7')
            row->streams[digit - '0'] = value;
    }
    // Rows end up in table order, the order of the German file, rather than in descriptor order.
    std::stable_sort(rows.begin(), rows.end(), [](const sBitNameEntry& a, const sBitNameEntry& b) {
        return a.entry->position < b.entry->position;
    });
    return rows;
}

} // namespace qrn
