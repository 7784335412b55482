/*
 * Turns one matrix file into a new version of a CVariableMatrix. addVersionFile reads and
 * unscrambles the file, addVersion checks the UTF-16LE byte-order mark and converts the text to
 * UTF-8, and addVersionUtf8 registers the version and hands the text to Impl. Impl::parseText
 * splits lines and semicolon columns, normalise widens older layouts to 22 columns, parseRow
 * validates each field into a CDeviceValue and checkFormat repairs its display format, and merge
 * either reuses an identical row already in the macro's variant ring or appends a new descriptor.
 * postProcess then sorts the version's descriptors by coordinate, resolves unit references and
 * assigns groups, and the matrix rebuilds its indexes. Impl keeps the current version, number,
 * path and line between these calls, so versions are added one at a time.
 */
#include "core/matrix/CMatrixBuilder.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/base/AtomicFile.h"
#include "core/base/TextCodec.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/MatrixScrambler.h"

// pcre2.h requires the code unit width before it is included; 8 selects the byte-string API used
// on the UTF-8 format strings below.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>

namespace qrn {

namespace {

constexpr int kTextFileInvalid = 182; // "File %s ungültig"
constexpr int kTextFormatReplaced = 2910; // "%s, Zeile %s: %s: Anzeigeformat ..."
// Width every row is brought to by normalise; parseRow reads columns 0 to 20 of it.
constexpr std::size_t kColumns = 22;

// Integer and Long rows whose display format is an unsigned, hexadecimal or octal conversion.
class UnsignedFormatPattern {
public:
    // The pattern is anchored at both ends, so the whole format must match: any leading text, then
    // a final printf conversion with optional flag, width, precision and l, h, I, I32 or I64 size,
    // ending in u, x, X or o. For example "%04X" and "Wert %lu" match, while "%d" and "%x mA" do
    // not.
    UnsignedFormatPattern()
    {
        static const char kPattern[] =
            R"(.*%[ \-\+0#]?\d*(\.\d*)?(l|h|I((32)|(64))?)?[uxXo])";
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                               PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &offset, nullptr);
        // Without a context, matching runs with the library's default limits; the limit of 100000
        // bounds backtracking on long formats.
        m_context = pcre2_match_context_create(nullptr);
        if (m_context)
            pcre2_set_match_limit(m_context, 100000);
    }
    ~UnsignedFormatPattern()
    {
        pcre2_match_context_free(m_context);
        pcre2_code_free(m_code);
    }
    UnsignedFormatPattern(const UnsignedFormatPattern&) = delete;
    UnsignedFormatPattern& operator=(const UnsignedFormatPattern&) = delete;

    bool fullMatch(const std::string& format) const
    {
        // When compilation failed every format counts as not matching, so values are then treated
        // as signed.
        if (!m_code)
            return false;
        // Match data is per thread, so calls from several threads never share one buffer; only
        // whether the match succeeds is used, not the captured offsets.
        thread_local std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
            pcre2_match_data_create(8, nullptr), pcre2_match_data_free);
        int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(format.data()), format.size(), 0,
                             0, data.get(), m_context);
        return rc >= 0;
    }

private:
    pcre2_code* m_code = nullptr;
    pcre2_match_context* m_context = nullptr;
};

// Built on first use; a function-local static is initialised exactly once, even with concurrent
// callers.
const UnsignedFormatPattern& unsignedPattern()
{
    static const UnsignedFormatPattern pattern;
    return pattern;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal number at the start of the text, as "%d" reads it (trailing text is ignored).
bool scanDecimal(std::string_view text, long long& out)
{
    // Leading whitespace and one sign are accepted, and at least one digit must follow, so " 12"
    // and "+7x" succeed while "-" and "x1" fail.
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), LLONG_MAX / 16);
    out = negative ? -value : value;
    return true;
}

