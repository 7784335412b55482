/*
 * Reads and writes the usrlist XML format of value lists with libxml2, and imports the older
 * plain-text usrlist.ini format. Reading maps each vlist element to a list and each entry's macro
 * through the caller's lookup. The device attribute becomes a selected-device, all-devices or
 * particular-device key, the last as a position in the site's device list. Writing does the
 * reverse for one kind of list, so a file written with the same device list reads back with the
 * same keys.
 */
#include "core/lists/ListFiles.h"

#include "core/base/TextCodec.h"
#include "core/matrix/CDeviceValue.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>

namespace qrn {

namespace {

struct XmlDocDeleter {
    // Lets XmlDocPtr free the document on every return path of the parser and the writer.
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

const xmlChar* xc(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

bool isNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, xc(name)) == 0;
}

std::string attribute(xmlNode* node, const char* name)
{
    // A missing attribute and an empty one both give an empty string.
    xmlChar* value = xmlGetProp(node, xc(name));
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// List files come from users and from other installations: no network, no entities expanded.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// "%u" below the number of devices; anything else (signs, blanks, trailing text) refused.
bool parsePosition(const std::string& text, std::size_t deviceCount, std::size_t& position)
{
    // At most 9 digits keeps stoul well within range. Example: "03" gives 3 and is accepted when
    // there are four or more devices; "-1", " 2" and "2a" are refused.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    position = static_cast<std::size_t>(std::stoul(text));
    return position < deviceCount;
}

void readEntries(xmlNode* vlist, sValueList& list, const MacroLookup& lookup, const std::vector<CDevice*>& devices,
                 int& skipped)
{
    for (xmlNode* node = vlist->children; node; node = node->next) {
        if (!isNamed(node, "entry"))
            continue;
        CListEntry entry;
        // An entry with an unknown macro is skipped, whatever its device.
        entry.variable = lookup(attribute(node, "macro"));
        const std::string device = attribute(node, "device");
        std::size_t position = 0;
        if (!entry.variable) {
            ++skipped;
            continue;
        }
        if (device == "SELECTED_DEVICE") {
            entry.key = CListEntry::kSelectedDevice;
        } else if (device == "ALL_DEVICE") {
            entry.key = CListEntry::kAllDevices;
            // An all-devices entry sets the all-devices mode unless a particular-device entry came
            // first, and it overrides a mode taken from the type attribute.
            if (list.mode != kModeSiteDevices)
                list.mode = kModeAllDevices;
        } else if (parsePosition(device, devices.size(), position)) {
            entry.key = CListEntry::kParticularDevice;
            entry.device = devices[position];
            // A particular-device entry sets the site-devices mode whatever the mode was; later
            // all-devices entries keep it.
            list.mode = kModeSiteDevices;
        } else {
            // An unknown key, or a position outside the device list, skips the entry and counts
            // it.
            ++skipped;
            continue;
        }
        list.entries.push_back(entry);
    }
}

} // namespace

const char* ListTypeAttribute(int mode)
{
    // Only the upgrade and writable modes are written as a type; the device-based modes come back
    // from the entries when the file is read.
    switch (mode) {
    case kModeUpgrade:
        return "upgrade";
    case kModeWritable:
        return "varunits";
    default:
        return "";
    }
}

sListFileRead ParseValueListFile(std::string_view bytes, int kind, const MacroLookup& lookup,
                                 const std::vector<CDevice*>& devices)
{
    sListFileRead result;
    // xmlReadMemory takes an int length, so larger input is refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error = "file too large";
        return result;
    }
    XmlDocPtr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions));
    if (!doc) {
        const xmlError* error = xmlGetLastError();
        result.error = error && error->message ? std::string(error->message) : std::string("not XML");
        while (!result.error.empty() && (result.error.back() == '\n' || result.error.back() == ' '))
            result.error.pop_back();
        if (error)
            result.error = "line " + std::to_string(error->line) + ": " + result.error;
        return result;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // Only the root's direct vlist children are read; other elements are ignored.
    if (!root || !isNamed(root, "usrlist")) {
        result.error = "root element is not \"usrlist\"";
        return result;
    }
    for (xmlNode* node = root->children; node; node = node->next) {
        if (!isNamed(node, "vlist"))
            continue;
        sValueList list;
        list.kind = kind;
        list.title = attribute(node, "title");
        list.title_de = attribute(node, "title_de");
        list.title_ru = attribute(node, "title_ru");
        const std::string type = attribute(node, "type");
        // The type is set before the entries are read, so entries with device keys can still
        // change the mode.
        if (type == "varunits")
            list.mode = kModeWritable;
        else if (type == "upgrade")
            list.mode = kModeUpgrade;
        readEntries(node, list, lookup, devices, result.skippedEntries);
        // A vlist with no usable entry is still kept, with an empty entry list.
        result.lists.push_back(std::move(list));
    }
    return result;
}

