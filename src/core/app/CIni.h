#pragma once

#include "core/app/IniDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

// The settings store: one INI file of typed values (see IniDocument), written through at once
// like registry values. Each save re-reads the file under a lock and applies only this
// process's changes, so two instances of the program (one per site) do not undo each other's
// settings. The file is written atomically with mode 0600. Used on the UI thread.
class CIni {
public:
    explicit CIni(std::string path);

    // Reads the file (a missing file is empty). Returns the problems found; bad lines are kept.
    std::vector<std::string> Load();
    const std::string& Path() const { return m_path; }

    // A value of another kind counts as missing.
    std::int32_t ReadInt(const std::string& section, const std::string& key, std::int32_t def) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    std::optional<std::vector<std::uint8_t>> ReadBinary(const std::string& section, const std::string& key) const;

    // Each write is saved at once unless a batch is open. They return an empty text on success,
    // else why the file could not be written (the value is kept in memory and retried with the
    // next save).
    std::string WriteInt(const std::string& section, const std::string& key, std::int32_t value);
    std::string WriteString(const std::string& section, const std::string& key, const std::string& value);
    std::string WriteBinary(const std::string& section, const std::string& key, const std::vector<std::uint8_t>& value);
    std::string DeleteValue(const std::string& section, const std::string& key);
    std::string ClearSection(const std::string& section);
    std::vector<std::string> ListKeys(const std::string& section) const;

    // Holds saves back until the returned guard ends, then saves once.
    class Batch {
    public:
        explicit Batch(CIni& ini) : m_ini(&ini) { ++m_ini->m_batchDepth; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // The result of the save when the batch ended early with Finish().
        std::string Finish();
    private:
        CIni* m_ini;
    };

    std::string Save();

private:
    struct Change {
        enum class Kind { Set, Remove, Clear } kind;
        std::string section;
        std::string key;
        sIniValue value;
    };
    std::string record(Change change);
    static void apply(IniDocument& doc, const Change& change);

    std::string m_path;
    IniDocument m_doc;
    std::vector<Change> m_pending;
    int m_batchDepth = 0;
};

} // namespace qrn
