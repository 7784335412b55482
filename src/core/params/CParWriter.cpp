/*
 * Writes a parameter set to a device one entry at a time. CParWriter is a state machine: Start and
 * OnResult each return the next entry to send, or null once the run has ended. advance skips
 * blacklisted macros and checks cancel and the access level before offering an entry. RunParWriter
 * is a blocking driver that queues each entry's registers with the device's master and waits on a
 * CWriteOutcome for the result. The remaining functions filter writable entries, read the
 * calibration switch and store the error log.
 */
#include "core/params/CParWriter.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/params/DeviceFiles.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace qrn {

CParWriter::CParWriter(sParSet set, std::set<std::string> blacklist, sParWriterHooks hooks)
    : m_set(std::move(set)), m_blacklist(std::move(blacklist)), m_hooks(std::move(hooks))
{
}

void CParWriter::end(EParWriterEnd how)
{
    m_running = false;
    m_end = how;
    // Text 3635 on Done, text 3636 for every other end.
    m_status = LoadText(how == EParWriterEnd::Done ? 3635 : 3636);
}

const sParWert* CParWriter::Start()
{
    // A writer runs once: after any end, or while a run is going, Start returns null and changes
    // nothing.
    if (m_end != EParWriterEnd::NotEnded || m_running)
        return nullptr;
    m_running = true;
    m_index = 0;
    return advance();
}

const sParWert* CParWriter::advance()
{
    // The loop begins at `m_index` as the caller left it. OnResult has already stepped past a
    // written or ignored entry, while Retry leaves the index alone so the same entry comes again.
    for (;; ++m_index) {
        // Cancel is checked before every offered entry, so a cancel during a successful write ends
        // the run here.
        if (m_cancelled) {
            end(EParWriterEnd::Aborted);
            return nullptr;
        }
        if (m_index >= Count()) {
            end(EParWriterEnd::Done);
            return nullptr;
        }
        const sParWert& entry = m_set[static_cast<std::size_t>(m_index)];
        // Blacklisted entries are passed over silently: not counted as written and no hook is
        // called.
        if (m_blacklist.count(entry.variable->macro))
            continue;
        // The level may have dropped since the run started (a log-out in another window).
        if (m_hooks.mayWrite && !m_hooks.mayWrite()) {
            // This abort bypasses end(), so the status keeps text 3641 rather than the aborted
            // text.
            m_status = LoadText(3641);
            m_running = false;
            m_end = EParWriterEnd::Aborted;
            return nullptr;
        }
        m_status = nameOf(entry);
        return &entry;
    }
}

std::string CParWriter::nameOf(const sParWert& entry) const
{
    return m_hooks.nameOf ? m_hooks.nameOf(entry) : entry.variable->texts[0];
}

const sParWert* CParWriter::OnResult(int outcome)
{
    // An outcome outside a running run is ignored: null is returned and no state changes.
    if (!m_running || m_index < 0 || m_index >= Count())
        return nullptr;
    const sParWert& entry = m_set[static_cast<std::size_t>(m_index)];
    if (outcome == 0) {
        ++m_written;
        if (m_hooks.history)
            m_hooks.history(FillText("%s (%s) %s %s: %s", {nameOf(entry), entry.variable->macro,
                                                          LoadText(3644), LoadText(668), entry.text}));
        ++m_index;
        return advance();
    }
    // After Cancel, a failed write ends the run without asking the owner.
    if (m_cancelled) {
        end(EParWriterEnd::Aborted);
        return nullptr;
    }
    // Without an askOnError hook every failure aborts.
    const EParWriteChoice choice = m_hooks.askOnError ? m_hooks.askOnError(entry, outcome) : EParWriteChoice::Abort;
    switch (choice) {
    case EParWriteChoice::Retry:
        // Retry re-offers the same entry, again passing the cancel and level checks in advance.
        return advance();
    case EParWriteChoice::Ignore:
        // Ignore moves past the failed entry without counting it as written.
        ++m_index;
        return advance();
    case EParWriteChoice::Abort:
        break;
    }
    end(EParWriterEnd::Aborted);
    return nullptr;
}

void CParWriter::Cancel()
{
    m_cancelled = true;
}

sParSet WritableEntries(const CVariableMatrix& matrix, const sMatrixDevice& device, const sParSet& set,
                        std::vector<std::string>& skipped)
{
    sParSet writable;
    for (const sParWert& entry : set) {
        // An entry without a variable is dropped without being listed; one whose access kind is
        // missing or read-only is listed as "coordinate macro".
        const sAccessKind* kind = entry.variable ? matrix.accessKind(*entry.variable, device) : nullptr;
        if (kind && kind->writable)
            writable.push_back(entry);
        else if (entry.variable)
            skipped.push_back(entry.variable->coordinate.text() + " " + entry.variable->macro);
    }
    return writable;
}

bool CalibrationSwitchOpen(const CValueModel& model, const CDevice& device)
{
    const sMatrixDevice md = device.MatrixDevice();
    const CDeviceValue* status = model.Matrix().find(&md, "GC5820Status");
    std::int32_t word = 0;
    // False when the variable is missing or its value cannot be read as an integer; 0x8000 tests
    // bit 15.
    return status && model.ValueAsInteger(status, device, word) && (word & 0x8000) != 0;
}

namespace {

// Waits for the outcome of one queued write.
class CWriteOutcome : public IMbWriteResultTarget {
public:
    // The mutex lets the outcome be delivered from another thread than the one in wait; the second
    // argument is ignored.
    void OnMbWriteResult(int outcome, int) override
    {
        std::lock_guard lock(m_lock);
        m_outcome = outcome;
        m_done.notify_all();
    }
    int wait(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_lock);
        // The predicate covers an outcome that arrived before wait began (returns at once) and
        // spurious wake-ups; -1 means no outcome yet.
        m_done.wait_for(lock, limit, [this] { return m_outcome >= 0; });
        // A timeout turns into `kMbWriteFailed`, which OnResult handles like any failed write.
        return m_outcome < 0 ? kMbWriteFailed : m_outcome;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    int m_outcome = -1;
};

} // namespace

void RunParWriter(CParWriter& writer, CDevice& device, std::chrono::milliseconds limit,
                  const std::function<void(const sParWert&)>& sent)
{
    for (const sParWert* entry = writer.Start(); entry;) {
        auto data = std::make_shared<sMbWriteData>();
        // At most the write buffer's capacity is copied; longer register data is cut to fit.
        const std::size_t bytes = std::min(entry->registers.size(), data->data.size());
        std::memcpy(data->data.data(), entry->registers.data(), bytes);
        auto outcome = std::make_shared<CWriteOutcome>();
        // The register count is the byte count halved, so an odd byte count leaves its last byte
        // out of the count.
        device.Master().QueueWrite(entry->variable->registerNo, static_cast<int>(bytes / 2), data, outcome);
        if (sent)
            sent(*entry);
        // The outcome object is shared with the master, so a result arriving after the timeout
        // still finds a live target.
        entry = writer.OnResult(outcome->wait(limit));
    }
}

std::string WriteProtErrors(const std::string& parameterFile, const std::string& log, std::string& error)
{
    const std::string path = FolderOfPath(parameterFile) + "/prot_errors.csv";
    // On failure the reason is replaced by text 28 with the path, and the empty return marks the
    // failure.
    if (const std::string reason = writeFileAtomically(path, log); !reason.empty()) {
        error = FillText(LoadText(28), {path});
        return {};
    }
    return path;
}

} // namespace qrn
