#pragma once

#include "core/errors/LogExport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qrn {

class CHttpTransfer;

// Where a device's archives are fetched: its web server and the archive password.
struct sArchiveSource {
    std::string ipAddress;   // empty: a serial device, which has no web server
    int httpPort = 80;
    std::string password;    // sent as user "gcuser" when not empty
};

// Fetches one archive of a device over HTTP and turns it into log rows. The download runs on a
// worker thread; `notify` is called there when it has ended, and the owner then calls
// OnTransferFinished on its own thread (the UI thread, or the CLI's main thread), which asks
// for a password on 401 and downloads again, reports a transfer error once, or parses.
class CLog_Base {
public:
    using Notify = std::function<void()>;
    struct sHandlers {
        // The archive password prompt; nullopt when the user cancels it.
        std::function<std::optional<std::string>()> askPassword;
        // A transfer error, shown once per download.
        std::function<void(const std::string&)> warn;
    };
    enum class EOutcome {
        Filled,    // rows are in the table (none for a wrong or truncated archive)
        Retrying,  // a new password was given; another download runs
        Failed,    // the transfer error was reported
        Cancelled, // the password prompt was cancelled: the download ends without a message
    };

    static constexpr const char* kArchiveUser = "gcuser";

    CLog_Base(sArchiveSource source, sHandlers handlers);
    virtual ~CLog_Base();
    CLog_Base(const CLog_Base&) = delete;
    CLog_Base& operator=(const CLog_Base&) = delete;

    // Starts the download; false when the device has no IP address or a download runs.
    bool ReadArchive(Notify notify);
    bool Running() const { return m_transfer != nullptr; }
    // Handles the ended download; `table` receives the rows when it was filled.
    EOutcome OnTransferFinished(sLogTable& table);

    // The header cells and the parsed rows of an archive; an invalid archive gives no rows.
    virtual std::vector<std::string> Header() const = 0;
    virtual void FillGrid(std::span<const std::uint8_t> bytes, sLogTable& table) const = 0;
    virtual std::string ArchivePath() const = 0;

    const std::string& Password() const { return m_source.password; }
    std::string Url() const;

private:
    bool startDownload();

    sArchiveSource m_source;
    sHandlers m_handlers;
    Notify m_notify;
    std::unique_ptr<CHttpTransfer> m_transfer;
};

// The device's event archive: time, mark ("+ W", "- A") and message per event.
class CEvtLog : public CLog_Base {
public:
    CEvtLog(sArchiveSource source, sHandlers handlers, bool isoDates = true);
    std::vector<std::string> Header() const override;
    void FillGrid(std::span<const std::uint8_t> bytes, sLogTable& table) const override;
    std::string ArchivePath() const override { return "/protected/getevtlog?typ=bin"; }

private:
    bool m_isoDates;
};

// The device's parameter archive: time, coordinate and name of the variable at the register
// (through the device's matrix version), old and new value per change.
class CParLog : public CLog_Base {
public:
    struct sVariableName {
        std::string coordinate;
        std::string name;
    };
    using RegisterLookup = std::function<std::optional<sVariableName>(int registerNo)>;

    CParLog(sArchiveSource source, sHandlers handlers, RegisterLookup lookup, bool isoDates = true);
    std::vector<std::string> Header() const override;
    void FillGrid(std::span<const std::uint8_t> bytes, sLogTable& table) const override;
    std::string ArchivePath() const override { return "protected/getparlog?typ=bin"; }

private:
    RegisterLookup m_lookup;
    bool m_isoDates;
};

// Runs a download to its end on the calling thread (password prompts and retries included).
CLog_Base::EOutcome ReadArchiveBlocking(CLog_Base& log, sLogTable& table);

} // namespace qrn
