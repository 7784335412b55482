/*
 * Modbus TCP client for one endpoint, plus two helpers the serial transport also uses. Open
 * connects without blocking so the stop event or new settings can end the wait; afterwards the
 * socket blocks under send and receive time limits. Each SendRequest takes a new transaction id.
 * ReceiveResponse reads an MBAP header and body under one deadline, drops answers to recent
 * earlier ids, and closes the connection when the stream is out of step. Broken connections raise
 * the shared reconnect flag.
 */
#include "core/comm/CModbusTcpTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/base/CMessageLists.h"

namespace qrn {

std::string SystemErrorText(int error)
{
    return std::system_category().message(error);
}

// Never negative: a passed deadline gives 0, and 999.6 ms left is cut down to 999.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

namespace {

struct ConnectErrorText {
    int error;
    const char* text;
};

// The connect failures a user meets most, in the words the log has always shown.
constexpr ConnectErrorText kConnectErrorTexts[] = {
    {EAFNOSUPPORT, "Socket connect: Addresses in the specified family cannot be used with this socket."},
    {ENETUNREACH, "Socket connect: The network cannot be reached from this host at this time."},
    {ENOBUFS, "Socket connect: No buffer space is available. The socket cannot be connected."},
    {ETIMEDOUT, "Socket connect: An attempt to connect timed out without establishing a connection."},
    {ECONNREFUSED, "Socket connect: The attempt to connect was forcefully rejected."},
};

// Splits milliseconds into seconds and microseconds, e.g. 2500 ms becomes 2 s and 500000 µs.
void setTimeout(int fd, int option, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Only O_NONBLOCK changes; the other file flags are kept.
void setBlocking(int fd, bool blocking)
{
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

} // namespace

CModbusTcpTransport::CModbusTcpTransport(sTransportContext context) : m_context(std::move(context)) {}

void CModbusTcpTransport::log(const std::string& text) const
{
    if (m_context.log)
        m_context.log(text);
}

void CModbusTcpTransport::SetEndpoint(std::string address, std::uint16_t port)
{
    m_address = std::move(address);
    m_port = port;
}

// A negative descriptor leaves the transport closed.
void CModbusTcpTransport::AdoptConnectedSocket(int fd)
{
    m_socket.reset(fd);
    m_connected = fd >= 0;
}

// The transaction counter is kept, so ids go on rising across connections.
void CModbusTcpTransport::Close()
{
    m_socket.reset();
    m_connected = false;
    m_awaitingAnswer = false;
}

// An empty text closes silently; Open passes one when a stop or new settings ended the connect, or
// SO_ERROR could not be read.
bool CModbusTcpTransport::connectFailed(const std::string& text)
{
    if (!text.empty())
        log(text);
    Close();
    return false;
}

bool CModbusTcpTransport::Open()
{
    Close();
    UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock.valid())
        return connectFailed(formatPrintf("Create Socket: %s", SystemErrorText(errno).c_str()));
    if (m_address.empty())
        return connectFailed("IP-Address missing");

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    // A dotted IPv4 address is used directly; anything else is resolved as a host name and the
    // first IPv4 result is taken.
    if (::inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(m_address.c_str(), nullptr, &hints, &found) != 0 || !found)
            return connectFailed(formatPrintf("Invalid IP-Address %s", m_address.c_str()));
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }

    // Non-blocking connect, waited for together with the stop event, so that stopping the
    // master never waits for the system's connect time-out.
    setBlocking(sock.get(), false);
    if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS)
            return connectFailed(formatPrintf("Socket connect: %s", SystemErrorText(errno).c_str()));
        pollfd waits[3] = {{sock.get(), POLLOUT, 0},
                           {m_context.stop ? m_context.stop->Fd() : -1, POLLIN, 0},
                           {m_context.newSettings ? m_context.newSettings->Fd() : -1, POLLIN, 0}};
        // The wait has no time limit: only the connect finishing or failing, the stop event or new
        // TCP settings end it, and a signal restarts it.
        int n;
        do
            n = ::poll(waits, 3, -1);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return connectFailed(
                formatPrintf("Socket connect: WaitForMultipleEvents failed %s", SystemErrorText(errno).c_str()));
        // Stop and new settings take precedence even when the connect finished at the same moment.
        if ((waits[1].revents | waits[2].revents) & POLLIN)
            return connectFailed({});
        if (!(waits[0].revents & (POLLOUT | POLLERR | POLLHUP)))
            return connectFailed("Socket connect: Timeout");
        // With the connect finished, SO_ERROR is 0 on success or the failure reason; the common
        // reasons get the fixed texts of kConnectErrorTexts.
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            return connectFailed({});
        if (error != 0) {
            for (const auto& e : kConnectErrorTexts)
                if (e.error == error)
                    return connectFailed(e.text);
            return connectFailed(formatPrintf("Socket connect: %s", SystemErrorText(error).c_str()));
        }
    }

    // Blocking again so send and recv obey the SO_SNDTIMEO and SO_RCVTIMEO limits set next.
    // TCP_NODELAY sends each short request at once rather than holding it to merge with later
    // data.
    setBlocking(sock.get(), true);
    log(formatPrintf("Socket connected to %s port %d", m_address.c_str(), m_port));
    const sModbusTimings defaults;
    const sModbusTimings& t = m_context.timings ? *m_context.timings : defaults;
    setTimeout(sock.get(), SO_RCVTIMEO, t.tcpReceiveTimeoutMs);
    setTimeout(sock.get(), SO_SNDTIMEO, t.tcpSendTimeoutMs);
    int one = 1;
    ::setsockopt(sock.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_socket = std::move(sock);
    m_connected = true;
    return true;
}

