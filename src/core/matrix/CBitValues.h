#pragma once

#include "core/matrix/CBitNames.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

struct CDeviceWerte;

// The status-bit name table, filled from "bitnames_de.xml", "bitnames_en.xml" and
// "bitnames_ru.xml". Entries never move once added (descriptors point at them).
class CBitValues {
public:
    static constexpr const char* kFileNames[3] = {"bitnames_de.xml", "bitnames_en.xml",
                                                  "bitnames_ru.xml"};

    // Loads the three files of `folder` in their order (German first). Missing or broken files
    // add nothing.
    void loadFolder(const std::string& folder);
    // Adds to (language 0) or completes (languages 1, 2) the table from one file.
    void loadFile(const std::string& path, int language);
    // Same from a document in memory (used by the file loader and the fuzzer).
    void loadDocument(std::string_view xml, int language);

    // First entry that fits the macro in the version, or nullptr.
    const CBitNames* find(const std::string& macro, int version) const;

    // Name of `bit` in `language`; empty for a bit outside 0..15.
    static std::string bitName(const CBitNames& entry, int bit, int language);

    // Status words of the descriptors of `version` (status-only: entries with the status flag).
    std::vector<sBitNameEntry> statusWords(const CDeviceWerte& version, bool statusOnly) const;

    std::size_t size() const { return m_entries.size(); }
    const CBitNames& at(std::size_t i) const { return m_entries[i]; }
    CBitNames& append(CBitNames entry);
    void clear() { m_entries.clear(); m_highestVersion = 0; }

    // Highest matrix version number seen while loading.
    int highestVersion() const { return m_highestVersion; }
    void noteVersion(int version) { if (version > m_highestVersion) m_highestVersion = version; }

private:
    CBitNames* findExact(const std::string& macro, int firstVersion, int lastVersion);

    std::deque<CBitNames> m_entries;
    int m_highestVersion = 0;
};

} // namespace qrn
