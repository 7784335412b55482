/*
 * Reads and writes site files with libxml2. ParseSiteFile parses the bytes, checks the root,
 * copies its attributes, and then walks its children: device elements go through readEntry,
 * "usrlist" and "usrplot" elements are kept as serialized text, and "aga10presets" goes through
 * readPresets. WriteSiteFile builds a new document in a fixed order and, through appendKept,
 * reparses the kept texts to copy them back in. The ParseSite and FormatSite helpers are the text
 * forms of numbers and booleans that both directions share, and they do not depend on the process
 * locale.
 */
#include "core/sites/SiteFile.h"

#include "core/app/AppFolders.h"
#include "core/base/Texts.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace qrn {

namespace {

// LoadText text id; its three placeholders are filled with the device name, the element name and
// the refused text, in that order (see readEntry).
constexpr int kTextBadField = 2912; // "%s: Feld <%s> ungültig: \"%s\", Vorgabe wird benutzt"

// Frees the document when the pointer goes out of scope, so every return path of ParseSiteFile,
// appendKept and WriteSiteFile releases its tree.
struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

struct XmlBufferDeleter {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

// xmlChar is unsigned char; these casts only reinterpret the pointer between the two character
// types.
const char* xmlText(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
const xmlChar* xmlCast(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool isNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, xmlCast(name));
}

// xmlNodeGetContent returns a newly allocated string holding the text of the node and its
// descendants; it is copied and then freed, and a null result gives "".
std::string contentOf(xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    std::string result = text ? xmlText(text) : "";
    xmlFree(text);
    return result;
}

// A missing attribute gives "", so a root without "client" loads with an empty client.
std::string attributeOf(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, xmlCast(name));
    std::string result = value ? xmlText(value) : "";
    xmlFree(value);
    return result;
}

// Dumps the element without indentation (level 0, format 0); if the buffer cannot be made or the
// dump fails, the result is "".
std::string serialize(xmlDoc* doc, xmlNode* node)
{
    std::unique_ptr<xmlBuffer, XmlBufferDeleter> buffer(xmlBufferCreate());
    if (!buffer || xmlNodeDump(buffer.get(), doc, node, 0, 0) < 0)
        return {};
    return std::string(xmlText(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
}

// Site files are read without network access and without expanding external entities; blank
// text between elements is dropped so that the kept elements indent cleanly when written again.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// xmlReadMemory takes an int size, so larger inputs are refused before the call rather than
// truncated; "site.xml" is only the name the parser gives the document.
XmlDocPtr parse(std::string_view bytes)
{
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    return XmlDocPtr(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "site.xml", nullptr, kParseOptions));
}

// The diagnosis values in the order of the file (the alarm value of the performance pair first).
struct sDiagnosisField {
    const char* key;
    // A pointer to member lets this one table drive both reading and writing of every limit.
    double sDiagnosisLimits::*member;
};
// The order here is the order in which writeEntry writes; reading matches by key, so on input the
// order does not matter.
constexpr sDiagnosisField kDiagnosisFields[] = {
    {"performance_min_alarm", &sDiagnosisLimits::performance_min_alarm},
    {"performance_min_warning", &sDiagnosisLimits::performance_min_warning},
    {"abw_sos_warning", &sDiagnosisLimits::abw_sos_warning},
    {"abw_sos_alarm", &sDiagnosisLimits::abw_sos_alarm},
    {"abw_agc_warning_db", &sDiagnosisLimits::abw_agc_warning_db},
    {"abw_agc_alarm_db", &sDiagnosisLimits::abw_agc_alarm_db},
    {"snr_min_warning", &sDiagnosisLimits::snr_min_warning},
    {"snr_min_alarm", &sDiagnosisLimits::snr_min_alarm},
    {"swirl_max_warning", &sDiagnosisLimits::swirl_max_warning},
    {"swirl_max_alarm", &sDiagnosisLimits::swirl_max_alarm},
    {"turbulence_max_warning", &sDiagnosisLimits::turbulence_max_warning},
    {"turbulence_max_alarm", &sDiagnosisLimits::turbulence_max_alarm},
    {"abw_profile_factor_max_warning", &sDiagnosisLimits::abw_profile_factor_max_warning},
    {"abw_profile_factor_max_alarm", &sDiagnosisLimits::abw_profile_factor_max_alarm},
    {"profile_factor_target", &sDiagnosisLimits::profile_factor_target},
    {"abw_symmetry_max_warning", &sDiagnosisLimits::abw_symmetry_max_warning},
    {"abw_symmetry_max_alarm", &sDiagnosisLimits::abw_symmetry_max_alarm},
    {"symmetry_target", &sDiagnosisLimits::symmetry_target},
};

// Only the six ASCII white space characters are accepted, so the result does not depend on the C
// locale.
std::string_view skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'
                               || text[i] == '\v' || text[i] == '\f'))
        ++i;
    return text.substr(i);
}

