/*
 * Reads and writes the list file. Parsing splits the bytes at '\n', drops a trailing '\r', and
 * skips comment and blank lines. Each entry is scanned with ScanUsrMblLine and its macro and type
 * bytes are converted from the code page to UTF-8; the first line that fails clears all rows and
 * is reported by its number. Writing turns each row into one "register;macro;type;name" line, with
 * every cell reduced to a single field, and converts the whole text to the code page. The scanning
 * helpers follow scanf's rules for blanks and %d.
 */
#include "core/usermodbus/UsrMblFile.h"

#include "core/base/TextCodec.h"
#include "core/base/Texts.h"

#include <limits>

namespace qrn {

namespace {

constexpr int kTextSyntaxError = 3890;
// Reading checks only this upper bound; a negative register is taken and left to the list check.
constexpr int kHighestRegister = 65535;

// The blanks scanf skips (C locale).
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skipBlanks(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

bool isBlankLine(std::string_view line)
{
    for (char c : line)
        if (!isBlank(c))
            return false;
    return true;
}

// "%d": an optional sign and at least one digit; false when no number is there or it does not
// fit an int.
bool scanInt(std::string_view text, std::size_t& pos, int& out)
{
    // pos moves only on success, so a failed scan leaves the caller's position where it was.
    std::size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    const std::size_t digits = p;
    long long value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        value = value * 10 + (text[p++] - '0');
        // Reading stops once the value passes INT_MAX + 1, so long digit runs cannot overflow.
        // INT_MAX + 1 itself is allowed, so that "-2147483648" still fits after the sign.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (p == digits)
        return false;
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    out = static_cast<int>(value);
    pos = p;
    return true;
}

std::string utf8Of(std::string_view bytes)
{
    // Every byte of code page 437 has a character, so this never fails; the fallback keeps the
    // bytes should iconv lack the code page.
    return codePageToUtf8(bytes, kUsrMblCodePage).value_or(std::string(bytes));
}

// UTF-8 to the file's code page, each character it lacks as "?".
std::string toFileCodePage(std::string_view utf8)
{
    // The whole text is tried at once first. Only if that fails is it converted character by
    // character.
    if (auto whole = utf8ToCodePage(utf8, kUsrMblCodePage))
        return *whole;
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        // Each character is converted alone, with its end found by DecodeUtf8. Anything that does
        // not become exactly one byte is written as "?".
        DecodeUtf8(utf8, i);
        auto one = utf8ToCodePage(utf8.substr(start, i - start), kUsrMblCodePage);
        out += one && one->size() == 1 ? *one : std::string("?");
    }
    return out;
}

std::string trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// A cell's text made safe for one field of a line: no line breaks, no separators.
std::string fieldText(std::string_view text, bool dropSeparators)
{
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r')
            out += ' ';
        else if (!(dropSeparators && c == ';'))
            out += c;
    }
    return trimmed(out);
}

std::string registerField(const std::string& cell)
{
    const std::string text = trimmed(cell);
    std::size_t pos = 0;
    int number = 0;
    // A register that parses is written in its plain form, so " +0100 " becomes "100".
    if (scanInt(text, pos, number) && pos == text.size())
        return std::to_string(number);
    // Not a number yet: kept as typed; reading it back names the line.
    const std::string kept = fieldText(text, true);
    // An empty register cell becomes "?", so the field is never empty.
    return kept.empty() ? std::string("?") : kept;
}

std::string typeField(const std::string& cell)
{
    const std::string text = trimmed(cell);
    if (text.empty())
        return "?"; // reads back as an unknown type, so the row stays
    std::size_t end = 0;
    // Only the first character is written, as many bytes as DecodeUtf8 takes for it, so "float"
    // becomes "f".
    DecodeUtf8(text, end);
    return text.substr(0, end);
}

} // namespace

bool ScanUsrMblLine(std::string_view line, sUsrMblLine& out)
{
    std::size_t pos = 0;
    // "  12 ; TEMP ; f rest" gives 12, "TEMP" and 'f'. Everything after the type byte is ignored.
    skipBlanks(line, pos);
    if (!scanInt(line, pos, out.registerNo))
        return false;
    skipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != ';')
        return false;
    ++pos;
    skipBlanks(line, pos);
    const std::size_t macroStart = pos;
    while (pos < line.size() && line[pos] != ';' && !isBlank(line[pos])) {
        // The macro may be up to 64 bytes long; the 65th non-separator byte fails the line.
        if (pos - macroStart >= kUsrMblMaxMacroLength)
            return false;
        ++pos;
    }
    if (pos == macroStart)
        return false;
    out.macro.assign(line.substr(macroStart, pos - macroStart));
    skipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != ';')
        return false;
    ++pos;
    skipBlanks(line, pos);
    if (pos >= line.size())
        return false;
    // The next non-blank byte is taken as the type, whatever it is. Whether it names a format is
    // left to the list check.
    out.type = line[pos];
    return true;
}

sUsrMblParse ParseUsrMblFile(std::string_view bytes, const std::string& sourceName)
{
    sUsrMblParse result;
    int lineNo = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // A last line without '\n' is still read, and a final '\n' does not add an empty line.
        start = end + 1;
        // Comment and blank lines are counted too, so errorLine matches the line in an editor.
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only a ';' in the very first byte makes a comment; " ;x" is scanned and fails.
        if ((!line.empty() && line.front() == ';') || isBlankLine(line))
            continue;
        sUsrMblLine fields;
        // A register above 65535 fails the whole file, just like a syntax error.
        if (!ScanUsrMblLine(line, fields) || fields.registerNo > kHighestRegister) {
            result.rows.clear();
            result.errorLine = lineNo;
            result.error = FillText(LoadText(kTextSyntaxError), {sourceName, std::to_string(lineNo)});
            return result;
        }
        // The name is left empty; the list check fills it in from the lookup.
        result.rows.push_back(sUsrMblRow{std::to_string(fields.registerNo), utf8Of(fields.macro),
                                         utf8Of(std::string_view(&fields.type, 1)), std::string()});
    }
    return result;
}

std::string WriteUsrMblFile(const std::vector<sUsrMblRow>& rows)
{
    std::string text;
    for (const sUsrMblRow& row : rows) {
        text += registerField(row.registerText) + ";" + fieldText(row.macro, true) + ";" + typeField(row.typeText) +
                ";" + fieldText(row.name, false) + "\n";
    }
    return toFileCodePage(text);
}

} // namespace qrn
