#pragma once

#include "core/params/CParameterFile.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qrn {

class CDevice;
class CValueModel;

// How a run of the parameter writer ends.
enum class EParWriterEnd { NotEnded, Done, Aborted };
// The user's answer to a failed write.
enum class EParWriteChoice { Abort, Retry, Ignore };

// What the writer asks of its owner. All calls come on the owner's thread.
struct sParWriterHooks {
    // A write failed (outcome 1) or the device refused its data (outcome 2, exception 3).
    std::function<EParWriteChoice(const sParWert& entry, int outcome)> askOnError;
    // The access level still allows writing (asked when the run starts and before each write).
    std::function<bool()> mayWrite;
    // One line per written value for the history log.
    std::function<void(const std::string& line)> history;
    // The variable's name as the user reads it (the matrix text of the user's language); unset:
    // the German name.
    std::function<std::string(const sParWert& entry)> nameOf;
};

// The parameter writer's run over a parameter set: one write at a time, in file order, leaving
// out the blacklisted macros. The owner sends the entry Next() names, and hands the write's
// outcome to OnResult, which names the next one; nullptr means the run has ended.
class CParWriter {
public:
    CParWriter(sParSet set, std::set<std::string> blacklist, sParWriterHooks hooks);

    // Starts the run; the first entry to write, or nullptr when the run ended at once.
    const sParWert* Start();
    // The outcome of the entry's write (0 written, 2 refused by the device, other failed).
    const sParWert* OnResult(int outcome);
    // Stops the run: the write in flight completes, its outcome ends the run as aborted.
    void Cancel();

    bool Running() const { return m_running; }
    EParWriterEnd End() const { return m_end; }
    int Index() const { return m_index; }
    int Count() const { return static_cast<int>(m_set.size()); }
    int Written() const { return m_written; }
    const sParSet& Set() const { return m_set; }
    // Text of the status line: the variable being written, then "Fertig" or "Abgebrochen".
    const std::string& Status() const { return m_status; }

private:
    const sParWert* advance();
    std::string nameOf(const sParWert& entry) const;
    void end(EParWriterEnd how);

    sParSet m_set;
    std::set<std::string> m_blacklist;
    sParWriterHooks m_hooks;
    bool m_running = false;
    bool m_cancelled = false;
    int m_index = -1;
    int m_written = 0;
    EParWriterEnd m_end = EParWriterEnd::NotEnded;
    std::string m_status;
};

// Splits a set read from a file into the entries whose access kind is writable on the device and
// the rest (read-only rows of a protocol with version information, or of another device kind),
// which are listed as "coordinate macro" lines.
sParSet WritableEntries(const CVariableMatrix& matrix, const sMatrixDevice& device, const sParSet& set,
                        std::vector<std::string>& skipped);

// The calibration switch: bit 15 of "GC5820Status". Open only when the value is available and
// the bit set.
bool CalibrationSwitchOpen(const CValueModel& model, const CDevice& device);

// Runs a writer to its end on the calling thread: each entry is queued with the device's master
// and its outcome awaited (no outcome within `limit` counts as a failed write). `sent` is told
// of every write queued.
void RunParWriter(CParWriter& writer, CDevice& device, std::chrono::milliseconds limit,
                  const std::function<void(const sParWert&)>& sent = {});

// Writes the reader's log to "prot_errors.csv" beside the parameter file. Returns its path, or
// an empty text and the reason in `error`.
std::string WriteProtErrors(const std::string& parameterFile, const std::string& log, std::string& error);

} // namespace qrn