// Leading white space, an optional sign and at least one digit; what follows is ignored, as the
// scanf conversions of the format do. Values outside the target type are refused.
bool parseLong(std::string_view text, long long& value)
{
    // std::from_chars takes neither leading white space nor a '+', so both are removed first.
    text = skipSpace(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    // from_chars reports a number too large for long long as an error, so such text returns false
    // instead of wrapping.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data();
}

// Reads one device element. A value that cannot be read keeps the record's default and is named
// in `warnings`, so a damaged file still loads but its user hears what was lost.
void readEntry(xmlNode* deviceNode, sSiteDeviceEntry& entry, std::vector<std::string>& warnings)
{
    sDeviceRecord& r = entry.record;
    std::string key;
    std::string text;
    // take reads key and text by reference, so each warning names the element being handled; it is
    // called only after both are set for that element.
    auto take = [&](bool readable) {
        if (!readable)
            warnings.push_back(FillText(LoadText(kTextBadField), {entry.name.empty() ? "?" : entry.name, key, text}));
    };
    // Only element children count. A key that appears twice is taken twice, so the later value
    // wins, and an unknown key is ignored without a warning.
    for (xmlNode* node = deviceNode->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        key = xmlText(node->name);
        text = contentOf(node);
        int number = 0;
        if (key == "name") {
            entry.name = text;
        } else if (key == "messwerknr") {
            // ParseSiteUnsigned leaves its target unchanged on failure, so an unreadable number
            // keeps 0.
            take(ParseSiteUnsigned(text, entry.messwerknr));
        } else if (key == "state_messwerknr") {
            // A value outside 0..2 is stored as 0 and reported.
            const bool known = ParseSiteInt(text, number) && number >= 0 && number <= 2;
            entry.state_messwerknr = known ? number : 0;
            take(known);
        } else if (key == "ChromPath") {
            r.ChromPath = text;
        } else if (key == "mbisip") {
            // Any nonzero integer means TCP.
            if (ParseSiteInt(text, number))
                r.mbisip = number != 0;
            else
                take(false);
        } else if (key == "mbadr") {
            // Only the low eight bits are kept, without a warning; "257" becomes 1.
            if (ParseSiteInt(text, number))
                r.mbadr = static_cast<std::uint8_t>(number & 0xFF);
            else
                take(false);
        } else if (key == "ipadresse") {
            r.ipadresse = text;
        } else if (key == "ipport") {
            // ParseSiteInt also writes only on success, so a refused port keeps the record's
            // default.
            take(ParseSiteInt(text, r.ipport));
        } else if (key == "vnc_password") {
            r.vnc_password = text;
        } else if (key == "vnc_ipport") {
            take(ParseSiteInt(text, r.vnc_ipport));
        } else if (key == "http_password") {
            r.http_password = text;
        } else if (key == "httpport") {
            int port = 0;
            // Only 1..65535 is accepted; anything else keeps the default and is reported.
            if (ParseSiteInt(text, port) && port > 0 && port < 65536)
                r.httpport = port;
            else
                take(false);
        } else if (key == "comport") {
            r.comport = text;
        } else if (key == "baud") {
            take(ParseSiteInt(text, r.baud));
        } else if (key == "bps") {
            r.bps = text;
        } else if (key == "mbtimeout") {
            take(ParseSiteInt(text, r.mbtimeout));
        } else if (key == "ignore_messwerknr") {
            take(ParseSiteBool(text, r.ignore_messwerknr));
        } else {
            // Every other key is looked up among the diagnosis limits; a key that matches none is
            // dropped without a warning.
            for (const auto& field : kDiagnosisFields)
                if (key == field.key)
                    take(ParseSiteDouble(text, r.diagnosis.*field.member));
        }
    }
}

// The value is added as text content, so characters such as '<' or '&' are escaped when the
// document is written rather than read as markup.
void addText(xmlNode* parent, const char* key, const std::string& text)
{
    xmlNode* child = xmlNewChild(parent, nullptr, xmlCast(key), nullptr);
    xmlNodeAddContent(child, xmlCast(text.c_str()));
}

void writeEntry(xmlNode* devices, const sSiteDeviceEntry& entry)
{
    const sDeviceRecord& r = entry.record;
    xmlNode* node = xmlNewChild(devices, nullptr, xmlCast("device"), nullptr);
    addText(node, "name", entry.name);
    addText(node, "messwerknr", std::to_string(entry.messwerknr));
    addText(node, "state_messwerknr", std::to_string(entry.state_messwerknr));
    // ChromPath is always written empty, whatever was read into the record.
    addText(node, "ChromPath", "");
    addText(node, "mbisip", r.mbisip ? "1" : "0");
    addText(node, "mbadr", std::to_string(r.mbadr));
    addText(node, "ipadresse", r.ipadresse);
    addText(node, "ipport", std::to_string(r.ipport));
    addText(node, "vnc_password", r.vnc_password);
    addText(node, "vnc_ipport", std::to_string(r.vnc_ipport));
    addText(node, "http_password", r.http_password);
    // Devices serve on port 80; only a device that does not (a simulated one on loopback)
    // carries its port, so files stay as other installations write them.
    if (r.httpport != 80)
        addText(node, "httpport", std::to_string(r.httpport));
    addText(node, "comport", r.comport);
    addText(node, "baud", std::to_string(r.baud));
    addText(node, "bps", r.bps);
    addText(node, "mbtimeout", std::to_string(r.mbtimeout));
    addText(node, "ignore_messwerknr", r.ignore_messwerknr ? "true" : "false");
    for (const auto& field : kDiagnosisFields)
        addText(node, field.key, FormatSiteDouble(r.diagnosis.*field.member));
}

// An empty list still writes one empty element of that name. Each kept text is parsed again and
// its root is deep-copied into doc (the 1 asks for a recursive copy); a text that does not parse
// is dropped.
void appendKept(xmlDoc* doc, xmlNode* root, const char* name, const std::vector<std::string>& elements)
{
    if (elements.empty())
        xmlNewChild(root, nullptr, xmlCast(name), nullptr);
    for (const std::string& text : elements) {
        XmlDocPtr fragment = parse(text);
        if (!fragment || !xmlDocGetRootElement(fragment.get()))
            continue;
        xmlNode* copy = xmlDocCopyNode(xmlDocGetRootElement(fragment.get()), doc, 1);
        if (copy)
            xmlAddChild(root, copy);
    }
}

// A preset takes its name from the attribute and its fractions from child elements matched by
// component name. Unknown children are ignored, and a fraction that cannot be read stays 0, since
// the parse result is not checked and no warning is made.
void readPresets(xmlNode* element, std::vector<sGasPreset>& presets)
{
    for (xmlNode* node = element->children; node; node = node->next) {
        if (!isNamed(node, "preset"))
            continue;
        sGasPreset preset;
        preset.name = attributeOf(node, "name");
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            for (std::size_t i = 0; i < sGasPreset::kComponentCount; ++i)
                if (xmlStrEqual(child->name, xmlCast(sGasPreset::kComponents[i])))
                    ParseSiteDouble(contentOf(child), preset.fractions[i]);
        }
        presets.push_back(std::move(preset));
    }
}