bool CModbusTcpTransport::SendRequest(std::span<std::uint8_t> buffer, std::size_t pduLength)
{
    // The id moves on and the answer is marked awaited before sending, so a failed send still uses
    // up an id. MSG_NOSIGNAL turns a closed peer into a send error instead of SIGPIPE.
    ++m_lastTransactionId;
    m_awaitingAnswer = true;
    auto frame = modbus::EncodeTcpFrame(buffer.first(pduLength), m_lastTransactionId);
    ssize_t sent = ::send(m_socket.get(), frame.data(), frame.size(), MSG_NOSIGNAL);
    if (sent < 0) {
        log(formatPrintf("Send : %s", SystemErrorText(errno).c_str()));
        if (m_context.reconnect)
            *m_context.reconnect = true;
        return false;
    }
    // A short send leaves the peer with part of a frame, so a reconnect is requested.
    if (static_cast<std::size_t>(sent) != frame.size()) {
        log(formatPrintf("Send failed nbytes=%d buflen+6=%d", static_cast<int>(sent), static_cast<int>(frame.size())));
        if (m_context.reconnect)
            *m_context.reconnect = true;
        return false;
    }
    return true;
}

// Each poll uses the time left to the caller's deadline, so all reads of one ReceiveResponse
// together stay within tcpReceiveTimeoutMs. `got` keeps the partial count on every outcome for the
// callers' logs, and the stop event is checked before the timeout.
CModbusTcpTransport::ReceiveStatus CModbusTcpTransport::receiveExactly(std::uint8_t* out, std::size_t wanted,
                                                                       std::size_t& got, int& error,
                                                                       std::chrono::steady_clock::time_point deadline)
{
    got = 0;
    // TCP is a stream: a header or a body may arrive in pieces, so keep reading until it is
    // complete or the time limit ends.
    while (got < wanted) {
        pollfd waits[2] = {{m_socket.get(), POLLIN, 0}, {m_context.stop ? m_context.stop->Fd() : -1, POLLIN, 0}};
        int n = ::poll(waits, 2, MillisecondsLeft(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return ReceiveStatus::Failed;
        }
        if (waits[1].revents & POLLIN)
            return ReceiveStatus::Stopped;
        if (n == 0) {
            error = ETIMEDOUT;
            return ReceiveStatus::TimedOut;
        }
        ssize_t r = ::recv(m_socket.get(), out + got, wanted - got, 0);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
        } else if (r == 0) {
            return ReceiveStatus::Closed;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return ReceiveStatus::Failed;
        }
    }
    return ReceiveStatus::Complete;
}

// Example: last id 3 and answer id 65535 give 3 - 65535, which wraps to 4, inside the window, so
// it is a late answer. Id 3 gives 0 and id 4 gives 65535, and neither counts as earlier.
bool CModbusTcpTransport::isEarlierTransaction(std::uint16_t id) const
{
    // Ids wrap at 65536. Only an answer to one of the last requests can still arrive late; an id
    // further back (or ahead) means the stream is out of step.
    constexpr std::uint16_t kLateWindow = 64;
    auto behind = static_cast<std::uint16_t>(m_lastTransactionId - id);
    return behind != 0 && behind <= kLateWindow;
}

