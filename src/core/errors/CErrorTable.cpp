/*
 * Loads the error text file into a fixed-size table indexed by error number, and turns device
 * error registers into the active error numbers. Load reads the bytes, and Parse checks the
 * byte-order mark, converts UTF-16LE to UTF-8, fills entries line by line and then gives every
 * empty text a default. CErrorTable answers texts, name lookups and the distinct "#" text
 * variables. CActiveErrors keeps one flag per number set by Evaluate, and Next and All walk those
 * flags against a table, so Evaluate must run first for them to reflect the registers.
 */
#include "core/errors/CErrorTable.h"

#include "core/base/CMessageLists.h"
#include "core/base/AtomicFile.h"
#include "core/base/TextCodec.h"
#include "core/base/TextParsing.h"

#include <algorithm>
#include <set>

namespace qrn {

namespace {

// Splits at every ";" and trims each field. A line without ";" gives one field, and a trailing ";"
// gives a last empty field, so "7;W;X;a;b;" has six fields.
std::vector<std::string> splitFields(std::string_view line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t semi = line.find(';', start);
        fields.push_back(std::string(TrimWhiteSpace(line.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start))));
        if (semi == std::string_view::npos)
            return fields;
        start = semi + 1;
    }
}

// Lines end with CR, CR LF or LF; text after the last line end is a line too.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // A CR directly followed by LF is one line end, so "a\r\nb" gives two lines rather than
        // three with an empty one between.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The bounds 0 and limit - 1 keep an accepted number inside the table; `number` stays untouched on
// failure.
bool parseNumber(const std::string& field, int limit, int& number)
{
    const std::optional<long long> parsed = ParseWholeInteger(field, 0, limit - 1);
    if (parsed)
        number = static_cast<int>(*parsed);
    return parsed.has_value();
}

const char* const kNoDataText[3] = {"Kommunikationsfehler (Modbus)", "Communication error (Modbus)",
                                    "Ошибка связи (Modbus)"};

} // namespace

CErrorTable::CErrorTable(int size) : m_entries(static_cast<size_t>(size)) {}

std::string sErrorTableLoad::Report() const
{
    std::string text;
    for (const std::string& problem : problems)
        text += (text.empty() ? "" : "\n") + problem;
    return text;
}

sErrorTableLoad CErrorTable::Load(const std::string& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return {false, {formatPrintf("kann %s nicht öffnen", path.c_str())}, 0, false};
    return Parse(bytes, path);
}

sErrorTableLoad CErrorTable::Parse(const std::string& bytes, const std::string& path)
{
    sErrorTableLoad result;
    // Without the FF FE byte-order mark nothing is parsed and the table keeps its entries.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
        return {false, {"BOM fehlt"}, 0};
    std::string_view body(bytes);
    body.remove_prefix(2);
    // An odd trailing byte cannot form a UTF-16 unit and is dropped before conversion.
    if (body.size() % 2)
        body.remove_suffix(1);
    std::optional<std::string> text = convertText(body, "UTF-16LE", "UTF-8");
    if (!text)
        return {false, {formatPrintf("%s Syntaxfehler Zeile %d", path.c_str(), 1)}, 0};

    int lineNumber = 0;
    for (std::string_view line : splitLines(*text)) {
        ++lineNumber;
        // Skipped lines are still counted, so reported line numbers match the file; a "#" after
        // leading blanks does not make a comment.
        if (line.empty() || line.front() == '#' || TrimWhiteSpace(line).empty())
            continue;
        auto syntaxError = [&] {
            result.ok = false;
            result.problems.push_back(formatPrintf("%s Syntaxfehler Zeile %d", path.c_str(), lineNumber));
        };
        std::vector<std::string> f = splitFields(line);
        // A line without the Russian text is taken with an empty one (it gets the default text).
        if (f.size() == 5)
            f.emplace_back();
        int number = 0;
        // Anything but six fields, or a number outside the table, rejects the line without
        // touching any entry; the following lines still load.
        if (f.size() != 6 || !parseNumber(f[0], Size(), number)) {
            syntaxError();
            continue;
        }
        std::string variable;
        // A "#" in any text field makes a variable entry: German and English must be the same
        // "#name" with at least one character after "#". For example, "#Msg;#Msg;" gives the
        // variable "Msg". The Russian field is not compared.
        if (f[3].starts_with('#') || f[4].starts_with('#') || f[5].starts_with('#')) {
            if (f[3] != f[4] || !f[3].starts_with('#') || f[3].size() < 2) {
                syntaxError();
                continue;
            }
            variable = f[3].substr(1);
        }
        // A number given twice takes its later line, and linesRead counts both.
        sErrorEntry& e = m_entries[static_cast<size_t>(number)];
        // Only the first byte of the class field is kept; an empty field gives class 0.
        e.errorClass = f[1].empty() ? u'\0' : static_cast<char16_t>(static_cast<unsigned char>(f[1][0]));
        e.symbolicName = f[2];
        e.text[0] = f[3];
        e.text[1] = f[4];
        e.text[2] = f[5];
        e.textVariable = variable;
        e.defined = true;
        ++result.linesRead;
    }
    // Every entry, defined or not, gets a default for each empty text, e.g. undefined entry 5
    // reads "Fehler 5 (kein Text)" in German and "Error 5 (no text)" otherwise.
    for (size_t n = 0; n < m_entries.size(); ++n) {
        sErrorEntry& e = m_entries[n];
        if (e.text[0].empty())
            e.text[0] = formatPrintf("Fehler %d (kein Text)", static_cast<int>(n));
        for (int lang = 1; lang < 3; ++lang)
            if (e.text[lang].empty())
                e.text[lang] = formatPrintf("Error %d (no text)", static_cast<int>(n));
    }
    return result;
}

