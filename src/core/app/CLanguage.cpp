/*
 * Switches the display language by index into a fixed table of code, catalog file and locale.
 * SetLanguage sets the display locale categories and loads the language's catalog from the folder
 * given at construction (German has none). It installs the catalog with SetTextCatalog, rereads
 * whether the locale's time format uses AM/PM, and calls onChanged. LanguageOfLocale and
 * DefaultLanguageIndex pick a starting index from environment variables and a machine settings
 * file.
 */
#include "core/app/CLanguage.h"

#include "core/app/CIni.h"
#include "core/base/CMessageLists.h"
#include "core/base/CTextCatalog.h"
#include "core/base/Texts.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace qrn {

namespace {

struct LanguageInfo {
    const char* code;
    const char* catalog; // null: the built-in German texts
    const char* locale;
};

const LanguageInfo kLanguages[] = {
    {"de", nullptr, "de_DE.UTF-8"},
    {"en", "en.tsv", "en_US.UTF-8"},
    {"ru", "ru.tsv", "ru_RU.UTF-8"},
};

// Folds any index into the table's range: 0 and 2 stay, anything else, such as -1 or 7, becomes 1.
int normalise(int index) { return (index == 0 || index == 2) ? index : 1; }

// Only the categories that concern display; LC_NUMERIC stays "C" so that numbers written to
// files keep "." as decimal separator whatever the language.
void setDisplayLocale(const char* locale)
{
    for (int category : {LC_TIME, LC_COLLATE, LC_MESSAGES})
        std::setlocale(category, locale);
}

bool timeFormatHasAmPm()
{
    const char* format = ::nl_langinfo(T_FMT);
    return format && (std::strstr(format, "%p") || std::strstr(format, "%r") || std::strstr(format, "%I")
                      || std::strstr(format, "%l"));
}

} // namespace

CLanguage::CLanguage(std::string catalogFolder) : m_folder(std::move(catalogFolder)) {}

CLanguage::~CLanguage() = default;

const char* CLanguage::Code() const
{
    // Before the first SetLanguage m_index is -1, and the German entry's code is returned.
    return kLanguages[m_index < 0 ? 0 : m_index].code;
}

std::string CLanguage::SetLanguage(int index)
{
    index = normalise(index);
    // m_index starts at -1, so the first call always applies a language.
    if (index == m_index)
        return {};
    const LanguageInfo& info = kLanguages[index];
    setDisplayLocale(info.locale);
    m_index = index;
    std::string error;
    std::shared_ptr<const CTextCatalog> catalog;
    if (info.catalog) {
        std::vector<std::string> warnings;
        catalog = CTextCatalog::LoadFile(m_folder + "/" + info.catalog, warnings);
        // The language stays switched when the catalog fails to load; SetTextCatalog then gets
        // null and the built-in texts are used.
        if (!catalog)
            error = formatPrintf("couldn't load %s", info.catalog);
        for (const auto& w : warnings)
            error += (error.empty() ? "" : "\n") + w;
    }
    SetTextCatalog(std::move(catalog));
    m_twelveHourClock = timeFormatHasAmPm();
    if (onChanged)
        onChanged();
    return error;
}

void CLanguage::Unload()
{
    SetTextCatalog(nullptr);
}

int LanguageOfLocale(const std::string& localeName)
{
    // Cuts at the first "_", "." or "@": "ru_RU.UTF-8" gives "ru", while "C" stays whole and maps
    // to English.
    const std::string primary = localeName.substr(0, localeName.find_first_of("_.@"));
    if (primary == "de")
        return 0;
    if (primary == "ru")
        return 2;
    return 1;
}

int DefaultLanguageIndex(const EnvLookup& env, const std::string& machineSettingsFile)
{
    int index = 1;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The first variable that is set and non-empty decides, and later ones are not read.
        if (auto value = env(name); value && !value->empty()) {
            index = LanguageOfLocale(*value);
            break;
        }
    }
    CIni machine(machineSettingsFile);
    machine.Load();
    return machine.ReadInt("settings", "Sprache", index);
}

} // namespace qrn
