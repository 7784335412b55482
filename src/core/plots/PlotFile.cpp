/*
 * Reads and writes the XML plot documents with libxml2, reads the older text plot list, and
 * formats the numbers and colours both kinds use. Reading walks each plist element and each entry
 * inside it, checking an entry against the macro lookup and the device count; a rejected entry
 * adds one message to the result's errors, and a plot left with no entries is dropped. Writing
 * builds a new document from the plot lists and serialises it either whole or as the bare root
 * element. The legacy reader goes line by line: a non-indented line opens a plot and indented
 * lines add entries to it.
 */
#include "core/plots/PlotFile.h"

#include "core/base/TextParsing.h"
#include "core/base/Texts.h"
#include "core/matrix/CDeviceValue.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <set>

namespace qrn {

namespace {

constexpr int kTextMacroNotFound = 3400;   // "%s Zeile %d:Macro %s nicht gefunden"
constexpr int kTextNotPlottable = 3401;    // "%s Zeile %d:Macro %s nicht gut für Plot"
constexpr int kTextBadDevice = 3402;       // "%s Zeile %d:ungültiger DEVICE %s"
constexpr int kTextBadWmin = 3403;         // "%s Zeile %d:wmin %s ungültig %s"
constexpr int kTextBadWmax = 3404;         // "%s Zeile %d:wmax %s ungültig %s"
constexpr int kTextBadLineType = 3405;     // "%s Zeile %d:linetype %s ungültig gültig: %d-%d"
constexpr int kTextNotAPlotFile = 3406;    // "%s: keine Plot-Datei (%s)"
constexpr int kTextLegacyMacroMissing = 27; // "Makro %s nicht gefunden"

constexpr const char* kSelectedDevice = "SELECTED_DEVICE";
constexpr const char* kAllDevices = "ALL_DEVICE";

// Frees the parsed or built document when its owning pointer goes out of scope, on every return
// path.
struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

const char* xmlText(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
const xmlChar* xmlCast(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool isNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, xmlCast(name));
}

// The attribute's text, and whether it is there at all.
std::string attributeOf(xmlNode* node, const char* name, bool* present = nullptr)
{
    // A missing attribute reads as the empty string; `present` tells it apart from an attribute
    // that is present but empty.
    xmlChar* value = xmlGetProp(node, xmlCast(name));
    if (present)
        *present = value != nullptr;
    std::string result = value ? xmlText(value) : "";
    xmlFree(value);
    return result;
}

std::string message(int id, const std::vector<std::string>& args) { return FillText(LoadText(id), args) + "\n"; }

// Plot files are read without network access and without expanding external entities.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// One "entry" element; false (with the reason appended to `errors`) when it is skipped.
bool readEntry(xmlNode* node, const std::string& fileName, const PlotMacroLookup& lookup, int deviceCount,
               CPlotEntry& entry, std::string& errors)
{
    // The element's source line goes into every message for this entry; checks run as macro,
    // plottable, device, wmin, wmax, linetype, and only the first failure is reported.
    const std::string line = std::to_string(xmlGetLineNo(node));
    entry.macro = attributeOf(node, "macro");
    // With no lookup set, every entry fails as an unknown macro.
    entry.value = lookup ? lookup(entry.macro) : nullptr;
    if (!entry.value) {
        errors += message(kTextMacroNotFound, {fileName, line, entry.macro});
        return false;
    }
    if (!IsPlottable(*entry.value)) {
        errors += message(kTextNotPlottable, {fileName, line, entry.macro});
        return false;
    }
    const std::string device = attributeOf(node, "device");
    if (device == kSelectedDevice) {
        entry.device = CPlotEntry::kSelectedDevice;
    } else if (device == kAllDevices) {
        entry.device = CPlotEntry::kAllDevices;
    } else if (auto index = ParseWholeInteger(device, 0, deviceCount - 1L); index && deviceCount > 0) {
        entry.device = static_cast<int>(*index);
    } else {
        errors += message(kTextBadDevice, {fileName, line, device});
        return false;
    }
    // A missing or malformed colour reads as 0, black, and does not skip the entry.
    entry.color = ParsePlotColor(attributeOf(node, "color"));
    const std::string wmin = attributeOf(node, "wmin");
    const std::string wmax = attributeOf(node, "wmax");
    // wmin and wmax are trimmed before parsing, while the failure message quotes the untrimmed
    // text.
    const auto min = ParseWholeDecimal(TrimWhiteSpace(wmin));
    if (!min) {
        errors += message(kTextBadWmin, {fileName, line, wmin, entry.macro});
        return false;
    }
    const auto max = ParseWholeDecimal(TrimWhiteSpace(wmax));
    if (!max) {
        errors += message(kTextBadWmax, {fileName, line, wmax, entry.macro});
        return false;
    }
    entry.wmin = *min;
    entry.wmax = *max;
    bool hasLineType = false;
    const std::string lineType = attributeOf(node, "linetype", &hasLineType);
    // Without a linetype attribute the entry keeps its default line type; with one, the value must
    // be an integer in kMinLineType..kMaxLineType.
    if (hasLineType) {
        const auto type = ParseWholeInteger(TrimWhiteSpace(lineType), CPlotEntry::kMinLineType, CPlotEntry::kMaxLineType);
        if (!type) {
            errors += message(kTextBadLineType, {fileName, line, lineType, std::to_string(CPlotEntry::kMinLineType),
                                                 std::to_string(CPlotEntry::kMaxLineType)});
            return false;
        }
        entry.lineType = static_cast<int>(*type);
    }
    return true;
}

void addAttribute(xmlNode* node, const char* name, const std::string& value)
{
    xmlNewProp(node, xmlCast(name), xmlCast(value.c_str()));
}

XmlDocPtr buildDocument(const std::vector<const sPlotList*>& plots)
{
    XmlDocPtr doc(xmlNewDoc(xmlCast("1.0")));
    xmlNode* root = xmlNewNode(nullptr, xmlCast("usrplot"));
    xmlDocSetRootElement(doc.get(), root);
    for (const sPlotList* plot : plots) {
        xmlNode* plist = xmlNewChild(root, nullptr, xmlCast("plist"), nullptr);
        addAttribute(plist, "name", plot->name);
        addAttribute(plist, "name_de", plot->name_de);
        addAttribute(plist, "name_ru", plot->name_ru);
        // Written as "true" or "false"; on reading, only the exact text "true" sets autoscale.
        addAttribute(plist, "autoscale", plot->autoscale ? "true" : "false");
        for (const CPlotEntry& e : plot->entries) {
            xmlNode* entry = xmlNewChild(plist, nullptr, xmlCast("entry"), nullptr);
            addAttribute(entry, "macro", e.macro);
            // Any negative device other than the all-devices value is written as SELECTED_DEVICE,
            // so the file never holds a negative index.
            addAttribute(entry, "device", e.device == CPlotEntry::kAllDevices ? kAllDevices
                                          : e.device < 0                     ? kSelectedDevice
                                                                             : std::to_string(e.device));
            addAttribute(entry, "color", FormatPlotColor(e.color));
            addAttribute(entry, "wmin", FormatPlotNumber(e.wmin));
            addAttribute(entry, "wmax", FormatPlotNumber(e.wmax));
            // linetype is always written, so reading the file back keeps the type even when it was
            // the default.
            addAttribute(entry, "linetype", std::to_string(e.lineType));
        }
    }
    return doc;
}

// sscanf-like reading of one whitespace-separated word at `pos`.
std::string_view nextWord(std::string_view text, std::size_t& pos)
{
    // Leaves `pos` just after the word, so repeated calls walk along the line; at the end of the
    // text the word is empty.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t')
        ++pos;
    return text.substr(start, pos - start);
}

// A legacy entry line's chart line style as a line type.
int lineTypeOfStyle(unsigned style)
{
    // Style 0 and every style without a mapping give line type 1.
    switch (style) {
    case 0: return 1;
    case 5: return 2;
    case 6: return 3;
    case 9: return 4;
    case 10: return 5;
    case 11: return 6;
    default: return 1;
    }
}

// A hexadecimal number followed by ";" after a marker character; false when it is not there.
bool skipHexField(std::string_view& rest)
{
    std::size_t i = 0;
    while (i < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i])))
        ++i;
    // Needs at least one hex digit followed directly by ';': "1A;Flow" leaves "Flow", while "1A"
    // or ";" leave `rest` unchanged.
    if (i == 0 || i >= rest.size() || rest[i] != ';')
        return false;
    rest.remove_prefix(i + 1);
    return true;
}

} // namespace

