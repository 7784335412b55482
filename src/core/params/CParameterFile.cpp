/*
 * Reads, writes and compares parameter files. ComposeParameterFile writes UTF-8 with a BOM, then a
 * magic line with the creation time, a MatrixVersion line, a title row and one five-field row per
 * value (coordinate, name, value, unit, macro). ParFileParser reverses this in several steps. It
 * decodes the bytes and checks the header lines. It takes the separator from the title row, then
 * resolves each row against the matrix into an sParWert. Unknown or unparseable rows are rejected,
 * and structural errors stop the parse. CompareSets pairs two sets by macro and reports the values
 * that differ.
 */
#include "core/params/CParameterFile.h"

#include "core/base/AtomicFile.h"
#include "core/base/StringFormat.h"
#include "core/base/TextCodec.h"
#include "core/base/TextParsing.h"
#include "core/base/Texts.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qrn {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Quoting is needed when reading would otherwise change the field: SplitParameterLine trims outer
// blanks and splits at the separator. Example: "a;b" with ';' becomes "\"a;b\"", while an empty
// field stays unquoted.
bool needsQuotes(const std::string& field, char separator)
{
    if (field.empty())
        return false;
    if (isBlank(field.front()) || isBlank(field.back()))
        return true;
    return field.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string::npos;
}

