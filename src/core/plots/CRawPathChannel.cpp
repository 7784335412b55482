/*
 * Fetches a meter's raw acoustic-path data over HTTP on a background thread. Callers queue
 * path-count or record requests; one worker takes them in order, runs each as a blocking download
 * with a timeout, and passes the answer to that request's callback. The callers and the worker
 * share the queue under one mutex, and the condition variable wakes the worker for new work or a
 * stop. CRawPathChannels keeps one channel per device key and replaces it when the source changes.
 */
#include "core/plots/CRawPathChannel.h"

#include "core/comm/CHttpTransfer.h"
#include "core/comm/HttpTexts.h"
#include "core/plots/RawPathRecord.h"

#include <ctime>
#include <future>

namespace qrn {

// Trims spaces, tabs, CR and LF, then accepts one or two digits up to kMaxRawPaths: "8\n" gives 8,
// "12" fails the range check, "007" the length check and "-1" the digit check.
std::optional<int> ParseRawPathCount(std::string_view answer)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!answer.empty() && isSpace(answer.front()))
        answer.remove_prefix(1);
    while (!answer.empty() && isSpace(answer.back()))
        answer.remove_suffix(1);
    if (answer.empty() || answer.size() > 2)
        return std::nullopt;
    int value = 0;
    for (char c : answer) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxRawPaths)
        return std::nullopt;
    return value;
}

CRawPathChannel::CRawPathChannel(sRawPathSource source) : m_source(std::move(source))
{
    // Without an address no thread is started; enqueue refuses in that case too, so no request
    // ever waits for a worker that does not exist.
    if (HasWebServer())
        m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
}

CRawPathChannel::~CRawPathChannel()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        // Wakes a worker blocked in the wait so it sees the stop and returns instead of taking
        // another request.
        m_wake.notify_all();
        m_worker.join();
    }
}

bool CRawPathChannel::RequestPathCount(Notify notify)
{
    return enqueue({sRawPathAnswer::EKind::PathCount, -1, std::move(notify)});
}

bool CRawPathChannel::RequestRecord(int path, Notify notify)
{
    if (path < 0 || path >= kMaxRawPaths)
        return false;
    return enqueue({sRawPathAnswer::EKind::Record, path, std::move(notify)});
}

std::size_t CRawPathChannel::Pending() const
{
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

bool CRawPathChannel::enqueue(sRequest request)
{
    if (!HasWebServer())
        return false;
    {
        std::lock_guard lock(m_lock);
        // A path asked for again before its first request ran is read once.
        for (const sRequest& waiting : m_queue)
            if (waiting.kind == request.kind && waiting.path == request.path)
                return true;
        // Reached only when no waiting request has the same kind and path; a duplicate returns
        // true above with its notify discarded, so only the queued request's callback gets the
        // answer.
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
    return true;
}

void CRawPathChannel::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        sRequest request;
        {
            std::unique_lock lock(m_lock);
            // The stop-aware wait returns false only when a stop arrives while the queue is empty;
            // the request is moved out and popped under the lock so perform runs without holding
            // it.
            if (!m_wake.wait(lock, stop, [this] { return !m_queue.empty(); }))
                return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        const sRawPathAnswer answer = perform(request);
        // An answer finished after a stop was requested is not delivered, so no callback runs
        // while the channel is being destroyed.
        if (!stop.stop_requested() && request.notify)
            request.notify(answer);
    }
}

sRawPathAnswer CRawPathChannel::perform(const sRequest& request) const
{
    sRawPathAnswer answer;
    answer.kind = request.kind;
    answer.path = request.path;
    const std::string resource = request.kind == sRawPathAnswer::EKind::PathCount
                                     ? std::string("rawpaths")
                                     : "rawpath?path=" + std::to_string(request.path);
    CHttpTransfer transfer(m_source.httpPort);
    transfer.SetTotalTimeout(kTimeoutMs);
    // The completion callback sets this promise; waiting on it blocks the worker until the
    // transfer ends and keeps `finished`, captured by reference, alive for that callback.
    std::promise<void> finished;
    const bool started = transfer.DownloadToMemory(DeviceHttpUrl(m_source.ipAddress, m_source.httpPort, resource),
                                                   [&finished](CHttpTransfer&) { finished.set_value(); },
                                                   static_cast<long long>(sRawPathRecord::kSize) + 1);
    if (started)
        finished.get_future().wait();
    answer.time = static_cast<std::int64_t>(std::time(nullptr));
    if (!started) {
        answer.error = "no transfer";
        return answer;
    }
    const std::string bytes(reinterpret_cast<const char*>(transfer.Buffer().data()), transfer.Length());
    const bool httpOk = transfer.LibraryResult() == 0 && transfer.HttpStatus() == 200;
    if (!httpOk) {
        // Statuses of 400 and above read as "HTTP 404" and so on; a library failure or any other
        // status uses the transfer's result text.
        answer.error = transfer.HttpStatus() >= 400 ? "HTTP " + std::to_string(transfer.HttpStatus())
                                                     : transfer.ResultText();
        return answer;
    }
    if (request.kind == sRawPathAnswer::EKind::PathCount) {
        const std::optional<int> count = ParseRawPathCount(bytes);
        answer.ok = count.has_value();
        answer.pathCount = count.value_or(0);
        if (!answer.ok)
            answer.error = "bad path count";
        return answer;
    }
    answer.ok = bytes.size() == sRawPathRecord::kSize;
    if (answer.ok)
        answer.record = bytes;
    else
        answer.error = "record of " + std::to_string(bytes.size()) + " bytes";
    return answer;
}

std::shared_ptr<CRawPathChannel> CRawPathChannels::For(const void* device, const sRawPathSource& source)
{
    auto& channel = m_channels[device];
    // A changed address or port makes a new channel; holders of the old shared pointer keep it
    // until they release it, and its destructor stops its worker.
    if (!channel || channel->Source() != source)
        channel = std::make_shared<CRawPathChannel>(source);
    return channel;
}

} // namespace qrn
