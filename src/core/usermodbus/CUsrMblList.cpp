/*
 * Keeps the rows of a user Modbus list and, beside them, one checked state per row. Every method
 * that changes the rows or the lookup ends in validate(), which rebuilds all states from scratch,
 * so states() matches rows() one to one. A row is checked on three points: its register text must
 * be a plain decimal number, its type's first letter must name a known format whose registers fit,
 * and its macro must be found by the lookup, which also fills the name column. Overlaps are
 * checked only between neighbours in list order. cellMessage turns the stored state of one cell
 * into the text shown for it.
 */
#include "core/usermodbus/CUsrMblList.h"

#include "core/base/Texts.h"
#include "core/usermodbus/UsrMblFile.h"
#include "core/usermodbus/UsrMblTypes.h"

#include <algorithm>
#include <set>

namespace qrn {

namespace {

// Registers are numbered 0..65535. The same value clamps parsed numbers and places unparsable rows
// behind all others when sorting.
constexpr int kRegisterSpace = 65536;
// Text ids passed to LoadText for the cell messages.
constexpr int kTextMacroNotFound = 27;
constexpr int kTextRegister = 3870;
constexpr int kTextRegisterRange = 3884;
constexpr int kTextRegisterOverlap = 3885;
constexpr int kTextValidTypes = 3886;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// " %d" and nothing after it.
bool registerOf(const std::string& cell, int& out)
{
    // Blanks around the number are allowed, but anything else around it is not: " 12 " parses,
    // while "12a" and "1 2" do not.
    const std::string_view text = trimmed(cell);
    if (text.empty())
        return false;
    std::size_t pos = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-')
        negative = text[pos++] == '-';
    // A sign on its own is not a number.
    if (pos == text.size())
        return false;
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9')
            return false;
        // The value is clamped at 65536 while it is read, so a long run of digits cannot overflow.
        // "99999999999" gives 65536 and "-70000" gives -65536; the range check in validate rejects
        // both.
        value = std::min<long long>(value * 10 + (text[pos] - '0'), kRegisterSpace);
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

std::optional<sUsrMblType> typeOf(const std::string& cell)
{
    const std::string_view text = trimmed(cell);
    // Only the first non-blank character decides the format and the rest is ignored, so "float"
    // counts as 'f'.
    return text.empty() ? std::nullopt : FindUsrMblType(text[0]);
}

} // namespace

CUsrMblList::CUsrMblList(UsrMblLookup lookup) : m_lookup(std::move(lookup)) {}

void CUsrMblList::setLookup(UsrMblLookup lookup)
{
    m_lookup = std::move(lookup);
    validate();
}

bool CUsrMblList::allValid() const
{
    // An empty list counts as all valid.
    return std::all_of(m_states.begin(), m_states.end(), [](const sUsrMblRowState& s) { return s.valid(); });
}

void CUsrMblList::setRows(std::vector<sUsrMblRow> rows)
{
    m_rows = std::move(rows);
    validate();
}

void CUsrMblList::append(const std::string& macro)
{
    // The name stays empty here; validate fills it in from the lookup.
    m_rows.push_back(sUsrMblRow{std::string(), macro, std::string(), std::string()});
    validate();
}

void CUsrMblList::setCell(std::size_t row, int column, const std::string& text)
{
    // An unknown row or the name column leaves both the rows and the states untouched.
    if (row >= m_rows.size())
        return;
    sUsrMblRow& r = m_rows[row];
    switch (column) {
    case kUsrMblRegister: r.registerText = text; break;
    case kUsrMblMacro: r.macro = text; break;
    case kUsrMblType: r.typeText = text; break;
    default: return; // the name comes from the matrix
    }
    validate();
}

void CUsrMblList::remove(std::vector<std::size_t> rows)
{
    // Duplicates collapse in the set. Positions past the end never match a row, so they are
    // ignored.
    const std::set<std::size_t> gone(rows.begin(), rows.end());
    std::vector<sUsrMblRow> kept;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!gone.count(i))
            kept.push_back(std::move(m_rows[i]));
    m_rows = std::move(kept);
    validate();
}

void CUsrMblList::move(std::vector<std::size_t> rows, std::size_t before)
{
    // Keeps the first occurrence of each in-range position, in the order given. That order becomes
    // the order of the moved block.
    std::vector<std::size_t> picked;
    for (std::size_t r : rows)
        if (r < m_rows.size() && std::find(picked.begin(), picked.end(), r) == picked.end())
            picked.push_back(r);
    if (picked.empty())
        return;
    std::vector<sUsrMblRow> moving;
    std::vector<sUsrMblRow> rest;
    std::size_t insertAt = 0;
    // The moving rows are copied out first. The loop below only moves the other rows out of
    // m_rows.
    for (std::size_t r : picked)
        moving.push_back(m_rows[r]);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // insertAt counts the unmoved rows in front of `before`. Moving {0} before 2 in A B C D
        // gives rest B C D with insertAt 1, so the result is B A C D. If `before` is itself a
        // moved row, the block lands where that row was.
        if (i == before)
            insertAt = rest.size();
        if (std::find(picked.begin(), picked.end(), i) == picked.end())
            rest.push_back(std::move(m_rows[i]));
    }
    // A `before` at or past the end is never met in the loop, so the block goes to the end.
    if (before >= m_rows.size())
        insertAt = rest.size();
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(insertAt), moving.begin(), moving.end());
    m_rows = std::move(rest);
    validate();
}

