#include "core/workflows/PageConventions.h"

#include "core/base/TextParsing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qrn {

namespace {

// Always returns at least one trimmed part; "a: b:" gives "a", "b" and "".
std::vector<std::string_view> splitAll(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(TrimWhiteSpace(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Rejects a lead byte that has too few bytes left after it.
        if (i + static_cast<std::size_t>(extra) >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is rejected as overlong.
        if (cp < minimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// -1 marks a character that is not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Only the text is lowered, so the prefix must be given in lower case.
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

// The address without its query and fragment.
std::string_view pathPart(std::string_view address)
{
    return address.substr(0, address.find_first_of("?#"));
}

} // namespace

sReadFromDevice ParseReadFromDevice(std::string_view value, const KnownMacro& known)
{
    sReadFromDevice r;
    const std::vector<std::string_view> parts = splitAll(value, ':');
    if (parts.size() != 2) {
        r.elementText = std::string(value) + "???";
        return r;
    }
    // Without a `known` callback, no macro is accepted.
    if (!known || !known(parts[0])) {
        r.elementText = std::string(parts[0]) + "???";
        return r;
    }
    const std::string_view letter = parts[1];
    if (letter.size() != 1 || std::string_view("KNWEknwe").find(letter[0]) == std::string_view::npos) {
        r.elementText = std::string(letter) + "???";
        return r;
    }
    r.bound = true;
    r.macro = std::string(parts[0]);
    r.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    r.continuous = std::isupper(static_cast<unsigned char>(letter[0])) != 0;
    r.elementText = "???";
    return r;
}

bool IsWriteAddress(std::string_view address)
{
    const std::string_view path = pathPart(address);
    for (std::string_view word : {std::string_view("WriteToDevice"), std::string_view("WriteToDEVICE")}) {
        if (path.size() < word.size() || path.substr(path.size() - word.size()) != word)
            continue;
        const std::size_t before = path.size() - word.size();
        if (before == 0 || path[before - 1] == '/' || path[before - 1] == ':')
            return true;
    }
    return false;
}

std::optional<std::string> PercentDecodeUtf8(std::string_view text, bool plusIsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '%' without two hex digits after it is kept as it is, so "%zz" stays "%zz".
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
            && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out += ' ';
        } else {
            out += c;
        }
    }
    // UTF-8 is checked after decoding, so "%C3%A9" passes and a lone "%FF" makes the whole text
    // fail.
    if (!validUtf8(out))
        return std::nullopt;
    return out;
}

std::vector<sFormField> DecodeFormData(std::string_view data)
{
    std::vector<sFormField> fields;
    if (data.empty())
        return fields;
    for (std::string_view piece : splitAll(data, '&')) {
        const std::vector<std::string_view> parts = splitAll(piece, '=');
        // Each piece needs exactly one '='. "flag" and "a=b=c" are dropped, and so is a piece
        // whose name or value fails to decode.
        if (parts.size() != 2)
            continue;
        const std::optional<std::string> name = PercentDecodeUtf8(parts[0], true);
        const std::optional<std::string> value = PercentDecodeUtf8(parts[1], true);
        if (name && value)
            fields.push_back({*name, *value});
    }
    return fields;
}

bool PathInsideFolder(const std::string& path, const std::string& folder)
{
    namespace fs = std::filesystem;
    if (folder.empty())
        return false;
    // The comparison is purely lexical: ".." segments are folded, but links are not followed. With
    // folder "/w/flows", "/w/flows/../x" becomes "/w/x" and is outside.
    const fs::path p = fs::path(path).lexically_normal();
    const fs::path f = fs::path(folder).lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi) {
        // A folder given with a trailing separator normalizes to a final empty element, which must
        // not count as a component.
        if (fi->empty()) // a trailing separator of the folder
            continue;
        if (pi == p.end() || *pi != *fi)
            return false;
        ++pi;
    }
    // The path needs at least one component beyond the folder, so the folder itself is not inside.
    return pi != p.end();
}

sNavigation ClassifyNavigation(std::string_view address, const std::string& workflowFolder, bool network)
{
    sNavigation n;
    // A write address is tested first, so it wins over every other kind.
    if (IsWriteAddress(address)) {
        n.kind = ENavigation::Write;
        const std::size_t query = address.find('?');
        if (query != std::string_view::npos) {
            const std::string_view data = address.substr(query + 1);
            // The fragment is cut off before the form data is decoded.
            n.fields = DecodeFormData(data.substr(0, data.find('#')));
        }
        return n;
    }
    if (startsWithNoCase(address, "goto:")) {
        n.kind = ENavigation::GotoScreen;
        // "goto:" is five characters long. '+' is kept as it is, and text that is not valid UTF-8
        // gives an empty screen id.
        n.screenId = PercentDecodeUtf8(address.substr(5), false).value_or(std::string());
        return n;
    }
    const bool web = startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
    // http and https open in the pane only with network; without it they are handed out
    // externally.
    if (web && network) {
        n.kind = ENavigation::InPane;
        return n;
    }
    if (web || startsWithNoCase(address, "mailto:")) {
        n.kind = ENavigation::OpenExternal;
        return n;
    }
    if (startsWithNoCase(address, "about:blank") || startsWithNoCase(address, "data:")) {
        n.kind = ENavigation::InPane;
        return n;
    }
    if (startsWithNoCase(address, "file://")) {
        std::string_view rest = pathPart(address.substr(7));
        // "file://host/path": only the local host (empty or "localhost") names a local file.
        const std::size_t slash = rest.find('/');
        const std::string_view host = slash == std::string_view::npos ? rest : rest.substr(0, slash);
        // A file URL without a path or naming another host returns n with its default kind.
        if (slash == std::string_view::npos || !(host.empty() || lower(host) == "localhost"))
            return n;
        const std::optional<std::string> path = PercentDecodeUtf8(rest.substr(slash), false);
        // A decoded NUL byte, such as one from "%00", refuses the path.
        if (path && path->find('\0') == std::string::npos && PathInsideFolder(*path, workflowFolder))
            n.kind = ENavigation::InPane;
        return n;
    }
    // Any other scheme keeps the default kind.
    return n;
}

} // namespace qrn