std::string CErrorTable::Text(int number, int language) const
{
    // Any language other than 0 or 2 is served in English.
    language = (language == 0 || language == 2) ? language : 1;
    if (number == kNoData)
        return kNoDataText[language];
    if (number < 0 || number >= Size())
        return {};
    const std::string& text = m_entries[static_cast<size_t>(number)].text[language];
    // After a completed Parse no text is empty, so this fallback only shows for a table whose
    // Parse never got past its checks.
    return text.empty() ? formatPrintf("Fehler %d (Kein Text)", number) : text;
}

int CErrorTable::FindByName(const std::string& name) const
{
    for (size_t n = 0; n < m_entries.size(); ++n)
        if (m_entries[n].defined && m_entries[n].symbolicName == name)
            return static_cast<int>(n);
    return -1;
}

std::vector<std::string> CErrorTable::TextVariables() const
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    // The set only filters duplicates; the output keeps the order of first appearance by error
    // number.
    for (const auto& e : m_entries)
        if (!e.textVariable.empty() && seen.insert(e.textVariable).second)
            out.push_back(e.textVariable);
    return out;
}

void CActiveErrors::Evaluate(const std::vector<std::optional<std::uint16_t>>& registers, bool deviceDataOk)
{
    std::fill(m_flags.begin(), m_flags.end(), false);
    // Registers beyond the flag capacity are ignored: with 1536 flags at most 96 count.
    m_registerCount = static_cast<int>(std::min(registers.size(), m_flags.size() / 16));
    m_noData = !deviceDataOk;
    for (int i = 0; i < m_registerCount && !m_noData; ++i) {
        if (!registers[static_cast<size_t>(i)]) {
            m_noData = true;
            break;
        }
        // Bit j of register i sets flag 16 * i + j, e.g. register 2 holding 0x0005 sets errors 32
        // and 34.
        const std::uint16_t bits = *registers[static_cast<size_t>(i)];
        for (int j = 0; j < 16; ++j)
            if (bits & (1u << j))
                m_flags[static_cast<size_t>(16 * i + j)] = true;
    }
    // Flags set from registers read before a missing one are dropped, so no data never shows
    // alongside single errors.
    if (m_noData)
        std::fill(m_flags.begin(), m_flags.end(), false);
}

bool CActiveErrors::IsActive(int number) const
{
    return number >= 0 && static_cast<size_t>(number) < m_flags.size() && m_flags[static_cast<size_t>(number)];
}

int CActiveErrors::Next(const CErrorTable& table, int& position) const
{
    const int end = 16 * m_registerCount;
    // With no data the first call returns 9999 and moves position past end, so the next call
    // returns -1.
    if (m_noData) {
        if (position > end)
            return -1;
        position = end + 1;
        return CErrorTable::kNoData;
    }
    while (position < end) {
        const int number = position++;
        // A set bit without a defined table entry is passed over.
        if (number < table.Size() && table.Entry(number).defined && m_flags[static_cast<size_t>(number)])
            return number;
    }
    return -1;
}

std::vector<int> CActiveErrors::All(const CErrorTable& table) const
{
    std::vector<int> out;
    // Following Next from 0 yields the active numbers in ascending order, or just 9999 when there
    // is no data.
    int position = 0;
    for (int n = Next(table, position); n != -1; n = Next(table, position))
        out.push_back(n);
    return out;
}

} // namespace qrn
