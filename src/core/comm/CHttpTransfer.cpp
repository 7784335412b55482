/*
 * Runs one libcurl easy transfer on a worker thread. The public download and upload calls store
 * their parameters and go through start, which launches run. run opens the target file if needed,
 * calls perform, settles the memory buffer and the result text, and then calls the completion.
 * perform sets up the handle with static callbacks that get the object back through their user
 * pointer: onWrite fills the buffer or file within the size limit, onRead feeds the upload, and
 * onProgress reports progress and aborts after Cancel. Caller and worker share the object's
 * fields; only m_cancel is atomic.
 */
#include "core/comm/CHttpTransfer.h"

#include "core/base/Texts.h"
#include "core/base/UniqueFd.h"
#include "core/comm/HttpTexts.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace qrn {

namespace {

void initLibraryOnce()
{
    // curl_global_init is not thread-safe: once, before the first worker starts.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Repeats until every byte is written: a short write continues with the rest and an interrupted
// one is retried, while any other error or a zero-byte write reports failure.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

CHttpTransfer::CHttpTransfer(int port) : m_port(port)
{
    initLibraryOnce();
}

CHttpTransfer::~CHttpTransfer()
{
    Cancel();
}

void CHttpTransfer::SetCredentials(const std::string& user, const std::string& password)
{
    m_user = user;
    m_password = password;
}

void CHttpTransfer::SetProgress(ProgressSink sink, bool cumulative, long long startPosition)
{
    m_progress = std::move(sink);
    m_cumulative = cumulative;
    m_progressStart = startPosition;
}

bool CHttpTransfer::DownloadToMemory(const std::string& url, Completion done, long long maxSize)
{
    m_maxSize = maxSize;
    return start(EMode::Memory, url, std::move(done));
}

bool CHttpTransfer::DownloadToFile(const std::string& url, const std::string& localFile, Completion done,
                                   long long maxSize)
{
    m_localFile = localFile;
    m_maxSize = maxSize;
    return start(EMode::File, url, std::move(done));
}

bool CHttpTransfer::Upload(const std::string& url, std::vector<std::uint8_t> data, Completion done)
{
    m_upload = std::move(data);
    m_uploadPosition = 0;
    return start(EMode::Upload, url, std::move(done));
}

bool CHttpTransfer::start(EMode mode, const std::string& url, Completion done)
{
    // m_mode is only set here and never set back to None, so an object runs at most one transfer.
    if (m_mode != EMode::None)
        return false;
    m_mode = mode;
    m_url = url;
    m_done = std::move(done);
    m_buffer.clear();
    m_length = 0;
    m_worker = std::jthread([this] { run(); });
    return true;
}

void CHttpTransfer::Cancel()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

std::vector<std::uint8_t> CHttpTransfer::TakeBuffer()
{
    m_length = 0;
    return std::exchange(m_buffer, {});
}

void CHttpTransfer::run()
{
    // The start position is reported before anything moves, so a display shows the beginning even
    // when the connection fails.
    if (m_progress)
        m_progress(m_cumulative ? m_progressStart : 0);

    UniqueFd file;
    if (m_mode == EMode::File) {
        // The file is truncated at once, so its earlier content is gone even when the download
        // then fails.
        file.reset(::open(m_localFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!file.valid()) {
            m_resultText = FillText(LoadText(28), {m_localFile});
            if (m_done)
                m_done(*this);
            return;
        }
        m_fileFd = file.get();
    }

    perform();
    m_fileFd = -1;
    file.reset();

    if (m_mode == EMode::Memory && m_libraryResult == CURLE_OK && m_length == 0)
        m_buffer.assign(2, 0);
    // A failed download to memory leaves no partial data behind.
    if (m_mode == EMode::Memory && m_libraryResult != CURLE_OK) {
        m_buffer.clear();
        m_length = 0;
    }
    m_resultText = HttpFailureText(m_libraryResult, m_httpStatus);
    if (m_done)
        m_done(*this);
}

void CHttpTransfer::perform()
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        m_libraryResult = CURLE_FAILED_INIT;
        return;
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // 0 switches the progress callback on, and that callback is also where Cancel takes effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CHttpTransfer::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (m_mode != EMode::Upload) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpTransfer::onWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    } else {
        // The server's answer to an upload is not wanted; without a callback the library would
        // print it on the program's standard output.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpTransfer::onDiscard);
    }
    curl_easy_setopt(curl, CURLOPT_PORT, static_cast<long>(m_port));
    // An HTTP status of 400 or above then ends the transfer as an error instead of delivering the
    // error page as data; the status is still read afterwards.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // A stored 0 is passed on, which libcurl takes as no time limit; only -1 skips the option.
    if (m_totalTimeoutMs != -1)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeoutMs));
    // This limit only catches answers that announce their length; onWrite catches the rest.
    if (m_mode != EMode::Upload && m_maxSize > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maxSize));
    const std::string agent = LoadText(1668);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    // Restricts the transfer to plain HTTP, so a URL with another scheme fails.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    if (!m_password.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    if (m_mode == EMode::Upload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_upload.size()));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &CHttpTransfer::onRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
    }

    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // The write callback refuses what the library cannot see coming (an answer without a length
    // that grows past the limit); report it as the library reports an announced one.
    if (result == CURLE_WRITE_ERROR && m_tooLarge)
        result = CURLE_FILESIZE_EXCEEDED;
    // Whatever error the library reports after Cancel, the caller sees it as an abort.
    if (m_cancel && result != CURLE_OK)
        result = CURLE_ABORTED_BY_CALLBACK;
    m_libraryResult = static_cast<int>(result);
    m_httpStatus = static_cast<int>(status);
}

