#pragma once

#include "core/comm/CHttpTransfer.h"

#include <functional>
#include <memory>
#include <string>

namespace qrn {

// Moves the device's "usrmbl.csv" over HTTP: a download into memory or an upload (PUT) of the
// bytes of a list, one at a time. The worker tells `done` (on its own thread) when it has ended;
// the requester then calls Finish() on its own thread for the outcome.
class CUsrMblTransfer {
public:
    enum EDirection : int { kDownload = 0, kUpload = 1 };

    struct sOutcome {
        EDirection direction = kDownload;
        std::string error;  // empty on success, else the transfer's result text
        std::string bytes;  // a download's file
        std::string source; // the address, the source name of a parse
    };

    // A device without an IP address has no web server: nothing can be started.
    CUsrMblTransfer(std::string ipAddress, int httpPort);
    ~CUsrMblTransfer();
    CUsrMblTransfer(const CUsrMblTransfer&) = delete;
    CUsrMblTransfer& operator=(const CUsrMblTransfer&) = delete;

    const std::string& url() const { return m_url; }
    bool available() const { return !m_url.empty(); }
    bool running() const { return m_transfer != nullptr; }

    // Permille of the running transfer, on the worker thread.
    void setProgress(CHttpTransfer::ProgressSink sink) { m_progress = std::move(sink); }

    // Each returns false when no transfer could be started (no address, or one is running).
    bool startDownload(std::function<void()> done);
    bool startUpload(const std::string& bytes, std::function<void()> done);

    // After `done`: the outcome; the transfer is over.
    sOutcome Finish();
    // Stops a running transfer and waits for its worker; no outcome follows.
    void Cancel();

private:
    bool start(EDirection direction, std::function<void()> done, const std::string* upload);

    std::string m_url;
    int m_port;
    CHttpTransfer::ProgressSink m_progress;
    std::unique_ptr<CHttpTransfer> m_transfer;
    EDirection m_direction = kDownload;
};

} // namespace qrn
