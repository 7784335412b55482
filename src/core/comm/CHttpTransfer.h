#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qrn {

// One HTTP request to a device's web server on a worker thread of its own (libcurl's easy
// interface): a download into memory or into a file, or an upload (PUT). The requester creates
// the object, starts one transfer, gets the completion callback on the worker thread (the UI
// turns it into a queued signal) and reads the results afterwards; then it destroys the object.
// Cancel() and the destructor stop the transfer and join the worker.
class CHttpTransfer {
public:
    // Called on the worker thread once the results are in place.
    using Completion = std::function<void(CHttpTransfer&)>;
    // Called on the worker thread with the progress position: permille of this transfer, or in
    // cumulative mode the start position plus the bytes moved so far.
    using ProgressSink = std::function<void(long long position)>;

    static constexpr int kConnectTimeoutMs = 2000;
    // A device's archives and listings are small; a larger answer is not one of them.
    static constexpr long long kDefaultMaxSize = 16LL * 1024 * 1024;

    explicit CHttpTransfer(int port = 80);
    ~CHttpTransfer();
    CHttpTransfer(const CHttpTransfer&) = delete;
    CHttpTransfer& operator=(const CHttpTransfer&) = delete;

    // Credentials are sent (with any authentication method the server offers) only when the
    // password is not empty.
    void SetCredentials(const std::string& user, const std::string& password);
    // Whole transfer time limit in ms; 0 = none (the default), -1 = leave the library's.
    void SetTotalTimeout(int ms) { m_totalTimeoutMs = ms; }
    void SetProgress(ProgressSink sink, bool cumulative = false, long long startPosition = 0);

    // Each starts the worker and returns true; false when a transfer was already started.
    // `maxSize`: largest accepted answer in bytes (0 = no limit).
    bool DownloadToMemory(const std::string& url, Completion done, long long maxSize = kDefaultMaxSize);
    // `maxSize` as for memory (0 = no limit): a longer file ends with "File zu groß".
    bool DownloadToFile(const std::string& url, const std::string& localFile, Completion done, long long maxSize = 0);
    bool Upload(const std::string& url, std::vector<std::uint8_t> data, Completion done);

    // Stops a running transfer (it ends with "Aborted") and waits for the worker. A partly
    // written local file stays.
    void Cancel();

    // Results, valid once the completion callback has run.
    bool IsUnauthorized() const { return m_httpStatus == 401; }
    const std::string& ResultText() const { return m_resultText; }
    int HttpStatus() const { return m_httpStatus; }
    int LibraryResult() const { return m_libraryResult; }
    // Download to memory: the bytes received followed by two zero bytes, so that the buffer also
    // reads as a terminated 8-bit or UTF-16 string; Length() excludes them. A successful empty
    // answer gives a 2-byte zero buffer and length 0.
    const std::vector<std::uint8_t>& Buffer() const { return m_buffer; }
    std::size_t Length() const { return m_length; }
    std::vector<std::uint8_t> TakeBuffer();

private:
    enum class EMode { None, Memory, File, Upload };
    bool start(EMode mode, const std::string& url, Completion done);
    void run();
    void perform();
    void reportProgress(long long done, long long total);

    static std::size_t onDiscard(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onRead(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, long long downTotal, long long downDone, long long upTotal, long long upDone);

    int m_port;
    int m_totalTimeoutMs = 0;
    std::string m_user;
    std::string m_password;
    std::string m_url;
    std::string m_localFile;
    long long m_maxSize = kDefaultMaxSize;
    EMode m_mode = EMode::None;
    Completion m_done;

    ProgressSink m_progress;
    bool m_cumulative = false;
    long long m_progressStart = 0;
    long long m_lastPosition = -1;

    int m_fileFd = -1;      // owned by the worker while it runs
    bool m_tooLarge = false;
    bool m_writeFailed = false;
    std::vector<std::uint8_t> m_upload;
    std::size_t m_uploadPosition = 0;

    std::vector<std::uint8_t> m_buffer;
    std::size_t m_length = 0;
    std::string m_resultText;
    int m_httpStatus = 0;
    int m_libraryResult = 0;

    std::atomic<bool> m_cancel{false};
    std::jthread m_worker;
};

} // namespace qrn
