/*
 * Runs a remote-panel session in the background. Tick on the owner's thread starts one worker per
 * attempt; the worker resolves, connects and logs in, then decodes screen updates into the
 * framebuffer. The owner's thread sends pointer and key events on the same socket, and
 * m_socketLock guards that socket among worker, senders and Disconnect. The worker takes the raw
 * descriptor once, and it stays valid because the socket is reset only after the worker is joined.
 * The worker sets m_ended; the next Tick joins that worker and sets the retry pause.
 */
#include "core/remote/CVncClient.h"

#include "core/base/Texts.h"
#include "core/remote/CVNCException.h"
#include "core/remote/CVncSocketSource.h"
#include "core/remote/CVncUpdateDecoder.h"
#include "core/remote/VncAuth.h"
#include "core/remote/VncTexts.h"
#include "core/remote/VncWire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>

namespace qrn {

namespace {

// How often a pending connect looks whether it was told to stop.
constexpr int kConnectPollMs = 100;

bool resolve(const std::string& host, in_addr& address)
{
    // A dotted IPv4 text is used as is. Anything else goes through a name lookup limited to IPv4
    // stream addresses, and the first result is used.
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
        return false;
    address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    ::freeaddrinfo(result);
    return true;
}

void setBlocking(int fd, bool blocking)
{
    // Only O_NONBLOCK changes; the other status flags are kept.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

} // namespace

// image and log are kept by reference and must outlive the client. The given clock drives only the
// retry timing; the connect timeout reads the steady clock directly.
CVncClient::CVncClient(CVncFramebuffer& image, CVncLog& log, sVncClientEvents events,
                       std::function<Clock::time_point()> clock)
    : m_image(image)
    , m_log(log)
    , m_events(std::move(events))
    , m_clock(std::move(clock))
{
}

CVncClient::~CVncClient()
{
    // Joins any running worker, so no thread touches the members after destruction.
    Disconnect();
}

void CVncClient::SetHost(std::string host, int port)
{
    m_host = std::move(host);
    m_port = port;
}

int CVncClient::RetrySecondsLeft() const
{
    // Rounds up: 4.2 s left shows 5, and a time already past shows 0.
    const auto left = std::chrono::ceil<std::chrono::seconds>(m_retryAt - m_clock()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void CVncClient::ResetRetry()
{
    m_retryAt = m_clock();
}

void CVncClient::collectEndedAttempt()
{
    // The worker sets m_ended only near its end, so a running attempt is left alone here.
    if (!m_worker.joinable() || !m_ended)
        return;
    m_worker.join(); // it has finished its work: no waiting here
    {
        std::lock_guard lock(m_socketLock);
        // The socket is dropped only after the join, so the worker's raw descriptor stayed valid
        // throughout.
        m_socket.reset();
    }
    // Every ended attempt, failed or lost, delays the next by kRetryPause, five seconds.
    m_retryAt = m_clock() + kRetryPause;
}

void CVncClient::Tick()
{
    // Asking for the password may show a dialog whose event loop runs the timer again.
    if (m_busy)
        return;
    // Done clears m_busy on every return path, including the early ones below.
    m_busy = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{m_busy};
    collectEndedAttempt();
    // Nothing starts while a worker exists, before the pause ends, or without a password source.
    if (m_worker.joinable() || m_clock() < m_retryAt || !m_passwordSource)
        return;
    std::optional<CVncSecret> password = m_passwordSource();
    // A refused or empty password leaves m_retryAt unchanged, so the next tick asks again.
    if (!password || password->Empty())
        return;
    // Both flags are reset before the thread exists. A previous Disconnect left m_closing set, and
    // the worker reads it from its start.
    m_closing = false;
    m_ended = false;
    ++m_attempts;
    // The secret moves into the thread's lambda and from there into run.
    m_worker = std::jthread([this, secret = std::move(*password)](std::stop_token stop) mutable {
        run(stop, std::move(secret));
    });
}

void CVncClient::Disconnect()
{
    // Setting m_closing first makes a connectSocket that has not stored its socket yet give up,
    // and keeps send from writing.
    m_closing = true;
    {
        std::lock_guard lock(m_socketLock);
        // Shutting the socket down wakes a worker blocked in a read or write. The descriptor is
        // not closed yet, since the worker may still use it.
        if (m_socket.valid())
            ::shutdown(m_socket.get(), SHUT_RDWR);
    }
    if (m_worker.joinable()) {
        // The stop request ends the connect wait within one 100 ms poll slice, and ends the
        // receive loop before its next message.
        m_worker.request_stop();
        m_worker.join();
    }
    {
        std::lock_guard lock(m_socketLock);
        m_socket.reset();
    }
    m_loggedIn = false;
    // Clearing m_ended and setting m_retryAt to now skips the retry pause, so the next Tick may
    // reconnect at once.
    m_ended = false;
    m_retryAt = m_clock();
}

void CVncClient::run(std::stop_token stop, CVncSecret password)
{
    // The local copy keeps whether this attempt logged in, since m_loggedIn is cleared before it
    // is reported.
    bool loggedIn = false;
    try {
        if (connectSocket(stop)) {
            int fd = -1;
            {
                std::lock_guard lock(m_socketLock);
                // Only the number is taken under the lock; the socket stays owned by m_socket.
                fd = m_socket.get();
            }
            login(password, fd);
            m_loggedIn = loggedIn = true;
            CVncSocketSource io(fd, m_log, m_closing);
            CVncUpdateDecoder decoder(io, m_image, m_log);
            // Each pass decodes one server message and reports it. The loop ends on a stop request
            // or on an exception from a failed read, as after Disconnect's shutdown.
            while (!stop.stop_requested()) {
                decoder.ReadMessage();
                if (m_events.screenUpdated)
                    m_events.screenUpdated();
            }
        }
    } catch (const CVNCException&) {
        // Logged where it happened (a quiet one needs no words).
    }
    // Cleared on every way out; login may already have cleared it.
    password.Clear();
    m_loggedIn = false;
    // A loss is reported only for a session that had logged in and was not ended by Disconnect.
    if (loggedIn && !m_closing)
        m_log.Add(VncText(EVncText::ConnectionLost), sLogEntry::kNotice);
    // m_ended is set before the callback, so a Tick prompted by the callback finds the attempt
    // ready to collect.
    m_ended = true;
    if (m_events.attemptEnded)
        m_events.attemptEnded(loggedIn);
}

bool CVncClient::connectSocket(std::stop_token stop)
{
    if (m_host.empty()) {
        m_log.Add(VncText(EVncText::NoAddress), sLogEntry::kError);
        return false;
    }
    in_addr address{};
    if (!resolve(m_host, address)) {
        m_log.Add(FillText(VncText(EVncText::BadAddress), {m_host}), sLogEntry::kError);
        return false;
    }
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        m_log.Add(VncText(EVncText::NoSocket) + ": " + SocketErrorText(errno), sLogEntry::kError);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int raw = fd.get();
    {
        std::lock_guard lock(m_socketLock);
        // Checked under the lock, so a Disconnect that already ran its shutdown cannot miss this
        // socket. On this return the local UniqueFd closes it.
        if (m_closing)
            return false;
        m_socket = std::move(fd);
    }
    m_log.Add(VncText(EVncText::Connecting) + "...", sLogEntry::kNotice);
    // The socket is non-blocking only for the connect, so the wait below can run in slices;
    // blocking mode returns once connected.
    setBlocking(raw, false);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr = address;
    peer.sin_port = htons(static_cast<std::uint16_t>(m_port));
    int error = 0;
    if (::connect(raw, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            // Wait in short slices, so that Disconnect never waits for a slow peer.
            const auto deadline = Clock::now() + kConnectTimeout;
            // ETIMEDOUT is the result if the deadline passes with no answer. kConnectTimeout is
            // ten seconds of the steady clock.
            error = ETIMEDOUT;
            while (!stop.stop_requested() && Clock::now() < deadline) {
                pollfd p{raw, POLLOUT, 0};
                const int ready = ::poll(&p, 1, kConnectPollMs);
                if (ready < 0 && errno != EINTR) {
                    error = errno;
                    break;
                }
                // Writable means the connect finished; SO_ERROR then holds 0 on success or the
                // reason it failed.
                if (ready > 0) {
                    socklen_t length = sizeof error;
                    ::getsockopt(raw, SOL_SOCKET, SO_ERROR, &error, &length);
                    break;
                }
            }
            // A stopped attempt ends quietly, with no log entry.
            if (stop.stop_requested())
                throw QuietException();
        }
    }
    if (error != 0) {
        m_log.Add(VncText(EVncText::ConnectFailed) + ": " + SocketErrorText(error), sLogEntry::kError);
        return false;
    }
    // Blocking again for CVncSocketSource's reads and writes.
    setBlocking(raw, true);
    m_log.Add(VncText(EVncText::Connected), sLogEntry::kNotice);
    return true;
}

void CVncClient::login(CVncSecret& password, int fd)
{
    m_log.Add(VncText(EVncText::Login) + "...", sLogEntry::kNotice);
    CVncSocketSource io(fd, m_log, m_closing);
    try {
        VncChallenge challenge{};
        io.Read(challenge.data(), challenge.size());
        VncChallenge response = VncResponse(challenge, password.Text());
        // The password has done its work; it must not outlive the attempt in memory.
        password.Clear();
        io.Write(response.data(), response.size());
        std::uint8_t result = 0;
        // The one result byte is read before the client init is sent.
        io.Read(&result, 1);
        // The device takes any byte as client init; byte 8 of the response is what it gets.
        const std::uint8_t init = response[8];
        // The response is wiped once its byte 8 is copied out.
        OPENSSL_cleanse(response.data(), response.size());
        io.Write(&init, 1);
    } catch (const CVNCException& e) {
        // A quiet exception means the socket is being closed, so no failure is logged. Every kind
        // is rethrown to end run.
        if (e.Kind() != CVNCException::EKind::Quiet)
            m_log.Add(VncText(EVncText::LoginFailed), sLogEntry::kError);
        throw;
    }
    m_log.Add(VncText(EVncText::LoginOk), sLogEntry::kNotice);
}

bool CVncClient::SendPointer(std::uint8_t buttons, int x, int y)
{
    // Encodes the event in its wire form and sends it through the shared send path.
    const auto bytes = EncodeVncPointerEvent(buttons, x, y);
    return send(bytes.data(), bytes.size());
}

bool CVncClient::SendKey(std::uint16_t code, bool pressed)
{
    const auto bytes = EncodeVncKeyEvent(code, pressed);
    return send(bytes.data(), bytes.size());
}

bool CVncClient::send(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(m_socketLock);
    // Refuses while not logged in, without a socket, or while closing. The lock also keeps
    // Disconnect from resetting the socket mid-send.
    if (!m_loggedIn || !m_socket.valid() || m_closing)
        return false;
    m_log.Add("  writing " + std::to_string(size) + " bytes", sLogEntry::kTrace);
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. Only the first call is non-blocking;
    // once part of an event is out, the rest follows in blocking calls, so the stream never
    // carries half an event.
    std::size_t sent = 0;
    while (sent < size) {
        // A few bytes into a healthy socket's buffer; a full buffer (a device that stopped
        // reading) must not stall the user interface, so the event is given up instead.
        const ssize_t n = ::send(m_socket.get(), data + sent, size - sent, MSG_NOSIGNAL | (sent ? 0 : MSG_DONTWAIT));
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full buffer on the first call also ends here as a send error, and the event is
        // dropped.
        m_log.Add(VncText(EVncText::SendError) + ": " + SocketErrorText(errno), sLogEntry::kError);
        return false;
    }
    return true;
}

} // namespace qrn