void CUsrMblList::sortByRegister()
{
    auto key = [](const sUsrMblRow& row) {
        int reg = 0;
        // The key is the parsed number wherever the text parses, negatives included; unparsable
        // text gets 65537, behind every parsed key. stable_sort keeps equal keys in their current
        // order.
        return registerOf(row.registerText, reg) ? reg : kRegisterSpace + 1;
    };
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&key](const sUsrMblRow& a, const sUsrMblRow& b) { return key(a) < key(b); });
    validate();
}

void CUsrMblList::applyDefaults()
{
    for (sUsrMblRow& row : m_rows) {
        // Without a lookup, or for an unknown macro, the row is left as it is.
        const std::optional<sUsrMblVariable> variable = m_lookup ? m_lookup(row.macro) : std::nullopt;
        if (!variable)
            continue;
        int reg = 0;
        // Only a register that does not parse or is outside 0..65535 is replaced. A valid but
        // overlapping register is kept.
        if (!registerOf(row.registerText, reg) || reg < 0 || reg >= kRegisterSpace)
            row.registerText = std::to_string(variable->registerNo);
        // The type is replaced only when its first letter names no format. A variable type without
        // a letter leaves the cell as it is.
        if (!typeOf(row.typeText))
            if (const std::optional<char> letter = UsrMblLetterOf(variable->type))
                row.typeText = std::string(1, *letter);
    }
    validate();
}

void CUsrMblList::enumerate()
{
    // The first row is never rewritten; each row sets the next one's register. Row 0 at 100 with
    // 'f' (2 registers) makes row 1 "102"; row 1 with 'd' (4) then makes row 2 "106".
    for (std::size_t i = 0; i + 1 < m_rows.size(); ++i) {
        int reg = 0;
        const std::optional<sUsrMblType> type = typeOf(m_rows[i].typeText);
        // Stops at the first row without a parsed type and register, at a negative register, or
        // where reg plus its count would pass 65536.
        if (!type || !registerOf(m_rows[i].registerText, reg) || reg < 0 || reg + type->registerCount > kRegisterSpace)
            break;
        m_rows[i + 1].registerText = std::to_string(reg + type->registerCount);
    }
    validate();
}

void CUsrMblList::validate()
{
    // Every state is reset first, so flags such as overlapping left over from the previous check
    // do not survive.
    m_states.assign(m_rows.size(), sUsrMblRowState{});
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        sUsrMblRow& row = m_rows[i];
        sUsrMblRowState& state = m_states[i];
        if (const std::optional<sUsrMblType> type = typeOf(row.typeText)) {
            state.typeValid = true;
            state.registerCount = type->registerCount;
        }
        int reg = 0;
        // An entry must also end inside the register space: a float at 65535 has no second half.
        state.registerValid = registerOf(row.registerText, reg) && reg >= 0 && reg < kRegisterSpace &&
                              (!state.typeValid || reg + state.registerCount <= kRegisterSpace);
        // registerNo is 0 whenever the register is invalid, so later code must test registerValid
        // first.
        state.registerNo = state.registerValid ? reg : 0;
        const std::optional<sUsrMblVariable> variable = m_lookup ? m_lookup(row.macro) : std::nullopt;
        state.macroKnown = variable.has_value();
        // The name is rewritten on every check, so a name read from a file is replaced or, for an
        // unknown macro, cleared.
        row.name = variable ? variable->name : std::string();
    }
    // Both rows of a colliding pair are marked: either of them may be the one to move.
    for (std::size_t i = 1; i < m_rows.size(); ++i) {
        const sUsrMblRowState& before = m_states[i - 1];
        sUsrMblRowState& state = m_states[i];
        // Needs a valid register and type in the row before but only a valid register in this one.
        // Previous at 100 with 'f' covers 100..101, so 101 collides and 102 does not. A row lower
        // than its predecessor, such as 50 after 100, collides as well.
        if (before.registerValid && before.typeValid && state.registerValid &&
            state.registerNo < before.registerNo + before.registerCount) {
            state.overlapping = true;
            m_states[i - 1].overlapping = true;
        }
    }
}

std::string CUsrMblList::cellMessage(std::size_t row, int column) const
{
    if (row >= m_states.size())
        return {};
    const sUsrMblRowState& state = m_states[row];
    switch (column) {
    case kUsrMblRegister:
        // An invalid register gets the range message; an invalid register is never marked
        // overlapping, because the overlap check requires a valid one.
        if (!state.registerValid)
            return LoadText(kTextRegisterRange);
        return state.overlapping ? LoadText(kTextRegisterOverlap) : std::string();
    case kUsrMblMacro:
        // The macro as typed is filled into the not-found text.
        return state.macroKnown ? std::string() : FillText(LoadText(kTextMacroNotFound), {m_rows[row].macro});
    case kUsrMblType:
        return state.typeValid ? std::string()
                               : LoadText(kTextValidTypes) + " ," + LoadText(kTextRegister) + ": " + kUsrMblTypeHelp;
    default:
        return {};
    }
}

} // namespace qrn
