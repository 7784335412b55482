/*
 * Parses language catalogs line by line into a map from text number to unescaped text, and loads
 * them from files. Each line must have a non-negative decimal number, a tab and a text with only
 * known escapes. It is then checked against the built-in German text's placeholders. Lines that
 * fail are skipped with a warning naming their line number, and a later line with the same number
 * replaces an earlier one.
 */
#include "core/base/CTextCatalog.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"

#include <charconv>

namespace qrn {

namespace {

// Any other escape or a trailing lone backslash fails, and the caller then rejects the whole line.
bool unescape(std::string_view in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i >= in.size())
            return false;
        switch (in[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

} // namespace

CTextCatalog CTextCatalog::Parse(std::string_view content, std::vector<std::string>& warnings)
{
    CTextCatalog catalog;
    // A UTF-8 byte-order mark at the start is skipped so it does not stick to the first number.
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    size_t lineNo = 0;
    while (!content.empty()) {
        // Every line is counted, skipped ones too, so warnings name the line as an editor shows
        // it.
        ++lineNo;
        auto nl = content.find('\n');
        std::string_view line = content.substr(0, nl);
        // Without a final newline the rest of the content is the last line.
        content.remove_prefix(nl == std::string_view::npos ? content.size() : nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        auto tab = line.find('\t');
        int id = 0;
        std::string text;
        // The number is everything before the first tab, and from_chars must consume all of it, so
        // "12 " or "+12" is refused.
        const char* end = line.data() + (tab == std::string_view::npos ? line.size() : tab);
        auto [ptr, ec] = std::from_chars(line.data(), end, id);
        if (tab == std::string_view::npos || ec != std::errc() || ptr != end || id < 0
            || !unescape(line.substr(tab + 1), text)) {
            warnings.push_back("line " + std::to_string(lineNo) + ": not \"number TAB text\"");
            continue;
        }
        // The German text decides which arguments a text is filled with; a translation with
        // other placeholders would show them in the wrong places, so it is not taken.
        const std::string german = BuiltinText(id);
        // A number unknown to the German table has nothing to compare with and is taken as it is.
        // Example: German "%s of %d" gives "sd"; a translation "%d %s" gives "ds" and is dropped.
        if (!german.empty() && PlaceholdersOf(text) != PlaceholdersOf(german)) {
            warnings.push_back("line " + std::to_string(lineNo) + ": text " + std::to_string(id)
                               + " has other placeholders than the German text");
            continue;
        }
        catalog.m_texts[id] = std::move(text);
    }
    return catalog;
}

std::shared_ptr<const CTextCatalog> CTextCatalog::LoadFile(const std::string& path, std::vector<std::string>& warnings)
{
    std::string content;
    if (!readWholeFile(path, content))
        return nullptr;
    std::vector<std::string> lineWarnings;
    // Warnings are collected apart so each can be prefixed with the file path.
    auto catalog = std::make_shared<CTextCatalog>(Parse(content, lineWarnings));
    for (auto& w : lineWarnings)
        warnings.push_back(path + ", " + w);
    return catalog;
}

const std::string* CTextCatalog::Find(int id) const
{
    auto it = m_texts.find(id);
    return it == m_texts.end() ? nullptr : &it->second;
}

} // namespace qrn
