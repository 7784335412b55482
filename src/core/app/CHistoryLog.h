#pragma once

#include "core/app/AppFolders.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

struct sHistoryEntry {
    std::string time;
    std::string device;
    std::string op;
    std::string message;
    bool operator==(const sHistoryEntry&) const = default;
};

// The history log "gchist.csv" in AppDataFolder: who changed what on which device, logins and
// logouts. UTF-8 with byte-order mark, header "time;device;op;msg", one ";"-separated line per
// entry. Used on the UI thread.
class CHistoryLog {
public:
    static constexpr const char* kFileName = "gchist.csv";
    static constexpr const char* kHeader = "time;device;op;msg";

    CHistoryLog(std::string appDataFolder, std::string userDataFolder);

    void SetUserDataFolder(std::string folder) { m_userDataFolder = std::move(folder); }
    // The file's path; a log left in the user data folder by older versions is moved first.
    std::string Path() const;

    // Appends one line; a file that cannot be written is ignored. Field separators and line
    // breaks in the texts are replaced, so that every line reads back as one entry.
    void AddLine(const std::string& device, const std::string& message) const;
    std::vector<sHistoryEntry> Read() const;
    // Moves the file to the trash; returns an empty text on success, else the reason.
    std::string Delete(const EnvLookup& env) const;

    // The operator field: the logged-in user, else the level's word (see CAccessControl).
    std::function<std::string()> operatorName;
    // Clock for the time field; tests may replace it.
    std::function<std::time_t()> now;

private:
    std::string m_appDataFolder;
    std::string m_userDataFolder;
};

// Entries of a history file's contents: the first line is skipped; lines with exactly four
// fields give entries, others are skipped (and counted in `skipped` when given).
std::vector<sHistoryEntry> ParseHistory(std::string_view content, std::size_t* skipped = nullptr);

} // namespace qrn
