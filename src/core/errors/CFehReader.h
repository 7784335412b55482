#pragma once

#include "core/errors/CErrorTable.h"
#include "core/errors/CReportedFiles.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qrn {

class CDevice;
class CMbId;

// The dashboard's own view of a device's errors: the data folder's "gcfeh.csv" in a table of
// 1600 numbers, the error registers "ErrorTab_0".."ErrorTab_99" polled through the dashboard's
// subscriber, and the "#" text variables whose value texts stand in for their entries' texts.
// Main thread only.
class CFehReader {
public:
    static constexpr int kMaxRegisters = 100;
    // A device missing one of the first registers lacks errors the screens rely on.
    static constexpr int kRequiredRegisters = 15;

    // `reported` remembers which broken files were shown already; it outlives the reader.
    CFehReader(std::string errorTablePath, CReportedFiles& reported);

    // Remembers the device and registers its error registers and the "#" text variables it has
    // with `subscriber`. The first attach also counts the registers and loads the file; its
    // problems come back as texts to show: a file that cannot be opened every time, the bad
    // lines of a broken file as one text, once per `reported`.
    std::vector<std::string> Attach(CDevice& device, CMbId& subscriber);

    // Reads the registers from the cache; false as soon as one is not valid (the flags read
    // so far stay, the rest are clear).
    bool Read();

    int FindByName(const std::string& name) const;
    bool IsActive(int number) const;
    int RegisterCount() const { return m_registerCount; }
    const CErrorTable& Table() const { return m_table; }
    // The current text of an error in a language: for a "#" entry the variable's value text,
    // "???" while it has none or when the device's version lacks the variable.
    std::string Text(int number, int language) const;

private:
    std::string m_path;
    CReportedFiles& m_reported;
    CErrorTable m_table{CErrorTable::kReaderSize};
    CDevice* m_device = nullptr;
    bool m_loaded = false;
    int m_registerCount = 0;
    std::vector<bool> m_flags = std::vector<bool>(CErrorTable::kReaderSize);
    std::set<std::string> m_deviceTextVariables;        // the "#" variables the device has
    std::map<std::string, std::string> m_variableTexts; // macro -> value text
};

} // namespace qrn