std::string fieldForFile(const std::string& field, char separator)
{
    if (!needsQuotes(field, separator))
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        // A line break would split the row; it is the only character that does not survive.
        if (c == '\r' || c == '\n')
            c = ' ';
        quoted += c;
        // Quotes inside are doubled: say "hi" becomes "say ""hi""" including the outer quotes.
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string timeText(std::time_t when)
{
    std::tm tm{};
    // The creation time is written in local time.
    localtime_r(&when, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

// "%2[A-Z]-%d": one or two capital letters, a dash, a number (anything may follow).
bool isLetterCoordinate(std::string_view text)
{
    std::size_t i = 0;
    // "AB-12" and "A-+3" pass, "ABC-1" fails (third character is no dash), "A-" fails (no digit).
    while (i < text.size() && i < 2 && text[i] >= 'A' && text[i] <= 'Z')
        ++i;
    if (i == 0 || i >= text.size() || text[i] != '-')
        return false;
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Both LF and CR LF end a line. A text ending in a line break gives no extra empty
        // element, but "a\n\n" gives "a" and "".
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        std::string_view line = text.substr(pos, last ? std::string_view::npos : end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (last)
            break;
        pos = end + 1;
    }
    return lines;
}

class ParFileParser {
public:
    ParFileParser(const sParContext& context, const std::string& path, sParSet& set, bool strict)
        : m_context(context), m_path(path), m_set(set), m_strict(strict)
    {
    }

    sParReadResult parse(std::string_view bytes)
    {
        // A BOM marks UTF-8 and is dropped. Otherwise Windows-1252 is tried, then ISO-8859-1, then
        // the raw bytes.
        const bool utf8 = bytes.substr(0, 3) == kBom;
        std::string text;
        if (utf8) {
            text = std::string(bytes.substr(3));
        } else if (auto converted = codePageToUtf8(bytes, "WINDOWS-1252")) {
            text = std::move(*converted);
        } else {
            text = codePageToUtf8(bytes, "ISO-8859-1").value_or(std::string(bytes));
        }
        m_lines = splitLines(text);
        m_utf8 = utf8;
        run();
        // The fatal message carries the path, line number and reason; strict reads put it into the
        // log, others into the message. Rows accepted before the fatal line stay in the set.
        if (m_result.fatal) {
            const std::string fatal = FillText("%s %s\n%s %s\n%s",
                                               {LoadText(3608), m_path, LoadText(548), std::to_string(m_lineNo), m_fatalText});
            if (m_strict)
                m_result.log += fatal;
            else
                m_result.message = fatal;
            return m_result;
        }
        // The log holds the two header lines plus reject messages, so a read without rejects
        // returns an empty log.
        if (m_result.rejected == 0)
            m_result.log.clear();
        m_result.ok = m_result.rejected == 0;
        return m_result;
    }

private:
    bool nextLine(std::string& line)
    {
        // Running out of lines is fatal (text 3604), and the line number reported is one past the
        // last line.
        if (m_next >= m_lines.size()) {
            ++m_lineNo;
            return fail(LoadText(3604));
        }
        line = m_lines[m_next++];
        // Line numbers count from 1: after the first line, `m_next` is 1.
        m_lineNo = static_cast<int>(m_next);
        return true;
    }

    bool fail(const std::string& text)
    {
        m_result.fatal = true;
        m_fatalText = text;
        return false;
    }

    void run()
    {
        std::string line;
        if (!nextLine(line))
            return;
        m_result.log += line + "\n";
        // UTF-8 files need the current or the old magic; only the current one has a MatrixVersion
        // line, and strict reads require it to match the device. Other encodings must start with
        // either report magic in strict reads and are accepted unchecked otherwise.
        if (m_utf8) {
            const bool current = line.rfind(kParFileMagic, 0) == 0;
            if (!current && line.rfind(kParFileMagicOld, 0) != 0) {
                fail(LoadText(3600));
                return;
            }
            if (current) {
                if (!nextLine(line))
                    return;
                int version = 0;
                char rest = 0;
                // Only the number is required; anything after it is not checked.
                if (std::sscanf(line.c_str(), "MatrixVersion %d%c", &version, &rest) < 1) {
                    fail(LoadText(3600));
                    return;
                }
                if (m_strict && version != m_context.device.versionNumber) {
                    fail(LoadText(3606));
                    return;
                }
            }
        } else if (m_strict && line.rfind(kParReportMagicDe, 0) != 0 && line.rfind(kParReportMagicEn, 0) != 0) {
            fail(LoadText(3600));
            return;
        }
        if (!nextLine(line))
            return;
        m_result.log += line + "\n";
        // The separator is the first ';' or tab in the title row, which must split into exactly
        // five fields.
        const auto sep = line.find_first_of(";\t");
        if (sep == std::string::npos) {
            fail(LoadText(3601));
            return;
        }
        m_separator = line[sep];
        if (SplitParameterLine(line, m_separator).size() != 5) {
            fail(LoadText(3602));
            return;
        }
        while (m_next < m_lines.size()) {
            // The empty piece after the final line break is no line.
            if (m_next + 1 == m_lines.size() && m_lines[m_next].empty())
                break;
            nextLine(line);
            if (!entry(line))
                return;
        }
    }

    void reject(const std::string& line, const std::string& message)
    {
        // The rejected line itself is quoted only for UTF-8 files.
        if (m_utf8)
            m_result.log += line + ": ";
        m_result.log += message;
        ++m_result.rejected;
    }

    bool entry(const std::string& line)
    {
        const std::vector<std::string> fields = SplitParameterLine(line, m_separator);
        if (fields.size() != 5)
            return fail(LoadText(3602));
        // Files in other encodings need a letter coordinate such as "AB-12" in the first field.
        if (!m_utf8 && !isLetterCoordinate(fields[0]))
            return fail(LoadText(3605));
        // Rows are matched by the macro in the fifth field; an unknown macro rejects the row but
        // the parse goes on.
        const CDeviceValue* found = m_context.matrix->find(&m_context.device, fields[4]);
        if (!found) {
            reject(line, FillText(LoadText(27), {fields[4]}) + "\n");
            return true;
        }
        const CDeviceValue& variant = m_context.device.version
            ? m_context.matrix->variantForDevice(*found, m_context.device) : *found;
        sParWert entry;
        entry.variable = &variant;
        entry.text = fields[2];
        entry.line = m_lineNo;
        // Headings, variables without registers and texts that fail to parse are rejected; a
        // successful parse leaves the register bytes in the entry.
        if (variant.type == EValueType::Head || variant.registerCount < 1
            || !ParseValueText(variant, entry.text, m_context.coding, entry.registers, m_context.now).empty()) {
            reject(line, LoadText(3603) + ": " + entry.text + "\n");
            return true;
        }
        m_set.push_back(std::move(entry));
        return true;
    }

    const sParContext& m_context;
    const std::string& m_path;
    sParSet& m_set;
    bool m_strict;
    bool m_utf8 = false;
    char m_separator = ';';
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
    int m_lineNo = 0;
    std::string m_fatalText;
    sParReadResult m_result;
};

bool numericType(EValueType type)
{
    switch (type) {
    case EValueType::Float:
    case EValueType::Double:
    case EValueType::Integer:
    case EValueType::Long:
    case EValueType::Unixtime:
        return true;
    default:
        return false;
    }
}

// Menu values compare only their first two register bytes, numeric types all register bytes, and
// every other type its text.
bool sameValue(const sParWert& a, const sParWert& b)
{
    const EValueType type = a.variable->type;
    if (type == EValueType::Menue)
        return a.registers.size() >= 2 && b.registers.size() >= 2 && a.registers[0] == b.registers[0]
            && a.registers[1] == b.registers[1];
    if (numericType(type))
        return a.registers == b.registers;
    return a.text == b.text;
}

} // namespace

std::string ComposeParameterFile(const std::vector<sParRow>& rows, const sParFileLayout& layout)
{
    const char sep = layout.separator;
    std::string out(kBom);
    out += std::string(kParFileMagic) + " " + timeText(layout.created) + "\r\n";
    out += "MatrixVersion " + std::to_string(layout.matrixVersion) + "\r\n";
    const std::string titles[] = {LoadText(3609), LoadText(3610), LoadText(3611), LoadText(2303), LoadText(2317)};
    for (int i = 0; i < 5; ++i)
        out += (i ? std::string(1, sep) : std::string()) + fieldForFile(titles[i], sep);
    out += "\r\n";
    for (const sParRow& row : rows) {
        out += fieldForFile(row.coordinate, sep) + sep + fieldForFile(row.name, sep) + sep
            + fieldForFile(row.value, sep) + sep + fieldForFile(row.unit, sep) + sep + fieldForFile(row.macro, sep)
            + "\r\n";
    }
    return out;
}

std::vector<std::string> SplitParameterLine(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (true) {
        // Leading blanks are skipped, but never the separator itself, so a tab separator still
        // ends an empty field.
        while (pos < line.size() && line[pos] != separator && isBlank(line[pos]))
            ++pos;
        std::string field;
        // In a quoted field, doubled quotes collapse and the field ends at the first single quote;
        // an unterminated quote takes the rest of the line.
        if (pos < line.size() && line[pos] == '"') {
            ++pos;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        field += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                field += line[pos++];
            }
            // Anything between the closing quote and the separator is kept, trimmed.
            const std::size_t end = line.find(separator, pos);
            // Example: ` "a""b" x;c` gives a first field `a"bx`.
            field += std::string(TrimWhiteSpace(line.substr(pos, end == std::string_view::npos ? line.npos : end - pos)));
            pos = end;
        } else {
            const std::size_t end = line.find(separator, pos);
            field = std::string(TrimWhiteSpace(line.substr(pos, end == std::string_view::npos ? line.npos : end - pos)));
            pos = end;
        }
        fields.push_back(std::move(field));
        // "a;" gives "a" and an empty field; an empty line gives one empty field.
        if (pos == std::string_view::npos)
            break;
        ++pos; // behind the separator
    }
    return fields;
}

sParReadResult ParseParameterFile(const sParContext& context, std::string_view bytes, const std::string& path,
                                  sParSet& set, bool strict)
{
    ParFileParser parser(context, path, set, strict);
    return parser.parse(bytes);
}

sParReadResult ReadParameterFile(const sParContext& context, const std::string& path, sParSet& set, bool strict)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        // errno is captured before anything can change it; a zero value is reported as ENOENT.
        const int error = errno;
        sParReadResult result;
        result.openFailed = true;
        const std::string cannotOpen = FillText(LoadText(28), {path});
        if (strict)
            result.log = cannotOpen + "\n" + std::strerror(error ? error : ENOENT);
        else
            result.message = cannotOpen;
        return result;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A read error is fatal and the bytes are not parsed.
    if (file.bad()) {
        sParReadResult result;
        result.fatal = true;
        result.message = LoadText(3607) + " " + path;
        if (strict)
            result.log = result.message;
        return result;
    }
    return ParseParameterFile(context, bytes, path, set, strict);
}