// A hexadecimal number as "%x" reads it.
bool scanHex(std::string_view text, std::uint32_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // A 0x or 0X prefix is skipped only when a hex digit follows it, so "0x1F" reads 31 while "0x"
    // alone reads the leading 0.
    if (i + 2 < text.size() + 1 && i + 1 < text.size() && text[i] == '0'
        && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size()
        && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    if (i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])))
        return false;
    std::uint32_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        char c = text[i];
        // Letters are folded to lower case with | 0x20, so 'A' and 'a' both give 10; the sum wraps
        // modulo 2^32 past eight digits.
        unsigned digit = (c <= '9') ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        value = value * 16 + digit;
    }
    // A minus sign gives the two's complement, e.g. "-1" reads 0xFFFFFFFF.
    out = negative ? 0u - value : value;
    return true;
}

// "%u.%u.%u"
bool scanCoordinate(std::string_view text, sCoordinate& out)
{
    // sscanf needs a zero-terminated string, so at most 63 bytes are copied into a local buffer
    // and longer text is cut there.
    char buffer[64];
    std::size_t n = std::min(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    unsigned a = 0, b = 0, c = 0;
    if (std::sscanf(buffer, "%u.%u.%u", &a, &b, &c) != 3)
        return false;
    // Each part is cast to 16 bits, so 70000 would be stored as 4464; any text after the third
    // number is ignored.
    out.part[0] = static_cast<std::uint16_t>(a);
    out.part[1] = static_cast<std::uint16_t>(b);
    out.part[2] = static_cast<std::uint16_t>(c);
    return true;
}

bool containsAny(const std::string& text, const char* letters)
{
    return text.find_first_of(letters) != std::string::npos;
}

// "{a|b|c}" to its option list; false when the text is not enclosed in braces.
bool splitOptions(std::string_view text, std::vector<std::string>& out)
{
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return false;
    out.clear();
    std::string_view inner = text.substr(1, text.size() - 2);
    // Empty braces are accepted and give an empty list.
    if (inner.empty())
        return true;
    // "{a||b}" gives three options with an empty middle one, and "{x}" gives one.
    std::size_t start = 0;
    while (true) {
        std::size_t bar = inner.find('|', start);
        out.emplace_back(inner.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return true;
}

std::string invalidFile(const std::string& path)
{
    return FillText(LoadText(kTextFileInvalid), {path});
}

} // namespace

// Parsing state for the version being added: addVersionUtf8 sets version, versionNumber and path
// before parseText, and line holds the current file line so errors can report it.
struct CMatrixBuilder::Impl {
    explicit Impl(CVariableMatrix& m) : matrix(m) {}
    CVariableMatrix& matrix;
    int versionNumber = 0;
    std::string path;
    int line = 0;
    // Points into the matrix's version list, which owns the version.
    CDeviceWerte* version = nullptr;

    // Every parse error ends the load by throwing; line is 0 outside parseText, so errors from
    // post-processing carry no line.
    [[noreturn]] void fail(const std::string& message) const { throw CMatrixLoadError(message, line); }
    [[noreturn]] void failInvalid() const { fail(invalidFile(path)); }

    // Version numbers whose 20-column files lack the duplicated columns 13 and 19 rather than
    // columns 6 and 8.
    bool russianColumnsMissing() const
    {
        int v = versionNumber;
        return (v >= 1 && v <= 99) || (v >= 100 && v <= 101) || (v >= 400 && v <= 402);
    }

    // Brings a row to the 22-column layout; `hasColumn8` tells whether the alternate access
    // column came from the file.
    void normalise(const std::vector<std::string_view>& in, std::array<std::string_view, kColumns>& out,
                   bool& hasColumn8) const
    {
        std::vector<std::string_view> cols = in;
        hasColumn8 = true;
        auto insertAt = [&cols](std::size_t at, std::string_view value) {
            cols.insert(cols.begin() + static_cast<std::ptrdiff_t>(at), value);
        };
        // Each copied column repeats the one just before it, so the third language's options and
        // texts equal the second's; the second insert index already counts the first insert.
        if (cols.size() == 20 && russianColumnsMissing()) {
            insertAt(13, cols[12]);
            insertAt(19, cols[18]);
        } else if (cols.size() == 20) {
            // Other 20-column files lack columns 6 and 8, which stay empty; without column 8,
            // parseRow falls back to the primary access kind.
            insertAt(6, {});
            insertAt(8, {});
            hasColumn8 = false;
        } else if (cols.size() == 18) {
            // 18 columns lack both pairs: the two empty inserts give 20, and the two copies give
            // 22.
            insertAt(6, {});
            insertAt(8, {});
            insertAt(13, cols[12]);
            insertAt(19, cols[18]);
            hasColumn8 = false;
        } else if (cols.size() != kColumns) {
            failInvalid();
        }
        // Only rows of exactly 22 columns get here, so the whole array is filled.
        std::copy(cols.begin(), cols.end(), out.begin());
    }

    std::unique_ptr<CDeviceValue> parseRow(const std::array<std::string_view, kColumns>& col,
                                           bool hasColumn8, bool& dropped) const
    {
        auto value = std::make_unique<CDeviceValue>();
        long long number = 0;
        // Register number 0 to 65535; 65535 marks a row that is fully validated but then not
        // merged.
        if (!scanDecimal(col[0], number) || number < 0 || number > 65535)
            failInvalid();
        dropped = number == 65535;
        value->registerNo = static_cast<std::int32_t>(number);
        if (!scanCoordinate(col[1], value->coordinate))
            failInvalid();
        if (col[2].empty())
            failInvalid();
        value->macro = std::string(col[2]);
        // At most 20 registers per value.
        if (!scanDecimal(col[3], number) || number < 0 || number > 20)
            failInvalid();
        value->registerCount = static_cast<std::int32_t>(number);
        if (!parseValueType(col[4], value->type))
            failInvalid();
        value->accessKind = findAccessKind(col[7].data(), col[7].size());
        // When the file has no column 8, or its letter gives no access kind, the alternate kind is
        // the primary one, which may itself be null.
        value->alternateAccessKind = hasColumn8 ? findAccessKind(col[8].data(), col[8].size()) : nullptr;
        if (!value->alternateAccessKind)
            value->alternateAccessKind = value->accessKind;
        if (!scanHex(col[9], value->hexValue))
            failInvalid();
        value->unit = std::string(col[10]);
        // Menue and Head rows take brace-enclosed option lists from columns 11 to 13, one per
        // language; any other type has its display format in column 11, required except for
        // Unixtime.
        if (value->type == EValueType::Menue || value->type == EValueType::Head) {
            for (int language = 0; language < 3; ++language) {
                std::string_view text = col[11 + language];
                if (!splitOptions(text, value->options[language]))
                    fail("Menu seltsam:\n " + std::string(text));
            }
        } else {
            value->format = std::string(col[11]);
            if (value->format.empty() && value->type != EValueType::Unixtime)
                failInvalid();
        }
        value->textColumn14 = std::string(col[14]);
        value->textColumn15 = std::string(col[15]);
        value->textColumn16 = std::string(col[16]);
        // An empty text becomes the coordinate's text plus a suffix, so every language has
        // something to show.
        static const char* const kNoText[3] = {": kein Text", ": kein Text", ": no text"};
        for (int language = 0; language < 3; ++language) {
            value->texts[language] = std::string(col[17 + language]);
            if (value->texts[language].empty())
                value->texts[language] = value->coordinate.text() + kNoText[language];
        }
        value->description = std::string(col[20]);
        // Runs last because the warning it may emit names the macro, format and type.
        checkFormat(*value);
        return value;
    }

    // A display format that does not fit its type is replaced by the type's default, and the
    // load reports it: the file is still usable, but its author should hear of the mistake.
    void checkFormat(CDeviceValue& value) const
    {
        // Records a warning with path, line, macro, old format, type name and replacement, then
        // replaces the format; the load goes on.
        auto replace = [&](const char* fitting) {
            matrix.m_loadWarnings.push_back(FillText(LoadText(kTextFormatReplaced),
                                                     {path, std::to_string(line), value.macro, value.format,
                                                      valueTypeName(static_cast<int>(value.type)), fitting}));
            value.format = fitting;
        };
        switch (value.type) {
        case EValueType::Float:
        case EValueType::Double:
            // Any of the letters anywhere in the format counts, e.g. "%.1f" passes and "%d" on a
            // Float becomes "%g".
            if (!containsAny(value.format, "fge"))
                replace("%g");
            break;
        case EValueType::Integer:
        case EValueType::Long:
            // e.g. "%.2f" on an Integer holds none of d, u, x, X and becomes "%d".
            if (!containsAny(value.format, "duxX"))
                replace("%d");
            // Computed after any replacement, and "%d" does not match the unsigned pattern, so a
            // replaced format is always signed.
            value.isUnsigned = unsignedPattern().fullMatch(value.format);
            break;
        default:
            break;
        }
        // Decided by the last character alone, for every type: "%04X" is hexadecimal, "%x h" is
        // not.
        value.isHexadecimal = !value.format.empty()
            && (value.format.back() == 'x' || value.format.back() == 'X');
    }

    // Variants of one macro form a ring through nextVariant, entered from m_headByMacro; a row
    // identical to a ring member is shared, so one descriptor can belong to several versions
    // through its versionMask.
    void merge(std::unique_ptr<CDeviceValue> value)
    {
        value->bitNames = matrix.m_bitValues.find(value->macro, versionNumber);
        CDeviceValue* used = nullptr;
        auto head = matrix.m_headByMacro.find(value->macro);
        if (head == matrix.m_headByMacro.end()) {
            used = adopt(std::move(value));
            // A new macro's first row becomes its ring head and is listed in m_macroHeads.
            matrix.m_macroHeads.push_back(used);
            matrix.m_headByMacro.emplace(used->macro, used);
        } else {
            const CDeviceValue* member = head->second;
            const CDeviceValue* last = member;
            // The walk records each member before moving on, so when it returns to the head, last
            // is the ring's final member.
            do {
                if (member->sameRowAs(*value)) {
                    // Ring members are const pointers; the mutable descriptor is taken from m_all
                    // by its index.
                    used = matrix.m_all[static_cast<std::size_t>(member->index)].get();
                    break;
                }
                last = member;
                member = member->nextVariant;
            } while (member != head->second);
            if (!used) {
                CDeviceValue* lastMember = matrix.m_all[static_cast<std::size_t>(last->index)].get();
                used = adopt(std::move(value));
                // Linking in after the final member keeps the ring closed, with the new row just
                // before the head.
                used->nextVariant = lastMember->nextVariant;
                lastMember->nextVariant = used;
            }
        }
        // Set for reused and new rows alike.
        used->versionMask |= version->versionBit;
        version->descriptors.push_back(used);
    }

    CDeviceValue* adopt(std::unique_ptr<CDeviceValue> value)
    {
        // index is the position in m_all; the cache writes this identity and checks it on reading.
        value->index = static_cast<std::int32_t>(matrix.m_all.size());
        matrix.m_all.push_back(std::move(value));
        return matrix.m_all.back().get();
    }

    void parseText(std::string_view text)
    {
        std::size_t pos = 0;
        std::size_t columnCount = 0;
        bool header = true;
        // A text without any line break is rejected, even if it holds a single row.
        if (text.find_first_of("\r\n") == std::string_view::npos)
            failInvalid();
        line = 0;
        while (pos < text.size()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            std::string_view row = text.substr(pos, end == std::string_view::npos ? end : end - pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            // CR LF counts as one line end, and a lone CR or LF as one each.
            if (end != std::string_view::npos && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
                ++pos;
            // Header, blank and comment lines are counted too, so errors name the file's own line
            // number.
            ++line;
            if (header) {
                header = false;
                continue;
            }
            if (row.empty() || row.front() == '#')
                continue;
            std::vector<std::string_view> cols;
            std::size_t start = 0;
            while (true) {
                // Split on every ';' with no quoting; a trailing ';' adds an empty column.
                std::size_t semicolon = row.find(';', start);
                cols.push_back(row.substr(start, semicolon == std::string_view::npos ? semicolon : semicolon - start));
                if (semicolon == std::string_view::npos)
                    break;
                start = semicolon + 1;
            }
            // The first data row fixes the column count for the whole file.
            if (columnCount == 0)
                columnCount = cols.size();
            else if (cols.size() != columnCount)
                fail("Invalid column count");
            std::array<std::string_view, kColumns> normalised;
            bool hasColumn8 = true;
            normalise(cols, normalised, hasColumn8);
            bool dropped = false;
            auto value = parseRow(normalised, hasColumn8, dropped);
            // Dropped rows were still validated, so a malformed one still fails the load.
            if (!dropped)
                merge(std::move(value));
        }
        line = 0;
    }

    void postProcess()
    {
        // Stable, so rows with equal coordinates keep file order; assignGroups and its equal_range
        // rely on this order.
        std::stable_sort(version->descriptors.begin(), version->descriptors.end(), coordinateLess);
        for (const CDeviceValue* constValue : version->descriptors) {
            // Rows shared with an earlier version already have their source and are skipped.
            if (!constValue->isUnitReference() || constValue->unitSource)
                continue;
            CDeviceValue& value = *matrix.m_all[static_cast<std::size_t>(constValue->index)];
            // The referenced macro is looked up among the ring heads, so the source is that
            // macro's first variant.
            auto source = matrix.m_headByMacro.find(value.unitReferenceMacro());
            if (source == matrix.m_headByMacro.end()) {
                // When the matrix collects missing names, the name is recorded before the load
                // fails.
                if (matrix.m_collectMissing)
                    matrix.findOrCollect(nullptr, value.unitReferenceMacro());
                fail("variable Unit " + value.unit + " not found");
            }
            value.unitSource = source->second;
        }
        // Groups need the sorted descriptor list from above.
        assignGroups(matrix, *version);
        // Then every head in the matrix, from any version, must have a resolved unit source.
        std::stable_sort(matrix.m_macroHeads.begin(), matrix.m_macroHeads.end(), coordinateLess);
        for (const CDeviceValue* head : matrix.m_macroHeads)
            if (head->isUnitReference() && !head->unitSource)
                fail(formatPrintf("variable Unit %s not found, Matrix-version %d", head->unit.c_str(),
                                  versionNumber));
    }

    // Groups of the version's descriptors (in coordinate order) and its head groups.
    static void assignGroups(CVariableMatrix& matrix, CDeviceWerte& version)
    {
        // lastOfLevel[n] is the latest Head at coordinate level n, and lastHead the latest Head of
        // any level.
        std::array<const CDeviceValue*, 4> lastOfLevel{};
        const CDeviceValue* lastHead = nullptr;
        version.headGroups.clear();
        for (const CDeviceValue* constValue : version.descriptors) {
            // This writes into shared descriptors, so a row in several versions keeps the group
            // from the last version processed; rebuildGroups keeps loading's order for this
            // reason.
            CDeviceValue& value = *matrix.m_all[static_cast<std::size_t>(constValue->index)];
            if (value.type != EValueType::Head) {
                // A non-Head row belongs to the most recent Head before it in coordinate order, or
                // to none if it precedes every Head.
                value.group = lastHead;
                continue;
            }
            int level = value.coordinate.level();
            // A Head at level 2 or deeper is grouped under the latest Head one level up; Heads at
            // levels 0 and 1 have no group.
            value.group = level > 1 ? lastOfLevel[static_cast<std::size_t>(level - 1)] : nullptr;
            if (level > 0) {
                lastOfLevel[static_cast<std::size_t>(level)] = &value;
                // A new heading closes the deeper levels of the previous one.
                for (std::size_t deeper = static_cast<std::size_t>(level) + 1; deeper < lastOfLevel.size(); ++deeper)
                    lastOfLevel[deeper] = nullptr;
            }
            lastHead = &value;
            version.headGroups.push_back({&value, {}});
        }
        // The descriptors are in coordinate order, so the rows of a head's first two parts are
        // one contiguous range.
        auto prefixLess = [](const CDeviceValue* a, const CDeviceValue* b) {
            return std::pair(a->coordinate.part[0], a->coordinate.part[1])
                < std::pair(b->coordinate.part[0], b->coordinate.part[1]);
        };
        for (CTreeItem& group : version.headGroups) {
            // Example: head 3.2.0 collects the non-Head rows 3.2.1 and 3.2.7 but not 3.3.1; Head
            // rows in the range, the head itself included, are left out.
            auto [first, last] = std::equal_range(version.descriptors.begin(), version.descriptors.end(), group.head,
                                                  prefixLess);
            for (auto it = first; it != last; ++it)
                if ((*it)->type != EValueType::Head)
                    group.members.push_back(*it);
        }
    }
};

CMatrixBuilder::CMatrixBuilder(CVariableMatrix& matrix)
    : m_matrix(matrix), m_impl(std::make_shared<Impl>(matrix))
{
}

void CMatrixBuilder::addVersionFile(int versionNumber, const std::string& path)
{
    // Checked before reading, so a full matrix fails without opening the file.
    checkVersionCount();
    // errno is cleared so a failure that sets none is reported as ENOENT.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        int error = errno;
        throw CMatrixLoadError(std::strerror(error ? error : ENOENT));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a read error; reaching the end of the file is normal.
    if (in.bad())
        throw CMatrixLoadError(std::strerror(EIO));
    addVersion(versionNumber, path, unscrambleMatrixBytes(bytes));
}

void CMatrixBuilder::addVersion(int versionNumber, const std::string& path, std::string_view utf16Bytes)
{
    checkVersionCount();
    // Only FF FE is accepted, and the mark is stripped before conversion.
    if (utf16Bytes.size() < 2 || static_cast<unsigned char>(utf16Bytes[0]) != 0xFF
        || static_cast<unsigned char>(utf16Bytes[1]) != 0xFE)
        throw CMatrixLoadError(invalidFile(path));
    auto text = convertText(utf16Bytes.substr(2), "UTF-16LE", "UTF-8");
    if (!text)
        throw CMatrixLoadError(invalidFile(path));
    addVersionUtf8(versionNumber, path, *text);
}

void CMatrixBuilder::checkVersionCount() const
{
    // Checked by every entry point, so addVersionUtf8 called directly is bounded too.
    if (m_matrix.m_versions.size() >= CVariableMatrix::kMaxVersions)
        throw CMatrixLoadError("Fatal: Too many DEVICE versions installed");
}

void CMatrixBuilder::addVersionUtf8(int versionNumber, const std::string& path, std::string_view utf8Text)
{
    Impl& impl = *m_impl;
    checkVersionCount();
    auto version = std::make_unique<CDeviceWerte>();
    version->versionNumber = versionNumber;
    version->filePath = path;
    // The bit is the version's position before it is appended, e.g. the third version gets 1 << 2
    // = 4; the cache checks the same rule.
    version->versionBit = std::uint32_t(1) << m_matrix.m_versions.size();
    impl.version = version.get();
    impl.versionNumber = versionNumber;
    impl.path = path;
    m_matrix.m_versions.push_back(std::move(version));
    // The version is registered with the bit names before merge looks names up by this version
    // number.
    m_matrix.m_bitValues.noteVersion(versionNumber);
    impl.parseText(utf8Text);
    impl.postProcess();
    // Indexes are rebuilt from the whole matrix after every added version.
    m_matrix.buildIndexes();
}

void CMatrixBuilder::rebuildGroups(CVariableMatrix& matrix)
{
    // Version order matters: shared descriptors end with the groups of the last version, as after
    // loading.
    for (auto& version : matrix.m_versions)
        Impl::assignGroups(matrix, *version);
}

} // namespace qrn