std::string FormatPlotNumber(double value)
{
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same double,
    // whatever the locale: 0.1 gives "0.1".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string FormatPlotColor(std::uint32_t rgb)
{
    static const char* const kHex = "0123456789abcdef";
    std::string text = "#";
    // Six hex digits from bit 20 down, so only the low 24 bits count: 0x12AB0F gives "#12ab0f".
    for (int shift = 20; shift >= 0; shift -= 4)
        text += kHex[(rgb >> shift) & 0xF];
    return text;
}

std::uint32_t ParsePlotColor(std::string_view text)
{
    if (text.size() < 2 || text[0] != '#')
        return 0;
    std::uint32_t value = 0;
    // Digits are read up to the first non-hex character, so "#12zz" gives 0x12; a lone "#", no hex
    // digit after it, or a value beyond 32 bits gives 0.
    auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    return ec == std::errc() ? (value & 0xFFFFFF) : 0;
}

std::string ParsePlotFile(std::string_view bytes, const std::string& fileName, EPlotSource source,
                          const PlotMacroLookup& lookup, int deviceCount, sPlotReadResult& out)
{
    // Cleared first, so after any failure `out` holds no plots and no errors.
    out = {};
    // xmlReadMemory takes the length as an int, so a larger buffer is refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return FillText(LoadText(kTextNotAPlotFile), {fileName, "size"});
    XmlDocPtr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), fileName.c_str(), nullptr, kParseOptions));
    if (!doc) {
        const xmlError* error = xmlGetLastError();
        std::string why = error && error->message ? error->message : "XML";
        // Trailing newlines and spaces of the libxml2 message are removed so it fits the one-line
        // text.
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        return FillText(LoadText(kTextNotAPlotFile), {fileName, why});
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !isNamed(root, "usrplot"))
        return FillText(LoadText(kTextNotAPlotFile), {fileName, "usrplot"});
    // Only element children named plist are read; text, comments and other elements are passed
    // over, as are children of a plist that are not entries.
    for (xmlNode* plist = root->children; plist; plist = plist->next) {
        if (!isNamed(plist, "plist"))
            continue;
        sPlotList plot;
        plot.source = source;
        plot.name = attributeOf(plist, "name");
        plot.name_de = attributeOf(plist, "name_de");
        plot.name_ru = attributeOf(plist, "name_ru");
        plot.autoscale = attributeOf(plist, "autoscale") == "true";
        for (xmlNode* node = plist->children; node; node = node->next) {
            if (!isNamed(node, "entry"))
                continue;
            CPlotEntry entry;
            if (readEntry(node, fileName, lookup, deviceCount, entry, out.errors))
                plot.entries.push_back(std::move(entry));
        }
        // A plot whose entries all failed is dropped with no further message, since each entry
        // already added its own.
        if (plot.entries.empty())
            continue;
        plot.deviceMode = DeviceModeOf(plot.entries);
        out.plots.push_back(std::move(plot));
    }
    return {};
}

