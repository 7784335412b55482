#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

// One error number of the error text file.
struct sErrorEntry {
    std::string symbolicName;
    char16_t errorClass = 0;
    // Macro named by a "#" text field; empty otherwise. Whether the variable exists depends on
    // the device's matrix version, so the table keeps it either way.
    std::string textVariable;
    bool defined = false;
    std::string text[3];      // German, English, Russian
    bool operator==(const sErrorEntry&) const = default;
};

struct sErrorTableLoad {
    bool ok = true;
    // Every problem found, each a text to show ("... Syntaxfehler Zeile %d", "BOM fehlt", ...).
    std::vector<std::string> problems;
    int linesRead = 0;
    bool opened = true; // false: the file could not be read at all

    // All problems of the file as one text to show, one line each; empty without problems.
    std::string Report() const;
};

// The error text table "gcfeh.csv": UTF-16LE with byte-order mark, ";"-separated lines of the
// error number, class letter, symbolic name and the German, English and Russian texts. The device
// reports active errors as bits of the registers "ErrorTab_0", "ErrorTab_1", ...: bit j of
// register i is error 16 * i + j.
class CErrorTable {
public:
    static constexpr int kGlobalSize = 1536;  // the error screen's table (96 registers)
    static constexpr int kReaderSize = 1600;  // the dashboard's reader (100 registers)
    static constexpr int kNoData = 9999;

    explicit CErrorTable(int size = kGlobalSize);

    // Loads the file. A bad line is reported and skipped; the lines after it still load. A file
    // that cannot be opened or has no byte-order mark leaves the table unchanged. One shipped
    // file serves every matrix version, so a "#" text variable that a version lacks is no
    // problem of the file: the holder shows "???" for it on such a device.
    sErrorTableLoad Load(const std::string& path);
    sErrorTableLoad Parse(const std::string& bytes, const std::string& pathForMessages);

    int Size() const { return static_cast<int>(m_entries.size()); }
    const sErrorEntry& Entry(int number) const { return m_entries.at(static_cast<size_t>(number)); }

    // The text of an error in a language (0 German, 1 English, 2 Russian); the communication
    // error for 9999; empty outside the table.
    std::string Text(int number, int language) const;

    // Lowest defined error number with that symbolic name, -1 if none.
    int FindByName(const std::string& name) const;

    // Every distinct "#" text variable of the table.
    std::vector<std::string> TextVariables() const;

private:
    std::vector<sErrorEntry> m_entries;
};

// The active errors of one device: a flag per error number plus the no-data flag.
class CActiveErrors {
public:
    explicit CActiveErrors(int size = CErrorTable::kGlobalSize) : m_flags(static_cast<size_t>(size)) {}

    // Evaluates the error registers (index i = "ErrorTab_i"). A register without valid data, or
    // a device whose data is not ok, means no data: the list then shows only the communication
    // error, never "no errors".
    void Evaluate(const std::vector<std::optional<std::uint16_t>>& registers, bool deviceDataOk);

    bool IsActive(int number) const;
    bool NoData() const { return m_noData; }

    // Next active and defined error at or after `position` (advanced past it); 9999 once for no
    // data; -1 at the end.
    int Next(const CErrorTable& table, int& position) const;
    std::vector<int> All(const CErrorTable& table) const;

private:
    std::vector<bool> m_flags;
    int m_registerCount = 0;
    bool m_noData = false;
};

} // namespace qrn