std::string WriteValueListFile(const std::vector<ListPtr>& lists, int kind, const std::vector<CDevice*>& devices)
{
    XmlDocPtr doc(xmlNewDoc(xc("1.0")));
    xmlNode* root = xmlNewNode(nullptr, xc("usrlist"));
    xmlDocSetRootElement(doc.get(), root);
    for (const ListPtr& list : lists) {
        // Only lists of the requested kind are written; null pointers are passed over.
        if (!list || list->kind != kind)
            continue;
        xmlNode* vlist = xmlNewChild(root, nullptr, xc("vlist"), nullptr);
        xmlNewProp(vlist, xc("title"), xc(list->title.c_str()));
        xmlNewProp(vlist, xc("title_de"), xc(list->title_de.c_str()));
        xmlNewProp(vlist, xc("title_ru"), xc(list->title_ru.c_str()));
        // Without it an upgrade list would come back as a list of the selected device.
        if (const char* type = ListTypeAttribute(list->mode); *type)
            xmlNewProp(vlist, xc("type"), xc(type));
        for (const CListEntry& entry : list->entries) {
            if (!entry.variable)
                continue;
            std::string key;
            if (entry.key == CListEntry::kSelectedDevice) {
                key = "SELECTED_DEVICE";
            } else if (entry.key == CListEntry::kAllDevices) {
                key = "ALL_DEVICE";
            } else {
                // The device is written as its position in devices. A device that is no longer
                // there drops the entry, so the file never holds a position that would not read
                // back.
                const auto it = std::find(devices.begin(), devices.end(), entry.device);
                if (it == devices.end())
                    continue;
                key = std::to_string(it - devices.begin());
            }
            xmlNode* node = xmlNewChild(vlist, nullptr, xc("entry"), nullptr);
            xmlNewProp(node, xc("macro"), xc(entry.variable->macro.c_str()));
            xmlNewProp(node, xc("device"), xc(key.c_str()));
        }
    }
    xmlChar* memory = nullptr;
    int size = 0;
    // Indented and in UTF-8. A failed dump leaves memory null and gives an empty text.
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
    std::string text = memory ? std::string(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size)) : std::string();
    xmlFree(memory);
    return text;
}

std::vector<sValueList> ImportUsrlistIni(std::string_view bytes, const MacroLookup& lookup,
                                         const std::vector<std::string>& existingTitles)
{
    // CP1252 leaves five bytes undefined; Latin-1 maps every byte, so a stray one still reads.
    std::string text;
    // If neither decoding succeeds, text stays empty and no list is imported.
    if (auto utf8 = codePageToUtf8(bytes, "CP1252"))
        text = std::move(*utf8);
    else if (auto latin = codePageToUtf8(bytes, "ISO-8859-1"))
        text = std::move(*latin);
    std::vector<sValueList> lists;
    std::vector<std::string> titles = existingTitles;
    bool open = false;
    sValueList current;
    // A list is kept only if it has a title, has at least one entry, and its title is taken
    // neither by an existing list nor by one imported earlier from this file. A list with a
    // repeated title is dropped whole.
    auto finish = [&] {
        if (open && !current.title.empty() && !current.entries.empty()
            && std::find(titles.begin(), titles.end(), current.title) == titles.end()) {
            titles.push_back(current.title);
            lists.push_back(std::move(current));
        }
        current = {};
        open = false;
    };
    std::size_t pos = 0;
    // Using <= lets a last line without a newline be read. After a final newline it reads one
    // empty line, which only ends the list.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Trimming trailing whitespace also removes a carriage return, so CRLF files read like LF
        // files, and a whitespace-only line becomes empty.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        // An indented line is an entry of the open list; any other non-empty line starts a new
        // list titled with its text.
        const bool blank = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (!blank) {
            finish();
            if (line.empty())
                continue; // an empty line only ends the list before it
            // A leading byte of value 1 is not part of the title.
            if (line[0] == '\x01')
                line.erase(0, 1);
            current.kind = kListUser;
            current.mode = kModeSelectedDevice;
            current.title = line;
            open = true;
            continue;
        }
        // Indented lines before the first title are ignored.
        if (!open)
            continue;
        const std::size_t start = line.find_first_not_of(" \t");
        // start is valid because trimming left a non-blank character after the indentation. A
        // macro the lookup does not know is dropped silently. Example: "Pumps" followed by "
        // P_SPEED" gives a list titled Pumps with one selected-device entry.
        if (const CDeviceValue* variable = lookup(std::string_view(line).substr(start)))
            current.entries.push_back({CListEntry::kSelectedDevice, nullptr, variable});
    }
    finish();
    return lists;
}

} // namespace qrn