std::string WritePlotFile(const std::vector<const sPlotList*>& plots)
{
    XmlDocPtr doc = buildDocument(plots);
    xmlChar* memory = nullptr;
    int size = 0;
    // The final 1 asks for indentation; the output starts with the XML declaration naming UTF-8.
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
    // A failed dump leaves `memory` null, which gives an empty string.
    std::string text = memory ? std::string(xmlText(memory), static_cast<std::size_t>(size)) : std::string();
    xmlFree(memory);
    return text;
}

std::string WritePlotElement(const std::vector<const sPlotList*>& plots)
{
    XmlDocPtr doc = buildDocument(plots);
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    // Only the root element is dumped, without declaration or indentation; an empty string means
    // the buffer or the dump failed.
    if (!buffer || xmlNodeDump(buffer.get(), doc.get(), xmlDocGetRootElement(doc.get()), 0, 0) < 0)
        return {};
    return std::string(xmlText(xmlBufferContent(buffer.get())), static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

sPlotReadResult ParseLegacyPlotIni(std::string_view text, const std::string& fileName, const PlotMacroLookup& lookup,
                                   const std::vector<std::string>& existingNames)
{
    sPlotReadResult result;
    // Seeded with the names of plots already loaded, so a legacy plot with one of those names is
    // dropped.
    std::set<std::string> used(existingNames.begin(), existingNames.end());
    sPlotList current;
    bool inPlot = false;
    auto finish = [&] {
        // The name is inserted only for a plot with entries, so an empty plot does not block a
        // later plot of the same name.
        if (inPlot && !current.entries.empty() && used.insert(current.name).second)
            result.plots.push_back(std::move(current));
        current = {};
        inPlot = false;
    };
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eol = text.find('\n', pos);
        std::string line(text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos));
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNo;
        // Removing trailing white space also drops the CR of CR LF lines.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        // Every comma becomes a dot, in names and macros as well as numbers, so decimal commas
        // parse.
        for (char& c : line)
            if (c == ',')
                c = '.';
        if (line.empty())
            continue;
        // A line starting with anything but a space or tab begins a new plot and closes the
        // previous one.
        if (line[0] != ' ' && line[0] != '\t') {
            finish();
            inPlot = true;
            current.source = EPlotSource::User;
            current.deviceMode = EPlotDeviceMode::Selected;
            std::string_view rest(line);
            // Optional markers: 0x01 is skipped, 0x02 sets autoscale, and 0x03 and 0x04 each
            // introduce a hex field ending in ';' that is skipped; what is left is the plot's
            // name.
            if (!rest.empty() && rest[0] == '\x01')
                rest.remove_prefix(1);
            if (!rest.empty() && rest[0] == '\x02') {
                current.autoscale = true;
                rest.remove_prefix(1);
            }
            for (char marker : {'\x03', '\x04'}) {
                if (!rest.empty() && rest[0] == marker) {
                    std::string_view after = rest.substr(1);
                    // On a malformed field `rest` keeps the marker, which then becomes part of the
                    // name.
                    if (skipHexField(after))
                        rest = after;
                }
            }
            current.name = std::string(rest);
            continue;
        }
        if (!inPlot)
            continue;
        // " %s %lf %lf %u %u": macro, wmin, wmax, colour (0x00BBGGRR), chart line style. The
        // words are taken as whole words, so an overlong macro cannot run past any buffer.
        std::size_t at = 0;
        const std::string_view macro = nextWord(line, at);
        std::string_view words[4];
        for (auto& w : words)
            w = nextWord(line, at);
        double wmin = 0, wmax = 0;
        unsigned colorRef = 0, style = 0;
        // converted counts as sscanf's result would: the macro, then each number in order,
        // stopping at the first that fails.
        int converted = macro.empty() ? 0 : 1;
        auto readDouble = [](std::string_view w, double& v) {
            auto r = ParseWholeDecimal(w);
            if (r)
                v = *r;
            return r.has_value();
        };
        auto readUnsigned = [](std::string_view w, unsigned& v) {
            auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
            return !w.empty() && ec == std::errc() && end == w.data() + w.size();
        };
        if (converted == 1 && readDouble(words[0], wmin)) {
            ++converted;
            if (readDouble(words[1], wmax)) {
                ++converted;
                if (readUnsigned(words[2], colorRef)) {
                    ++converted;
                    if (readUnsigned(words[3], style))
                        ++converted;
                }
            }
        }
        // Macro, wmin, wmax and colour are required; lines with fewer are skipped without a
        // message, and the style is optional.
        if (converted < 4)
            continue;
        CPlotEntry entry;
        entry.macro = std::string(macro);
        entry.value = lookup ? lookup(entry.macro) : nullptr;
        if (!entry.value) {
            result.errors += FillText(LoadText(kTextLegacyMacroMissing), {entry.macro}) + "\n";
            continue;
        }
        if (!IsPlottable(*entry.value)) {
            result.errors += message(kTextNotPlottable, {fileName, std::to_string(lineNo), entry.macro});
            continue;
        }
        entry.device = CPlotEntry::kSelectedDevice;
        entry.wmin = wmin;
        entry.wmax = wmax;
        // Swaps the red and blue bytes: 0x00FF8000 gives 0x0080FF.
        entry.color = ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
        entry.lineType = converted >= 5 ? lineTypeOfStyle(style) : 1;
        current.entries.push_back(std::move(entry));
    }
    // Closes the last plot, which has no later plot line to close it.
    finish();
    return result;
}

} // namespace qrn