std::string CompareSets(const CVariableMatrix& matrix, const sMatrixDevice& device, const sParSet& current,
                        const sParSet& stored, bool protectedOnly)
{
    std::string report;
    // Each stored entry pairs with at most one current entry, so duplicate macros are paired in
    // order.
    std::vector<bool> matched(stored.size(), false);
    for (const sParWert& now : current) {
        std::size_t found = stored.size();
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (!matched[i] && stored[i].variable && now.variable
                && stored[i].variable->macro == now.variable->macro) {
                found = i;
                break;
            }
        }
        // Current entries with no stored partner are reported with text 3612; stored entries left
        // unpaired are not reported.
        if (found == stored.size()) {
            report += FillText(LoadText(3612), {now.variable ? now.variable->macro : std::string()}) + "\r\n";
            continue;
        }
        matched[found] = true;
        const sAccessKind* kind = matrix.accessKind(*now.variable, device);
        // This filter runs after pairing, so an unprotected entry still uses up its stored
        // partner.
        if (protectedOnly && !(kind && kind->isProtected))
            continue;
        if (sameValue(now, stored[found]))
            continue;
        const CDeviceValue& v = *now.variable;
        const int language = matrix.language();
        const std::string what = formatPrintf("%s-%d %s (%s) :", v.letterCoordinate.c_str(), v.letterNumber,
                                              v.texts[static_cast<std::size_t>(language)].c_str(), v.macro.c_str());
        report += FillText(LoadText(3613), {what}) + "\r\n";
        // The current value comes first, then the stored one.
        report += LoadText(3614) + "\t\t: " + now.text + "\r\n";
        report += LoadText(3615) + "\t: " + stored[found].text + "\r\n";
    }
    return report;
}

} // namespace qrn
