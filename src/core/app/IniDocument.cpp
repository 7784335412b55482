/*
 * Reads and writes a registry-like settings text. Parse splits the text into sections of typed
 * entries and keeps comments and unparsable lines as raw entries in place. Format writes the
 * sections back, quoting names and strings only where a plain form would be read differently.
 * Lookups fold ASCII case in section and key names. Set, Remove and ClearSection change entries in
 * place, so raw lines keep their positions. quote and readQuoted use the same escape set, and
 * formatValue writes each known kind in a form parseValue reads back to an equal value.
 */
#include "core/app/IniDocument.h"

#include "core/base/TextParsing.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace qrn {

namespace {

// Folds only A-Z, whatever the locale.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns -1 for a non-hex character, so callers test for < 0.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at s[pos] == '"'; on success `pos` is just past the closing quote.
bool readQuoted(std::string_view s, size_t& pos, std::string& out)
{
    out.clear();
    for (size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (i + 2 >= s.size())
                return false;
            int hi = hexDigit(s[i + 1]);
            int lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    // Reaching the end without a closing quote fails, and pos is left unchanged.
    return false;
}

// Escapes the backslash, the quote and \n \r \t by name, and every other control byte or DEL as
// \xHH in lower-case hex, so readQuoted returns the same bytes. Bytes 0x80 and above pass through
// unchanged.
std::string quote(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char buf[5];
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// A name is quoted when it is empty, starts or ends with a blank or tab, starts with a quote, or
// holds a control byte or the character that would end it (']' for sections, '=' for keys). A key
// is also quoted when it starts like a section header, a comment or a byte-order mark, because
// Parse would otherwise read the line as one of those.
bool needsQuotedName(std::string_view name, bool section)
{
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t')
        return true;
    if (name.front() == '"' || (!section && (name.front() == '[' || name.front() == ';' || name.front() == '#')))
        return true;
    if (!section && name.substr(0, 3) == "\xEF\xBB\xBF")
        return true;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || (section ? c == ']' : c == '='))
            return true;
    return false;
}

// Tries the kinds in order: a quoted string that must end the text, then "hex:" followed by
// comma-separated two-digit bytes, then a decimal integer filling the whole text. "hex:" alone
// gives an empty binary value, while a trailing comma, as in "hex:2c,", fails.
bool parseValue(std::string_view text, sIniValue& value, std::string& problem)
{
    if (text.empty()) {
        problem = "empty value";
        return false;
    }
    if (text.front() == '"') {
        size_t pos = 0;
        std::string s;
        if (!readQuoted(text, pos, s) || pos != text.size()) {
            problem = "malformed quoted text";
            return false;
        }
        value = sIniValue::String(std::move(s));
        return true;
    }
    if (text.substr(0, 4) == "hex:") {
        std::vector<std::uint8_t> bytes;
        std::string_view rest = text.substr(4);
        while (!rest.empty()) {
            auto comma = rest.find(',');
            // Blanks around each byte are allowed, so "hex: 2c , 00" gives two bytes.
            std::string_view item = TrimWhiteSpace(rest.substr(0, comma));
            if (item.size() != 2 || hexDigit(item[0]) < 0 || hexDigit(item[1]) < 0) {
                problem = "malformed binary value";
                return false;
            }
            bytes.push_back(static_cast<std::uint8_t>(hexDigit(item[0]) * 16 + hexDigit(item[1])));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
            if (rest.empty()) {
                problem = "malformed binary value";
                return false;
            }
        }
        value = sIniValue::Binary(std::move(bytes));
        return true;
    }
    long long number = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars in base 10 accepts a leading minus but no plus sign, no blanks and no 0x prefix.
    auto [ptr, ec] = std::from_chars(begin, end, number);
    // A DWORD: values up to 0xFFFFFFFF are accepted and kept as their 32-bit pattern.
    if (ec == std::errc() && ptr == end && number >= INT32_MIN && number <= 0xFFFFFFFFLL) {
        // Both "4294967295" and "-1" give -1. "4294967296" and "-2147483649" are out of range and
        // fail.
        value = sIniValue::Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(number)));
        return true;
    }
    problem = "value of unknown kind";
    return false;
}