bool CModbusTcpTransport::ReceiveResponse(std::span<std::uint8_t> buffer, std::size_t& length, int function)
{
    length = 0;
    auto requestReconnect = [this] {
        if (m_context.reconnect)
            *m_context.reconnect = true;
        return false;
    };
    // A connection the peer closed, the system broke, or whose byte stream is out of step
    // cannot bring a usable answer any more.
    auto connectionLost = [&] {
        Close();
        return requestReconnect();
    };
    const sModbusTimings defaults;
    const sModbusTimings& t = m_context.timings ? *m_context.timings : defaults;
    // One deadline covers the header, the body and every dropped late answer, so a run of late
    // answers cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(t.tcpReceiveTimeoutMs);

    for (;;) {
        std::uint8_t header[modbus::kMbapHeaderSize];
        std::size_t got = 0;
        int error = 0;
        auto status = receiveExactly(header, sizeof header, got, error, deadline);
        switch (status) {
        case ReceiveStatus::Complete:
            break;
        // A stop returns at once, without closing the connection or requesting a reconnect.
        case ReceiveStatus::Stopped:
            return false;
        case ReceiveStatus::Closed:
            if (got == 0)
                log("Receive Header: Connection closed gracefully");
            else
                log(formatPrintf("Receive Header failed nbytes=%d", static_cast<int>(got)));
            return connectionLost();
        case ReceiveStatus::Failed:
        case ReceiveStatus::TimedOut:
            if (got == 0)
                log(formatPrintf("Receive Header: %s", SystemErrorText(error).c_str()));
            else
                log(formatPrintf("Receive Header failed nbytes=%d", static_cast<int>(got)));
            // Nothing arrived in time: the answer may still come and is then known by its id,
            // so the connection stays. A broken socket or half a header does not.
            if (status == ReceiveStatus::TimedOut && got == 0)
                return false;
            return connectionLost();
        }

        auto mbap =
            modbus::DecodeMbapHeader(std::span<const std::uint8_t, modbus::kMbapHeaderSize>(header, sizeof header));
        // The body is read into `buffer`, so a length it cannot hold, or a protocol id other than
        // 0, leaves the stream unusable.
        if (mbap.length > buffer.size()) {
            log(formatPrintf("Receive Buffer Overflow len=%d", mbap.length));
            return connectionLost();
        }
        if (mbap.protocolId != 0) {
            log(formatPrintf("Receive Header: protocol id %d", mbap.protocolId));
            return connectionLost();
        }
        // After a header timeout the next SendRequest takes a new id. With ids 7 then 8, the late
        // answer to 7 then counts as earlier and is read and dropped.
        const bool answersThisRequest = m_awaitingAnswer && mbap.transactionId == m_lastTransactionId;
        if (!answersThisRequest && !isEarlierTransaction(mbap.transactionId)) {
            log(formatPrintf("Receive Header: transaction id %d, expected %d", mbap.transactionId,
                             m_lastTransactionId));
            return connectionLost();
        }

        switch (receiveExactly(buffer.data(), mbap.length, got, error, deadline)) {
        case ReceiveStatus::Complete:
            break;
        case ReceiveStatus::Stopped:
            return false;
        case ReceiveStatus::Closed:
            if (got == 0) {
                log("Receive: Connection closed gracefully");
                return connectionLost();
            }
            [[fallthrough]];
        case ReceiveStatus::Failed:
        case ReceiveStatus::TimedOut:
            if (got == 0)
                log(formatPrintf("Receive: %s", SystemErrorText(error).c_str()));
            else
                log(formatPrintf("Receive Data failed nbytes=%d len=%d", static_cast<int>(got), mbap.length));
            // The rest of a cut response may still arrive and would be taken for a header:
            // start over on a fresh connection.
            return connectionLost();
        }
        // The late answer's body was read in full to keep the stream in step; the loop then waits
        // for the next header within the same deadline.
        if (!answersThisRequest) {
            log(formatPrintf("Late answer dropped: transaction id %d, expected %d", mbap.transactionId,
                             m_lastTransactionId));
            continue;
        }
        // Cleared so a second answer with this id is refused: its distance is 0, so it counts as
        // out of step and closes the connection.
        m_awaitingAnswer = false;
        length = got;
        break;
    }

    // The pause waits on the stop event so Stop cuts it short; without a stop event no pause is
    // made.
    if (t.pauseAfterTcpResponseMs > 0 && m_context.stop) {
        pollfd wait{m_context.stop->Fd(), POLLIN, 0};
        ::poll(&wait, 1, t.pauseAfterTcpResponseMs);
    }
    return true;
}

} // namespace qrn
