/*
 * Turns matrix descriptors into display strings in the matrix's current language. Most getters
 * first ask the matrix for the ring member valid for the device's version through
 * variantForDevice, then read one field of that member, so a descriptor from another version still
 * shows the text of the fitting variant. The option methods use the descriptor as passed, while
 * groupPath follows group links upward and displayName trims a stream number. Only a reference to
 * the matrix is held, so the matrix must outlive this object.
 */
#include "core/matrix/CMatrixTexts.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qrn {

namespace {
constexpr int kTextPath = 867; // "Pfad"

// Lowers byte by byte with std::tolower; the cast to unsigned char keeps bytes above 127 from
// reaching tolower as negative values, and the length never changes, so positions found in the
// copy fit the original.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

std::string CMatrixTexts::text(const CDeviceValue& value, const sMatrixDevice& device) const
{
    return m_matrix.variantForDevice(value, device).texts[static_cast<std::size_t>(m_matrix.language())];
}

std::string CMatrixTexts::unit(const CDeviceValue& value, const sMatrixDevice& device) const
{
    return m_matrix.variantForDevice(value, device).unit;
}

std::string CMatrixTexts::description(const CDeviceValue& value, const sMatrixDevice& device) const
{
    return m_matrix.variantForDevice(value, device).description;
}

std::string CMatrixTexts::format(const CDeviceValue& value, const sMatrixDevice& device) const
{
    return m_matrix.variantForDevice(value, device).format;
}

std::string CMatrixTexts::typeName(const CDeviceValue& value, const sMatrixDevice& device) const
{
    return valueTypeName(static_cast<int>(m_matrix.variantForDevice(value, device).type));
}

std::string CMatrixTexts::coordinateText(const CDeviceValue& value, const sMatrixDevice& device) const
{
    return m_matrix.variantForDevice(value, device).coordinate.text();
}

std::string CMatrixTexts::optionText(const CDeviceValue& value, int index) const
{
    const auto& options = value.options[static_cast<std::size_t>(m_matrix.language())];
    if (index < 0 || static_cast<std::size_t>(index) >= options.size())
        return formatPrintf("??%d", index);
    return options[static_cast<std::size_t>(index)];
}

int CMatrixTexts::optionIndex(const CDeviceValue& value, const std::string& text) const
{
    // Each language list is searched in turn and the first hit wins, so a text present in two
    // lists returns its position in the earlier one.
    for (const auto& options : value.options) {
        auto found = std::find(options.begin(), options.end(), text);
        if (found != options.end())
            return static_cast<int>(found - options.begin());
    }
    return -1;
}

std::string CMatrixTexts::treeLabel(const CDeviceValue& value, const sMatrixDevice& device) const
{
    return formatPrintf("%s   %s", coordinateText(value, device).c_str(), text(value, device).c_str());
}

std::string CMatrixTexts::groupPath(const CDeviceValue& value, const sMatrixDevice& device) const
{
    const auto language = static_cast<std::size_t>(m_matrix.language());
    std::vector<const CDeviceValue*> heads;
    // A Head's chain is at most three levels deep; the bound guards against a cycle.
    for (const CDeviceValue* head = m_matrix.variantForDevice(value, device).group; head && heads.size() < 16;
         head = head->group)
        heads.push_back(head);
    std::string path;
    // Heads were gathered innermost first; walking them backwards puts the outermost first, so a
    // chain where A holds B and B holds the value gives "A->B".
    for (auto it = heads.rbegin(); it != heads.rend(); ++it) {
        if (!path.empty())
            path += "->";
        path += (*it)->texts[language];
    }
    return path;
}

std::string CMatrixTexts::bitName(const CBitNames& entry, int bit) const
{
    return CBitValues::bitName(entry, bit, m_matrix.language());
}

std::string CMatrixTexts::displayName(const sBitNameEntry& row) const
{
    const CDeviceValue* first = nullptr;
    for (const CDeviceValue* value : row.streams)
        if (value) {
            first = value;
            break;
        }
    if (!first)
        return {};
    std::string name = first->texts[static_cast<std::size_t>(m_matrix.language())];
    // Only rows whose entry has a digit position belong to a numbered family; the others keep the
    // full text.
    if (!row.entry || row.entry->digitPosition < 0)
        return name;
    const std::string word = LoadText(kTextPath);
    if (word.empty())
        return name;
    std::size_t found = lower(name).find(lower(word));
    if (found == std::string::npos)
        return name;
    // Erases from just after the word through any spaces and hyphens plus one digit, so "Word - 2
    // Level" becomes "Word Level"; only a single digit goes, so "Word 12" becomes "Word2".
    std::size_t pos = found + word.size();
    std::size_t end = pos;
    while (end < name.size() && (name[end] == ' ' || name[end] == '-'))
        ++end;
    if (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
        ++end;
    name.erase(pos, end - pos);
    return name;
}

} // namespace qrn