// The "aga10presets" element is written even when there are no presets.
void writePresets(xmlNode* root, const std::vector<sGasPreset>& presets)
{
    xmlNode* element = xmlNewChild(root, nullptr, xmlCast("aga10presets"), nullptr);
    for (const sGasPreset& preset : presets) {
        xmlNode* node = xmlNewChild(element, nullptr, xmlCast("preset"), nullptr);
        xmlNewProp(node, xmlCast("name"), xmlCast(preset.name.c_str()));
        for (std::size_t i = 0; i < sGasPreset::kComponentCount; ++i)
            addText(node, sGasPreset::kComponents[i], FormatSiteDouble(preset.fractions[i]));
    }
}

} // namespace

const char* const sGasPreset::kComponents[sGasPreset::kComponentCount] = {
    "ch4", "c2h6", "c3h8", "ic4h10", "nc4h10", "ic5h12", "nc5h12", "neop", "c6h14", "c7h16", "c8h18",
    "c9h20", "c10h22", "co2", "n2", "co", "h2s", "he", "ar", "o2", "hydrogen", "h2o"};

bool HasInvalidFileNameCharacter(std::string_view name)
{
    // These are the nine characters that HasInvalidFileNameCharacter tests for.
    return name.find_first_of("\\/:*?\"<>|") != std::string_view::npos;
}

std::string SiteFilePath(const std::string& folder, const std::string& name)
{
    return GetSiteFilePath(folder, name);
}