// An Int is written as a signed decimal, so a value read from 4294967295 is written back as -1,
// which parses to the same number. Bytes are written in lower-case hex, separated by commas. An
// Unknown value returns its raw text, so an unparsable value is written back as it was read.
std::string formatValue(const sIniValue& v)
{
    switch (v.kind) {
    case IniKind::Int: return std::to_string(v.number);
    case IniKind::String: return quote(v.text);
    case IniKind::Binary: {
        std::string out = "hex:";
        char buf[4];
        for (size_t i = 0; i < v.bytes.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%02x", v.bytes[i]);
            if (i)
                out += ',';
            out += buf;
        }
        return out;
    }
    case IniKind::Unknown: break;
    }
    return v.text;
}

} // namespace

// Only A-Z are folded, so non-ASCII letters must match byte for byte.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// The document starts with an unnamed section for lines before the first header. At the end, that
// section is dropped if nothing landed in it. Headers whose names are equal apart from ASCII case
// all feed the first such section.
IniDocument IniDocument::Parse(std::string_view text, std::vector<std::string>& warnings)
{
    IniDocument doc;
    doc.m_sections.push_back({});
    // current points into m_sections. It is reassigned right after each push_back, because the
    // push may move the sections.
    sIniSection* current = &doc.m_sections.back();
    // Where each (section, folded key) already stands, so that long files parse in n log n.
    std::map<std::pair<size_t, std::string>, size_t> keyIndex;
    while (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        // The last line needs no newline; npos takes the rest of the text.
        auto nl = text.find('\n');
        std::string_view rawLine = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        std::string_view line = TrimWhiteSpace(rawLine);
        // A byte-order mark can only be noise inside a line; dropping it everywhere keeps a
        // rewritten file reading the same.
        while (line.substr(0, 3) == "\xEF\xBB\xBF")
            line = TrimWhiteSpace(line.substr(3));
        // Stores the trimmed line as a raw entry of the current section. It warns only when a
        // problem is given, and comment lines pass none.
        auto keepRaw = [&](const std::string& problem) {
            if (!problem.empty())
                warnings.push_back("line " + std::to_string(lineNo) + ": " + problem);
            sIniEntry e;
            e.rawLine = true;
            e.value.text = std::string(line);
            current->entries.push_back(std::move(e));
        };
        // Blank lines are dropped, so Format does not reproduce them.
        if (line.empty())
            continue;
        if (line.front() == ';' || line.front() == '#') {
            keepRaw({});
            continue;
        }
        if (line.front() == '[') {
            std::string name;
            size_t pos = 1;
            bool ok;
            // A quoted section name must be followed directly by a ']' that ends the line. An
            // unquoted name needs exactly one ']', at the end, and is trimmed, so "[a]b]" is
            // malformed. "[]" has an empty name and so finds the unnamed leading section.
            if (line.size() > 1 && line[1] == '"') {
                ok = readQuoted(line, pos, name) && pos + 1 == line.size() && line[pos] == ']';
            } else {
                ok = line.back() == ']' && line.find(']') == line.size() - 1;
                name = std::string(TrimWhiteSpace(line.substr(1, line.size() - 2)));
            }
            if (!ok) {
                keepRaw("malformed section header");
                continue;
            }
            sIniSection* existing = doc.findSection(name);
            if (!existing) {
                doc.m_sections.push_back({name, {}});
                existing = &doc.m_sections.back();
            }
            current = existing;
            continue;
        }
        std::string key;
        size_t eq;
        // A quoted key may be followed only by blanks before the '='. An unquoted key is
        // everything before the first '=', so it can never contain '='.
        if (line.front() == '"') {
            size_t pos = 0;
            if (!readQuoted(line, pos, key)) {
                keepRaw("malformed quoted key");
                continue;
            }
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
                ++pos;
            if (pos >= line.size() || line[pos] != '=') {
                keepRaw("missing \"=\"");
                continue;
            }
            eq = pos;
        } else {
            eq = line.find('=');
            if (eq == std::string_view::npos) {
                keepRaw("missing \"=\"");
                continue;
            }
            key = std::string(TrimWhiteSpace(line.substr(0, eq)));
            if (key.empty()) {
                keepRaw("empty key");
                continue;
            }
        }
        sIniEntry entry;
        entry.key = key;
        std::string problem;
        std::string_view valueText = TrimWhiteSpace(line.substr(eq + 1));
        // An unparsable value is kept under its key as an Unknown value holding the trimmed text.
        // Format then writes that text back unchanged.
        if (!parseValue(valueText, entry.value, problem)) {
            warnings.push_back("line " + std::to_string(lineNo) + ": " + problem + " for \"" + key + "\"");
            entry.value = sIniValue{};
            entry.value.text = std::string(valueText);
        }
        // A repeated key: the later line wins, as when the values were written one by one.
        std::string folded = key;
        std::transform(folded.begin(), folded.end(), folded.begin(), lowerAscii);
        const size_t sectionIndex = static_cast<size_t>(current - doc.m_sections.data());
        // try_emplace records the index the new entry is about to take. On a repeated key, the
        // earlier entry is overwritten in place, so the key keeps its first position.
        auto [it, inserted] = keyIndex.try_emplace({sectionIndex, std::move(folded)}, current->entries.size());
        if (inserted)
            current->entries.push_back(std::move(entry));
        else
            current->entries[it->second] = std::move(entry);
    }
    // A leading comment is stored as a raw entry of the unnamed section, which keeps that section.
    if (doc.m_sections.front().entries.empty())
        doc.m_sections.erase(doc.m_sections.begin());
    return doc;
}

