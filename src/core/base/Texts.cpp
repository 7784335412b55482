/*
 * Provides the numbered texts: the compiled-in German table, an optional catalog shared
 * process-wide behind a mutex, and helpers to fill and compare placeholders. LoadText looks a
 * number up in the current catalog first, falls back to German, then expands at most one kind of
 * name placeholder with another looked-up text. The catalog is handed out as a shared_ptr copy, so
 * a reader keeps its catalog alive while SetTextCatalog swaps in another.
 */
#include "core/base/Texts.h"

#include "core/base/CTextCatalog.h"

#include <algorithm>
#include <mutex>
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

std::mutex g_catalogLock;
std::shared_ptr<const CTextCatalog> g_catalog;

std::string replaceAll(std::string text, std::string_view what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again.
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
    return text;
}

std::string rawText(int id)
{
    // A catalog entry wins even when empty; only a missing number falls back to German.
    if (auto catalog = CurrentTextCatalog())
        if (const std::string* text = catalog->Find(id))
            return *text;
    return BuiltinText(id);
}

} // namespace

std::string BuiltinText(int id)
{
    // Later lines of the table win, as they would in a string table built from it.
    const char8_t* found = nullptr;
    // A linear scan over the whole table that keeps the last match.
    for (const auto& e : kGermanTexts)
        if (e.id == id)
            found = e.text;
    // The table holds char8_t literals, reinterpreted as char to build the std::string.
    return found ? reinterpret_cast<const char*>(found) : std::string();
}

std::string FillText(const std::string& pattern, const std::vector<std::string>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A "%" as the last character has no letter after it and is copied as it is.
        const char letter = i + 1 < pattern.size() && pattern[i] == '%' ? pattern[i + 1] : '\0';
        if (letter == 's' || letter == 'd') {
            // A placeholder without an argument becomes nothing, and extra args are ignored: "%s:
            // %d%%" with {"A"} gives "A: %".
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
        } else if (letter == '%') {
            out += '%';
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string PlaceholdersOf(std::string_view text)
{
    std::string letters;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (text[i + 1] == 's' || text[i + 1] == 'd')
            letters += text[i + 1];
        // Skipping the letter keeps "%%d" from counting as a placeholder, the same reading
        // FillText uses.
        ++i; // "%%" and the letter after a "%" are no start of another placeholder
    }
    return letters;
}

void SetTextCatalog(std::shared_ptr<const CTextCatalog> catalog)
{
    std::lock_guard lock(g_catalogLock);
    g_catalog = std::move(catalog);
}

std::shared_ptr<const CTextCatalog> CurrentTextCatalog()
{
    std::lock_guard lock(g_catalogLock);
    return g_catalog;
}

std::string LoadText(int id)
{
    std::string text = rawText(id);
    // Only the first placeholder kind that occurs is replaced (all of its occurrences).
    static constexpr std::pair<std::string_view, int> kPlaceholders[] = {
        {"<DEVICE_NAME>", 756}, {"<DEVICES_NAME>", 1652}, {"<APP_NAME>", 62}};
    for (const auto& [placeholder, textId] : kPlaceholders)
        if (text.find(placeholder) != std::string::npos)
            return replaceAll(text, placeholder, rawText(textId));
    return text;
}

} // namespace qrn