std::size_t CHttpTransfer::onDiscard(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

std::size_t CHttpTransfer::onWrite(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& t = *static_cast<CHttpTransfer*>(self);
    const std::size_t bytes = size * count;
    // Returning 0 makes libcurl stop with CURLE_WRITE_ERROR, which perform turns into the
    // file-size error because m_tooLarge is set.
    if (t.m_maxSize > 0 && static_cast<long long>(t.m_length + bytes) > t.m_maxSize) {
        t.m_tooLarge = true;
        return 0;
    }
    if (t.m_mode == EMode::File) {
        if (!writeAll(t.m_fileFd, data, bytes))
            return 0;
        t.m_length += bytes; // counted only for the size limit
        return bytes;
    }

    try {
        // Two spare bytes hold the terminator. After chunks of 3 and 4 bytes the buffer holds 9
        // bytes: data at 0..6, zeros at 7 and 8, and m_length is 7.
        t.m_buffer.resize(t.m_length + bytes + 2);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::copy(data, data + bytes, t.m_buffer.begin() + static_cast<std::ptrdiff_t>(t.m_length));
    t.m_length += bytes;
    t.m_buffer[t.m_length] = 0;
    t.m_buffer[t.m_length + 1] = 0;
    return bytes;
}

std::size_t CHttpTransfer::onRead(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& t = *static_cast<CHttpTransfer*>(self);
    // Once all of m_upload is sent this returns 0, which tells libcurl the body is complete.
    const std::size_t n = std::min(size * count, t.m_upload.size() - t.m_uploadPosition);
    std::copy_n(t.m_upload.begin() + static_cast<std::ptrdiff_t>(t.m_uploadPosition), n, data);
    t.m_uploadPosition += n;
    return n;
}

int CHttpTransfer::onProgress(void* self, long long downTotal, long long downDone, long long upTotal, long long upDone)
{
    auto& t = *static_cast<CHttpTransfer*>(self);
    // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
    if (t.m_cancel)
        return 1;
    if (t.m_mode == EMode::Upload)
        t.reportProgress(upDone, upTotal);
    else
        t.reportProgress(downDone, downTotal);
    return 0;
}

void CHttpTransfer::reportProgress(long long done, long long total)
{
    if (!m_progress)
        return;
    // In permille mode, 512 of 2048 bytes gives 250 and an unknown total gives 0. Cumulative mode
    // adds the raw byte count to the start position instead. A position equal to the last one is
    // not reported again.
    const long long position = m_cumulative ? m_progressStart + done : (total > 0 ? done * 1000 / total : 0);
    if (position == m_lastPosition)
        return;
    m_lastPosition = position;
    m_progress(position);
}

} // namespace qrn
