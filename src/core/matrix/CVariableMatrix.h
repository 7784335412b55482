#pragma once

#include "core/matrix/CBitValues.h"
#include "core/matrix/CDeviceValue.h"
#include "core/matrix/CDeviceWerte.h"
#include "core/matrix/sAccessKind.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrn {

// Where the matrix comes from and where it is kept.
struct sMatrixFolders {
    std::string programFolder; // shipped ".zqx", ".csv" and bit-name files
    std::string appDataFolder; // per-user folder; the cache "zqxcache.bin" lives here
    std::string matrixFolder() const { return appDataFolder + "/zqx"; }
};

// The variable matrix: every installed matrix version and the descriptors they share. Loaded
// once at start-up and read-only afterwards, so readers on any thread need no lock (only the
// collect-missing list changes later, on the main thread).
class CVariableMatrix {
public:
    static constexpr std::size_t kMaxVersions = 32;
    static constexpr char kEdition = 's';

    CVariableMatrix() = default;
    CVariableMatrix(const CVariableMatrix&) = delete;
    CVariableMatrix& operator=(const CVariableMatrix&) = delete;

    // The whole load: copies shipped files, takes the cache when it is up to date, else parses
    // every matrix file and rewrites the cache. Throws CMatrixLoadError with the text to show.
    void load(const sMatrixFolders& folders);
    bool loadedFromCache() const { return m_loadedFromCache; }

    // UI language index used by the text operations: 0 German, 1 English, 2 Russian.
    void setLanguage(int language) { m_language = (language >= 0 && language <= 2) ? language : 0; }
    int language() const { return m_language; }

    // Receives the one warning the lookups can give ("variant for device" without a variant).
    void setWarningHandler(std::function<void(const std::string&)> handler) { m_warn = std::move(handler); }

    // ---- lookups ("device or none": a null device searches the macro heads)
    const CDeviceValue* find(const sMatrixDevice* device, std::string_view macro) const;
    const CDeviceValue* findIgnoreCase(const sMatrixDevice& device, std::string_view macro) const;
    const CDeviceValue* findByRegister(const sMatrixDevice* device, int registerNo) const;
    const CDeviceValue* findOrCollect(const sMatrixDevice* device, std::string_view macro);
    const CDeviceValue& variantForDevice(const CDeviceValue& value, const sMatrixDevice& device) const;
    bool existsForDevice(const CDeviceValue& value, const sMatrixDevice& device) const;
    // Access kind in force for the device (its alternate kind when the device asks for it).
    const sAccessKind* accessKind(const CDeviceValue& value, const sMatrixDevice& device) const;
    // Installed version with the lowest number in which some ring member is valid.
    const CDeviceWerte* firstVersion(const CDeviceValue& value) const;

    // What the last parse of the matrix files found wrong but could mend (a display format that
    // does not fit its type), one text per problem; empty after a load from the cache.
    const std::vector<std::string>& loadWarnings() const { return m_loadWarnings; }

    // ---- collecting names the screens look up but the device's version lacks
    void setCollectMissing(bool on) { m_collectMissing = on; }
    bool collectMissing() const { return m_collectMissing; }
    const std::vector<std::string>& missingMacros() const { return m_missing; }
    // One line per collected name; clears the collection.
    std::string missingReport();

    // ---- contents
    std::size_t versionCount() const { return m_versions.size(); }
    const CDeviceWerte& versionAt(std::size_t i) const { return *m_versions[i]; }
    const CDeviceWerte* version(int versionNumber) const;
    std::size_t descriptorCount() const { return m_all.size(); }
    const CDeviceValue& descriptorAt(std::size_t i) const { return *m_all[i]; }
    const std::vector<const CDeviceValue*>& macroHeads() const { return m_macroHeads; }
    const CBitValues& bitValues() const { return m_bitValues; }

private:
    friend class CMatrixBuilder;
    friend class CMatrixCache;

    const CDeviceWerte* versionOf(const sMatrixDevice* device) const;
    void clear();
    void buildIndexes();

    std::vector<std::unique_ptr<CDeviceValue>> m_all;
    std::vector<const CDeviceValue*> m_macroHeads;
    std::vector<std::unique_ptr<CDeviceWerte>> m_versions;
    CBitValues m_bitValues;
    std::unordered_map<std::string_view, const CDeviceValue*> m_headByMacro;

    bool m_collectMissing = false;
    std::vector<std::string> m_missing;
    std::vector<std::string> m_loadWarnings;
    int m_language = 0;
    bool m_loadedFromCache = false;
    std::function<void(const std::string&)> m_warn;
    mutable std::atomic<bool> m_variantWarned{false};
};

} // namespace qrn
