/*
 * Reads a workflow XML document into an sWorkflow. The root element "zqf" supplies the title, the
 * size numbers and the network flag, and each direct "screen" child becomes an sScreen through
 * readScreen. The small helpers wrap libxml2 calls: each returned xmlChar string is copied into a
 * std::string and freed, and the unique_ptr deleters free the parser context and the document on
 * every return path. ParseWorkflow sets the folder and reads the root's numbers before any screen,
 * because readScreen resolves help pages against that folder and takes the root's gridheight as
 * each screen's default. LoadWorkflow only reads the file's bytes and hands them on.
 */
#include "core/workflows/WorkflowDefinition.h"

#include "core/base/StringFormat.h"
#include "core/base/TextParsing.h"
#include "core/base/Texts.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace qrn {

namespace {

// Deleters for std::unique_ptr, so the document and parser context are freed on every early return
// of ParseWorkflow.
struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlContextDeleter {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// Nothing is fetched while parsing: no network, no external DTD, entities stay references.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// False for a null node and for any node that is not an element, such as text or comments; the
// name comparison is exact and case-sensitive.
bool named(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A missing attribute and an empty one both give an empty string, so callers cannot tell them
// apart; number checks presence separately for that reason.
std::string attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// "true" in any letter case; anything else (also "1") is false.
bool flag(const xmlNode* node, const char* name)
{
    std::string value = attribute(node, name);
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "true";
}

// One decimal integer and nothing after it (leading white space allowed, as a "%d" scan skips
// it); otherwise the default stays.
int number(const xmlNode* node, const char* name, int fallback)
{
    // An absent attribute returns the fallback at once without parsing anything.
    if (!xmlHasProp(node, BAD_CAST name))
        return fallback;
    const std::string value = attribute(node, name);
    std::string_view rest(value);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    // The INT_MIN and INT_MAX bounds keep the cast to int within range. Example: "  12" gives 12,
    // while "12px" keeps the fallback.
    const std::optional<long long> n = ParseWholeInteger(rest, INT_MIN, INT_MAX);
    return n ? static_cast<int>(*n) : fallback;
}

// Looks only at direct children, not deeper; gives nullptr when there is no such child element.
const xmlNode* firstChild(const xmlNode* parent, const char* name)
{
    for (const xmlNode* child = parent->children; child; child = child->next)
        if (named(child, name))
            return child;
    return nullptr;
}

// xmlNodeGetContent joins the text of all descendants, so a caption with markup inside yields only
// its text.
std::string content(const xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    if (!text)
        return {};
    std::string s(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return s;
}

// The node with everything inside it, as indented XML in UTF-8. The page goes to an HTML parser,
// which reads "<span/>" as an open element that swallows the rest of the page: empty elements
// are written the XHTML way ("<span></span>", but "<br />").
std::string serialize(xmlNode* node)
{
    // The buffer is read only after xmlSaveClose, which flushes the save context into it; the
    // unique_ptr frees the buffer afterwards.
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    if (!buffer)
        return {};
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL | XML_SAVE_XHTML);
    if (!save)
        return {};
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    // The length is taken from the buffer rather than from a terminating zero.
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

// An absent button element yields an empty caption and an empty gotoId.
sWorkflowButton button(const xmlNode* screen, const char* name)
{
    sWorkflowButton b;
    if (const xmlNode* e = firstChild(screen, name)) {
        b.gotoId = attribute(e, "goto");
        b.caption = content(e);
    }
    return b;
}

sScreen readScreen(const xmlNode* e, const sWorkflow& workflow, const WorkflowMacroLookup& lookup)
{
    sScreen s;
    s.id = attribute(e, "id");
    s.title = attribute(e, "title");
    s.nextScreen = attribute(e, "nextscreen");
    s.hideBack = flag(e, "hideback");
    s.hideNext = flag(e, "hidenext");
    s.final = flag(e, "final");
    // The workflow's gridHeight has already been read from the root by ParseWorkflow, so it serves
    // as this screen's default.
    s.gridHeight = number(e, "gridheight", workflow.gridHeight);
    if (const xmlNode* list = firstChild(e, "valuelist")) {
        for (const xmlNode* child = list->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            const std::string macro = attribute(child, "macro");
            // Entries without a macro attribute are skipped, and so is the whole list when no
            // lookup is given; a lookup returning nullptr drops that entry too, so only known
            // variables remain, in file order.
            if (macro.empty() || !lookup)
                continue;
            if (const CDeviceValue* v = lookup(macro))
                s.variables.push_back(v);
        }
    }
    if (const xmlNode* help = firstChild(e, "help")) {
        const std::string src = attribute(help, "src");
        const std::string folderUrl = FileUrlOfPath(workflow.folder) + "/";
        // Any src containing "://" is taken unchanged as an absolute address.
        if (!src.empty() && src.find("://") != std::string::npos)
            s.pageAddress = src;
        else if (!src.empty())
            s.pageAddress = folderUrl + PercentEncodePath(src);
        else if (help->children)
            s.inlinePage = formatPrintf("<head>\r\n<base href=\"%s\"/>\r\n</head>\r\n", folderUrl.c_str())
                           + serialize(help->children);
    }
    s.button1 = button(e, "button1");
    s.button2 = button(e, "button2");
    return s;
}

} // namespace

int sWorkflow::screenIndex(std::string_view id) const
{
    // A linear search; the first screen with a matching id wins.
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].id == id)
            return static_cast<int>(i);
    return -1;
}

std::string PercentEncodePath(std::string_view path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url;
    for (unsigned char c : path) {
        // Letters, digits, "-", ".", "_", "~" and "/" pass through unchanged. Every other byte
        // becomes "%" followed by two upper-case hex digits; for example, a blank becomes "%20",
        // and each byte of a multi-byte UTF-8 character is encoded separately.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string FileUrlOfPath(const std::string& path)
{
    return std::string(path.empty() || path.front() != '/' ? "file:///" : "file://") + PercentEncodePath(path);
}

sWorkflowLoad ParseWorkflow(std::string_view bytes, const std::string& path, const WorkflowMacroLookup& lookup,
                            sWorkflow& workflow)
{
    // Only screens and folder are reset here. Width, height and gridHeight keep the caller's
    // defaults unless the root sets them, and folder stays changed even when parsing then fails.
    workflow.screens.clear();
    workflow.folder = std::filesystem::path(path).parent_path().string();
    std::unique_ptr<xmlParserCtxt, XmlContextDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        return {false, FillText(LoadText(807), {path})};
    std::unique_ptr<xmlDoc, XmlDocDeleter> doc;
    // xmlCtxtReadMemory takes an int size, so a larger input leaves doc null and is reported like
    // a parse error.
    if (bytes.size() <= static_cast<std::size_t>(INT_MAX))
        doc.reset(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                    kParseOptions));
    if (!doc) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        std::string message = FillText(LoadText(807), {path});
        // The line is 0 when the context holds no error; libxml's own message follows, trimmed of
        // white space.
        message += formatPrintf("\n%s: %d\n", LoadText(548).c_str(), error ? error->line : 0);
        if (error && error->message)
            message += TrimWhiteSpace(error->message);
        return {false, message};
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!named(root, "zqf"))
        return {false, {}};
    workflow.title = attribute(root, "title");
    workflow.width = number(root, "width", workflow.width);
    workflow.height = number(root, "height", workflow.height);
    workflow.gridHeight = number(root, "gridheight", workflow.gridHeight);
    workflow.network = flag(root, "network");
    // Only direct "screen" children count, in document order; other children are ignored.
    for (const xmlNode* child = root->children; child; child = child->next)
        if (named(child, "screen"))
            workflow.screens.push_back(readScreen(child, workflow, lookup));
    // The last screen always ends the workflow, so "Weiter" there never leads nowhere.
    if (!workflow.screens.empty())
        workflow.screens.back().final = true;
    return {true, {}};
}

sWorkflowLoad LoadWorkflow(const std::string& path, const WorkflowMacroLookup& lookup, sWorkflow& workflow)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gets the same warning as a failed parser context, without a
    // line number.
    if (!in)
        return {false, FillText(LoadText(807), {path})};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseWorkflow(bytes, path, lookup, workflow);
}

} // namespace qrn
