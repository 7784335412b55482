/*
 * Downloads a device archive over HTTP and turns it into log rows, driven either by the owner's
 * thread or to completion by ReadArchiveBlocking. ReadArchive starts a transfer whose end calls
 * the stored notify on the worker thread. The owner then calls OnTransferFinished, which takes the
 * transfer and either retries with a newly prompted password on 401, warns on a transfer error, or
 * lets the subclass's Header and FillGrid build the table. CEvtLog and CParLog differ only in
 * archive path, columns and the parser they call.
 */
#include "core/errors/CLog_Base.h"

#include "core/base/Texts.h"
#include "core/comm/CHttpTransfer.h"
#include "core/comm/HttpTexts.h"
#include "core/errors/DeviceArchive.h"

#include <condition_variable>
#include <mutex>

namespace qrn {

namespace {

std::optional<std::time_t> rowTime(std::int64_t time)
{
    // Rows whose time fails ArchiveTimePlausible carry no time.
    if (!ArchiveTimePlausible(time))
        return std::nullopt;
    return static_cast<std::time_t>(time);
}

} // namespace

CLog_Base::CLog_Base(sArchiveSource source, sHandlers handlers)
    : m_source(std::move(source)), m_handlers(std::move(handlers))
{
}

CLog_Base::~CLog_Base() = default;

std::string CLog_Base::Url() const
{
    return DeviceHttpUrl(m_source.ipAddress, m_source.httpPort, ArchivePath());
}

bool CLog_Base::ReadArchive(Notify notify)
{
    // A running transfer or an empty URL refuses a new start without touching the stored notify.
    if (m_transfer || Url().empty())
        return false;
    m_notify = std::move(notify);
    return startDownload();
}

bool CLog_Base::startDownload()
{
    m_transfer = std::make_unique<CHttpTransfer>(m_source.httpPort);
    m_transfer->SetCredentials(kArchiveUser, m_source.password);
    // The callback captures its own copy of notify, so it does not reach into this object from the
    // worker thread.
    Notify notify = m_notify;
    return m_transfer->DownloadToMemory(Url(), [notify](CHttpTransfer&) {
        if (notify)
            notify();
    });
}

CLog_Base::EOutcome CLog_Base::OnTransferFinished(sLogTable& table)
{
    if (!m_transfer)
        return EOutcome::Failed;
    // Moving the transfer out makes Running false and lets a retry install a new one; the old one
    // is destroyed on return.
    std::unique_ptr<CHttpTransfer> transfer = std::move(m_transfer);
    transfer->Cancel(); // the worker has posted its end; this only joins it

    if (transfer->IsUnauthorized()) {
        // A cancelled prompt ends the download: repeating it without a password would only
        // bring the next 401 and the next prompt.
        std::optional<std::string> password = m_handlers.askPassword ? m_handlers.askPassword() : std::nullopt;
        if (!password)
            return EOutcome::Cancelled;
        m_source.password = *password;
        // The retry's start result is not checked; its end arrives through the same notify.
        startDownload();
        return EOutcome::Retrying;
    }
    if (!transfer->ResultText().empty()) {
        if (m_handlers.warn)
            m_handlers.warn(transfer->ResultText());
        return EOutcome::Failed;
    }
    // The table is reset only here; rows come from the first Length() bytes of the buffer, and an
    // invalid archive leaves them empty.
    table.header = Header();
    table.rows.clear();
    table.rowTimes.clear();
    FillGrid(std::span(transfer->Buffer().data(), transfer->Length()), table);
    return EOutcome::Filled;
}

CEvtLog::CEvtLog(sArchiveSource source, sHandlers handlers, bool isoDates)
    : CLog_Base(std::move(source), std::move(handlers)), m_isoDates(isoDates)
{
}

std::vector<std::string> CEvtLog::Header() const
{
    return {LoadText(897), LoadText(2319), LoadText(3100)};
}

void CEvtLog::FillGrid(std::span<const std::uint8_t> bytes, sLogTable& table) const
{
    const auto entries = ParseEventArchive(bytes);
    if (!entries)
        return;
    for (const sEventEntry& e : *entries) {
        table.rows.push_back({ArchiveTimeText(e.time, m_isoDates), e.mark, e.text});
        table.rowTimes.push_back(rowTime(e.time));
    }
}

CParLog::CParLog(sArchiveSource source, sHandlers handlers, RegisterLookup lookup, bool isoDates)
    : CLog_Base(std::move(source), std::move(handlers)), m_lookup(std::move(lookup)), m_isoDates(isoDates)
{
}

std::vector<std::string> CParLog::Header() const
{
    return {LoadText(897), LoadText(2301), LoadText(22), LoadText(669), LoadText(668)};
}

void CParLog::FillGrid(std::span<const std::uint8_t> bytes, sLogTable& table) const
{
    const auto entries = ParseParameterArchive(bytes);
    if (!entries)
        return;
    for (const sParameterEntry& e : *entries) {
        const std::optional<sVariableName> variable = m_lookup ? m_lookup(e.registerNo) : std::nullopt;
        table.rows.push_back({ArchiveTimeText(e.time, m_isoDates), variable ? variable->coordinate : "???",
                              variable ? variable->name : "???", e.oldValue, e.newValue});
        table.rowTimes.push_back(rowTime(e.time));
    }
}

CLog_Base::EOutcome ReadArchiveBlocking(CLog_Base& log, sLogTable& table)
{
    // Every download of this run (the first and each retry) ends with one notify.
    struct Ends {
        std::mutex lock;
        std::condition_variable changed;
        int count = 0;
    };
    // Shared ownership keeps the counter alive for every copy of the callback.
    auto ends = std::make_shared<Ends>();
    if (!log.ReadArchive([ends] {
            std::lock_guard guard(ends->lock);
            ++ends->count;
            ends->changed.notify_all();
        }))
        return CLog_Base::EOutcome::Failed;
    for (int handled = 0;; ++handled) {
        {
            std::unique_lock guard(ends->lock);
            // Waiting on a count instead of a single signal means an end that arrives before the
            // wait is not missed; each retry's end raises the count once more.
            ends->changed.wait(guard, [&] { return ends->count > handled; });
        }
        const CLog_Base::EOutcome outcome = log.OnTransferFinished(table);
        // Filled, Failed and Cancelled end the run; Retrying waits for the new download's end.
        if (outcome != CLog_Base::EOutcome::Retrying)
            return outcome;
    }
}

} // namespace qrn
