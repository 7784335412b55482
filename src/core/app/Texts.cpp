/*
 * Looks up numbered UI texts in a built-in table of German texts filled from an included list. It
 * fills in one kind of placeholder by loading another numbered text.
 */
#include "core/app/Texts.h"

#include <algorithm>
#include <string_view>

namespace qrn {

namespace {

struct BuiltinEntry {
    int id;
    const char8_t* text;
};

constexpr BuiltinEntry kGermanTexts[] = {
#include "de_texts.inc"
};

// The search resumes after the inserted text, so a replacement that contains the searched text
// does not loop; replacing "a" with "aa" in "a" gives "aa".
std::string replaceAll(std::string text, std::string_view what, const std::string& with)
{
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
    return text;
}

} // namespace

// A linear scan in which the first entry with the number wins. The char8_t text is returned as
// plain bytes.
std::string BuiltinText(int id)
{
    for (const auto& e : kGermanTexts)
        if (e.id == id)
            return reinterpret_cast<const char*>(e.text);
    return {};
}

std::string LoadText(int id)
{
    std::string text = BuiltinText(id);
    // Only the first placeholder kind that occurs is replaced (all of its occurrences).
    static constexpr std::pair<std::string_view, int> kPlaceholders[] = {
        {"<DEVICE_NAME>", 756}, {"<DEVICES_NAME>", 1652}, {"<APP_NAME>", 62}};
    for (const auto& [placeholder, textId] : kPlaceholders)
        if (text.find(placeholder) != std::string::npos)
            return replaceAll(text, placeholder, LoadText(textId));
    return text;
}

} // namespace qrn
