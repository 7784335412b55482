#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace qrn {

// Where an ultrasonic meter serves its raw path records: its web server.
//   GET rawpaths        the number of acoustic paths as a decimal text ("8\n"), 404 on a device
//                       without raw path data (an analyser);
//   GET rawpath?path=N  the 6584-byte record of path N (0..7) as application/octet-stream, 404
//                       for a path the device does not have.
struct sRawPathSource {
    std::string ipAddress; // empty: a serial device, which has no web server
    int httpPort = 80;
    bool operator==(const sRawPathSource&) const = default;
};

inline constexpr int kMaxRawPaths = 8;

// The path count answer: a decimal number 0..8, surrounded by white space at most; nullopt for
// anything else.
std::optional<int> ParseRawPathCount(std::string_view answer);

// What a request brought back (handed to the requester on the channel's worker thread).
struct sRawPathAnswer {
    enum class EKind { PathCount, Record };
    EKind kind = EKind::Record;
    int path = -1;          // the record's path index 0..7
    bool ok = false;
    std::string error;      // why not, when !ok ("HTTP 404", "Timeout", ...)
    int pathCount = 0;      // PathCount: the device's paths (0 when it has no such resource)
    std::string record;     // Record: exactly 6584 bytes when ok
    std::int64_t time = 0;  // when the answer arrived, seconds since 1970
};

// One device's queue of raw-path requests, drained in order by one worker thread that fetches
// each over HTTP. A record request for a path already waiting in the queue replaces nothing and
// is dropped; requests of a destroyed channel are not answered. The worker calls `notify` with
// no lock held; the UI turns the call into a queued signal.
class CRawPathChannel {
public:
    using Notify = std::function<void(const sRawPathAnswer&)>;

    static constexpr int kTimeoutMs = 5000;

    explicit CRawPathChannel(sRawPathSource source);
    ~CRawPathChannel();
    CRawPathChannel(const CRawPathChannel&) = delete;
    CRawPathChannel& operator=(const CRawPathChannel&) = delete;

    const sRawPathSource& Source() const { return m_source; }
    bool HasWebServer() const { return !m_source.ipAddress.empty(); }

    // Each returns false (and queues nothing) for a device without a web server or a path
    // outside 0..7.
    bool RequestPathCount(Notify notify);
    bool RequestRecord(int path, Notify notify);
    std::size_t Pending() const;

private:
    struct sRequest {
        sRawPathAnswer::EKind kind;
        int path;
        Notify notify;
    };
    bool enqueue(sRequest request);
    void run(std::stop_token stop);
    sRawPathAnswer perform(const sRequest& request) const;

    sRawPathSource m_source;
    mutable std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::deque<sRequest> m_queue;
    std::jthread m_worker; // last: joined before the queue goes
};

// The channels of the site's devices, one per device, made on first use and made afresh when a
// device's address changes. Keys are the devices' identities (any stable pointer).
class CRawPathChannels {
public:
    std::shared_ptr<CRawPathChannel> For(const void* device, const sRawPathSource& source);
    void Forget(const void* device) { m_channels.erase(device); }

private:
    std::map<const void*, std::shared_ptr<CRawPathChannel>> m_channels;
};

} // namespace qrn
