#pragma once

#include "core/app/AppFolders.h"

#include <functional>
#include <string>

namespace qrn {

// The UI language: 0 German (built-in texts), 1 English, 2 Russian. Catalogs live in
// ProgramFolder + "/lang" as "en.tsv" and "ru.tsv".
class CLanguage {
public:
    explicit CLanguage(std::string catalogFolder);
    ~CLanguage();
    CLanguage(const CLanguage&) = delete;
    CLanguage& operator=(const CLanguage&) = delete;

    // Switches the language; nothing happens when it is already in force. Any index other than
    // 0 and 2 means English. Returns "couldn't load <file>" when the catalog is missing (the
    // built-in German texts are then used) or the catalog's malformed lines, else an empty text.
    std::string SetLanguage(int index);
    // Drops the catalog (at exit).
    void Unload();

    int Current() const { return m_index; }
    // "de", "en" or "ru": names language-specific files and folders.
    const char* Code() const;
    // Whether the language's locale writes times with AM/PM.
    bool Uses12HourClock() const { return m_twelveHourClock; }

    // Called after every switch (the language-changed broadcast).
    std::function<void()> onChanged;

private:
    std::string m_folder;
    int m_index = -1;
    bool m_twelveHourClock = false;
};

// The language of a locale name such as "de_DE.UTF-8": de 0, ru 2, anything else 1.
int LanguageOfLocale(const std::string& localeName);

// The language used when the user has chosen none: by the user's locale (LC_ALL, LC_MESSAGES,
// LANG), replaced by the machine-wide value "Sprache" of section "settings" in
// `machineSettingsFile` when that holds an integer.
int DefaultLanguageIndex(const EnvLookup& env, const std::string& machineSettingsFile);

} // namespace qrn