std::string FormatSiteDouble(double value)
{
    char buffer[512];
    // "%lf" prints like "%f": six decimals, so 0.5 becomes "0.500000". A comma that a locale may
    // produce is turned into a point below.
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

bool ParseSiteDouble(std::string_view text, double& value)
{
    // Files written on systems whose decimal separator is a comma stay readable, so both are
    // taken; the conversion itself does not depend on the process locale.
    std::string copy(skipSpace(text));
    // "1,5" reads as 1.5 here, and so does "1.5".
    for (char& c : copy)
        if (c == ',')
            c = '.';
    std::string_view view = copy;
    if (!view.empty() && view[0] == '+')
        view.remove_prefix(1);
    double parsed = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), parsed);
    if (error != std::errc() || end == view.data())
        return false;
    value = parsed;
    return true;
}

// "3000000000" parses as a long long but is above INT32_MAX, so it is refused and value is left as
// it was.
bool ParseSiteInt(std::string_view text, int& value)
{
    long long parsed = 0;
    if (!parseLong(text, parsed) || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseSiteUnsigned(std::string_view text, std::uint32_t& value)
{
    const std::string_view rest = skipSpace(text);
    // A minus sign is refused before parsing, so even "-0" fails, although from_chars would accept
    // it.
    if (!rest.empty() && rest[0] == '-')
        return false;
    long long parsed = 0;
    if (!parseLong(rest, parsed) || parsed < 0 || parsed > UINT32_MAX)
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

bool ParseSiteBool(std::string_view text, bool& value)
{
    // The match is exact, with no trimming and no case folding: " true" or "True" is refused.
    if (text == "true")
        value = true;
    else if (text == "false")
        value = false;
    else
        return false;
    return true;
}

std::string ParseSiteFile(std::string_view bytes, sSiteFile& out, std::vector<std::string>* warnings)
{
    // Warnings are gathered locally, and both out and *warnings are replaced only after the whole
    // file has been read, so a refused file changes neither.
    std::vector<std::string> found;
    XmlDocPtr doc = parse(bytes);
    if (!doc)
        return "the file is not well-formed XML";
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !isNamed(root, "site"))
        return "the file is not a site file (root element is not \"site\")";

    sSiteFile site;
    site.client = attributeOf(root, "client");
    site.location = attributeOf(root, "location");
    site.country = attributeOf(root, "country");
    site.image_for_reports = attributeOf(root, "image_for_reports");
    // Device entries from several "devices" elements are joined in file order. Root children other
    // than the four handled here are not kept, so a save does not write them.
    for (xmlNode* node = root->children; node; node = node->next) {
        if (isNamed(node, "devices")) {
            for (xmlNode* device = node->children; device; device = device->next) {
                if (!isNamed(device, "device"))
                    continue;
                sSiteDeviceEntry entry;
                readEntry(device, entry, found);
                site.devices.push_back(std::move(entry));
            }
        } else if (isNamed(node, "usrlist")) {
            // Each element is stored whole, with its attributes and children, so WriteSiteFile can
            // write it back unchanged.
            site.usrlist.push_back(serialize(doc.get(), node));
        } else if (isNamed(node, "usrplot")) {
            site.usrplot.push_back(serialize(doc.get(), node));
        } else if (isNamed(node, "aga10presets")) {
            readPresets(node, site.aga10presets);
        }
    }
    out = std::move(site);
    if (warnings)
        *warnings = std::move(found);
    return {};
}

std::string WriteSiteFile(const sSiteFile& site)
{
    XmlDocPtr doc(xmlNewDoc(xmlCast("1.0")));
    xmlNode* root = xmlNewNode(nullptr, xmlCast("site"));
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, xmlCast("client"), xmlCast(site.client.c_str()));
    xmlNewProp(root, xmlCast("location"), xmlCast(site.location.c_str()));
    xmlNewProp(root, xmlCast("country"), xmlCast(site.country.c_str()));
    xmlNewProp(root, xmlCast("image_for_reports"), xmlCast(site.image_for_reports.c_str()));

    // Elements are written in this order: devices, usrlist, usrplot, presets.
    xmlNode* devices = xmlNewChild(root, nullptr, xmlCast("devices"), nullptr);
    for (const auto& entry : site.devices)
        writeEntry(devices, entry);
    appendKept(doc.get(), root, "usrlist", site.usrlist);
    appendKept(doc.get(), root, "usrplot", site.usrplot);
    writePresets(root, site.aga10presets);

    xmlChar* memory = nullptr;
    int size = 0;
    // The last argument asks for indented output, and the encoding adds an XML declaration naming
    // UTF-8.
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
    // If the dump produced no memory, the result is an empty string.
    std::string text = memory ? std::string(xmlText(memory), static_cast<std::size_t>(size)) : std::string();
    xmlFree(memory);
    return text;
}

} // namespace qrn