// Sections are separated by a blank line, and an empty unnamed section is skipped. The header is
// left out only for an unnamed section standing first. An unnamed section anywhere else is written
// as "[]", and named sections keep their header even when they are empty.
std::string IniDocument::Format() const
{
    std::string out;
    for (const auto& section : m_sections) {
        if (section.entries.empty() && section.name.empty())
            continue;
        if (!out.empty())
            out += '\n';
        if (!section.name.empty() || &section != &m_sections.front())
            out += "[" + (needsQuotedName(section.name, true) ? quote(section.name) : section.name) + "]\n";
        for (const auto& e : section.entries) {
            if (e.rawLine) {
                out += e.value.text + "\n";
                continue;
            }
            out += (needsQuotedName(e.key, false) ? quote(e.key) : e.key) + "=" + formatValue(e.value) + "\n";
        }
    }
    return out;
}

// A linear search that returns the first match. Parse and Set never add a section whose name
// equals an existing one apart from case, so the first match is the only one.
sIniSection* IniDocument::findSection(std::string_view name)
{
    for (auto& s : m_sections)
        if (EqualsIgnoringAsciiCase(s.name, name))
            return &s;
    return nullptr;
}

// Reuses the non-const search, which changes nothing.
const sIniSection* IniDocument::findSection(std::string_view name) const
{
    return const_cast<IniDocument*>(this)->findSection(name);
}

// Returns values of every kind, including Unknown. The pointer aims into the section's entries, so
// a later Set that appends may move it.
const sIniValue* IniDocument::Find(std::string_view section, std::string_view key) const
{
    const sIniSection* s = findSection(section);
    if (!s)
        return nullptr;
    for (const auto& e : s->entries)
        if (!e.rawLine && EqualsIgnoringAsciiCase(e.key, key))
            return &e.value;
    return nullptr;
}

// An existing key gets its value replaced and keeps its spelling and position. A new key is
// appended at the end of the section, after any raw lines. A missing section is appended at the
// end of the document with the given spelling.
void IniDocument::Set(std::string_view section, std::string_view key, sIniValue value)
{
    sIniSection* s = findSection(section);
    if (!s) {
        m_sections.push_back({std::string(section), {}});
        s = &m_sections.back();
    }
    for (auto& e : s->entries)
        if (!e.rawLine && EqualsIgnoringAsciiCase(e.key, key)) {
            e.value = std::move(value);
            return;
        }
    s->entries.push_back({std::string(key), std::move(value), false});
}

// Removes only the first matching entry; Parse and Set leave at most one per key.
bool IniDocument::Remove(std::string_view section, std::string_view key)
{
    sIniSection* s = findSection(section);
    if (!s)
        return false;
    auto it = std::find_if(s->entries.begin(), s->entries.end(),
                           [&](const sIniEntry& e) { return !e.rawLine && EqualsIgnoringAsciiCase(e.key, key); });
    if (it == s->entries.end())
        return false;
    s->entries.erase(it);
    return true;
}

// Keeps the section itself and its raw lines, such as comments.
void IniDocument::ClearSection(std::string_view section)
{
    if (sIniSection* s = findSection(section))
        std::erase_if(s->entries, [](const sIniEntry& e) { return !e.rawLine; });
}

// Returns the keys in file order, with their stored spelling.
std::vector<std::string> IniDocument::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const sIniSection* s = findSection(section))
        for (const auto& e : s->entries)
            if (!e.rawLine)
                keys.push_back(e.key);
    return keys;
}

} // namespace qrn
