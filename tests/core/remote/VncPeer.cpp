/*
 * Runs a scripted TCP peer on the loopback interface for tests: a background thread accepts
 * connections one at a time and hands each to the script with a running index. VncPeerConnection
 * wraps the accepted socket with a send-all, a bounded read and a wait for the client to close,
 * each read step limited by a 10-second poll. An eventfd written by the destructor wakes the
 * serving thread so it can be joined; it is only noticed between connections, after the current
 * script returns.
 */
#include "VncPeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrn::test {

namespace {
// Per-poll limit in milliseconds; Read and WaitForClose restart it after each chunk received.
constexpr int kWaitMs = 10000;
}

void VncPeerConnection::Send(const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a send to a client that has already closed from raising SIGPIPE; any
        // error or zero-length send stops silently, leaving the rest unsent.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> VncPeerConnection::Read(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    std::size_t got = 0;
    while (got < n) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, kWaitMs) <= 0)
            break;
        const ssize_t r = ::recv(m_fd, bytes.data() + got, n - got, 0);
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    // Shrinks to what arrived, so a caller detects a timeout or close by the size.
    bytes.resize(got);
    return bytes;
}

bool VncPeerConnection::WaitForClose()
{
    std::uint8_t byte = 0;
    while (true) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, kWaitMs) <= 0)
            return false;
        // Incoming bytes are discarded; recv returning 0 (orderly close) or an error counts as
        // closed.
        const ssize_t r = ::recv(m_fd, &byte, 1, 0);
        if (r <= 0)
            return true;
    }
}

VncPeer::VncPeer(Script script) : m_script(std::move(script))
{
    m_listener = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind takes an ephemeral port, which getsockname then reports.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener.get(), 4);
    socklen_t length = sizeof address;
    ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The eventfd must exist before the thread starts, because serve polls it on its first pass.
    m_stop = UniqueFd(::eventfd(0, EFD_CLOEXEC));
    // Started last, after every member serve uses is set.
    m_thread = std::thread([this] { serve(); });
}

VncPeer::~VncPeer()
{
    const std::uint64_t one = 1;
    // Writing 1 makes the eventfd readable, which ends serve's poll; join then waits for any
    // running script to finish.
    [[maybe_unused]] auto written = ::write(m_stop.get(), &one, sizeof one);
    m_thread.join();
}

void VncPeer::serve()
{
    for (int index = 0;; ++index) {
        pollfd fds[2] = {{m_listener.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
        // A poll error or a stop request ends the loop; the stop check comes first, so pending
        // connections are not accepted once stop is signalled.
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        UniqueFd connection(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid())
            continue;
        // Counted before the script runs, so a test sees the connection even while its script is
        // still working.
        ++m_connections;
        // The script works on the raw descriptor; UniqueFd closes the connection when this
        // iteration ends.
        VncPeerConnection peer(connection.get());
        m_script(peer, index);
    }
}

} // namespace qrn::test
