/*
 * Serves every simulated device from one worker thread that polls all listeners, TCP connections,
 * serial lines and panel connections, plus an eventfd that stop() writes to wake it. Each pass
 * accepts connections, reads input, cuts it into Modbus frames and has the owning SimDevice
 * answer; the encoded answer waits as a Pending entry until its delay has passed, then flush moves
 * it into the link's output and writes it out. Device time advances in whole simulated seconds
 * counted from m_processClock, and links marked closed are erased at the end of each pass. Devices
 * and endpoints are added before start; afterwards only the worker touches them.
 */
#include "tools/gcsim/SimServer.h"

#include "core/comm/ModbusFrame.h"
#include "tools/gcsim/SimFraming.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/socket.h>

namespace qrn::sim {

namespace {

// An RTU request ends when the line has been quiet this long (or when its length is known from
// its own header, which is the usual case).
constexpr auto kRtuFrameGap = std::chrono::milliseconds(20);
// The most unsent bytes an RTU line may hold when its write would block.
constexpr std::size_t kMaxQueuedOutput = 64 * 1024;
// Besides 0, this unit id reaches any device over TCP.
constexpr std::uint8_t kWildcardTcpUnit = 0xFF;

// A literal IPv4 address is used as it is; otherwise a lookup restricted to IPv4 takes its first
// result. Returns an empty text on success.
std::string resolveIpv4(const std::string& host, in_addr& address)
{
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0 || result == nullptr)
        return "cannot resolve " + host + ": " + ::gai_strerror(rc);
    address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    ::freeaddrinfo(result);
    return {};
}

// A listening socket on host:port (0: a free port); the address and port it got go to `where`.
std::string listenOn(const std::string& host, int port, UniqueFd& out, SimEndpoint& where)
{
    if (port < 0 || port > 65535)
        return "port " + std::to_string(port) + " is outside 0..65535";
    in_addr address{};
    if (auto error = resolveIpv4(host, address); !error.empty())
        return error;
    // Non-blocking, so acceptOn can keep accepting until the queue is empty.
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return std::string("cannot create a socket: ") + std::strerror(errno);
    const int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = address;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    if (::listen(fd.get(), 16) != 0)
        return "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    // getsockname gives the port the system picked when port 0 was asked, so `where` shows the
    // real one.
    socklen_t length = sizeof local;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    where.kind = SimEndpoint::Kind::Tcp;
    where.host = text;
    where.port = ntohs(local.sin_port);
    out = std::move(fd);
    return {};
}

} // namespace

// A scale of zero or less falls back to 1.0, so the divisions by m_timeScale in advanceDevices and
// nextDeadline never divide by zero.
SimServer::SimServer(double timeScale) : m_timeScale(timeScale > 0 ? timeScale : 1.0) {}

SimServer::~SimServer()
{
    stop();
}

std::string SimServer::addTcpDevice(std::shared_ptr<SimDevice> device, const std::string& host, int port)
{
    SimEndpoint where;
    UniqueFd fd;
    if (auto error = listenOn(host, port, fd, where); !error.empty())
        return error;
    auto link = std::make_unique<Link>();
    link->kind = Link::Kind::Listener;
    link->fd = std::move(fd);
    // The device's index in m_devices; connections accepted on this listener inherit it.
    link->device = m_devices.size();
    m_devices.push_back(std::move(device));
    where.device = link->device;
    m_endpoints.push_back(where);
    m_links.push_back(std::move(link));
    return {};
}

std::string SimServer::addVncPanel(std::size_t device, const std::string& host, int port, std::string password)
{
    // A panel refers to a device added before it; this call adds no device.
    if (device >= m_devices.size())
        return "no device " + std::to_string(device);
    SimEndpoint where;
    UniqueFd fd;
    if (auto error = listenOn(host, port, fd, where); !error.empty())
        return error;
    auto link = std::make_unique<Link>();
    link->kind = Link::Kind::PanelListener;
    link->fd = std::move(fd);
    link->device = device;
    link->panelPassword = std::move(password);
    where.device = device;
    m_panelEndpoints.push_back(where);
    m_links.push_back(std::move(link));
    return {};
}

std::string SimServer::addRtuDevice(std::shared_ptr<SimDevice> device, const SimSerialConfig& config)
{
    auto line = std::make_unique<SerialLine>();
    if (auto error = line->open(config); !error.empty())
        return error;
    auto link = std::make_unique<Link>();
    link->kind = Link::Kind::Rtu;
    link->device = m_devices.size();
    m_devices.push_back(std::move(device));
    // An RTU endpoint carries the line's path instead of a host and port.
    m_endpoints.push_back({SimEndpoint::Kind::Rtu, {}, 0, line->path(), link->device});
    link->line = std::move(line);
    m_links.push_back(std::move(link));
    return {};
}

void SimServer::start()
{
    // A second start does nothing while the worker runs.
    if (m_worker.joinable())
        return;
    // The eventfd exists before the thread, so the first poll already watches it; device time
    // starts counting from here.
    m_wake = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    m_processClock = Clock::now();
    m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
}

void SimServer::stop()
{
    if (!m_worker.joinable())
        return;
    // request_stop alone would leave the worker waiting in poll for up to a second; writing the
    // eventfd makes poll return at once.
    m_worker.request_stop();
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wake.get(), &one, sizeof one);
    m_worker.join();
}

void SimServer::run(std::stop_token stop)
{
    // fds and owners run in parallel: entry 0 is the wake descriptor with no owner, which is why
    // the handling loop starts at 1.
    std::vector<pollfd> fds;
    std::vector<Link*> owners;
    while (!stop.stop_requested()) {
        auto now = Clock::now();
        fds.clear();
        owners.clear();
        fds.push_back({m_wake.get(), POLLIN, 0});
        owners.push_back(nullptr);
        for (auto& link : m_links) {
            short events = POLLIN;
            // POLLOUT is asked for only while output waits, otherwise a writable socket would wake
            // poll continuously.
            if (!link->out.empty())
                events |= POLLOUT;
            fds.push_back({link->fdNumber(), events, 0});
            owners.push_back(link.get());
        }
        // The timeout runs to the next deadline, rounded up to whole milliseconds so the loop does
        // not wake early, and capped at 1000 ms: 2.3 ms becomes 3.
        const auto wait = nextDeadline(now) - now;
        const auto ms = std::clamp<long long>(
            std::chrono::ceil<std::chrono::milliseconds>(wait).count(), 0, 1000);
        // An interrupted poll just runs the loop again; any other poll error ends the worker.
        if (::poll(fds.data(), fds.size(), static_cast<int>(ms)) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading resets the eventfd counter so it stops reporting readable.
            [[maybe_unused]] auto got = ::read(m_wake.get(), &count, sizeof count);
        }
        now = Clock::now();
        for (std::size_t i = 1; i < fds.size(); ++i) {
            // acceptOn appends to m_links during this loop, but the Link objects are heap-held, so
            // the pointers in owners stay valid; new links get their pollfd next pass.
            Link& link = *owners[i];
            if (!fds[i].revents)
                continue;
            // Listeners accept on any event; other links read only when readable, hung up or in
            // error, and a POLLOUT-only wake is left to the flush below.
            if (isListener(link))
                acceptOn(link);
            else if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            else if (link.kind == Link::Kind::Panel)
                readPanel(link, now);
            else
                readFrom(link, now);
        }
        for (auto& link : m_links) {
            // An RTU frame whose length its header did not settle is taken once the line has been
            // quiet for kRtuFrameGap.
            if (link->kind == Link::Kind::Rtu && !link->in.empty() && now - link->lastInput >= kRtuFrameGap)
                takeRtuFrames(*link, now, true);
            // Every connection and line is flushed each pass, so a delayed answer goes out when
            // due even without new input.
            if (!isListener(*link))
                flush(*link, now);
        }
        advanceDevices(now);
        // Closed links are erased only after all handling, when nothing in owners is used any
        // more.
        std::erase_if(m_links, [](const std::unique_ptr<Link>& link) { return link->closed; });
    }
}

void SimServer::acceptOn(Link& listener)
{
    while (true) {
        // Accepts until accept4 fails, which on the non-blocking listener means the queue is
        // empty.
        UniqueFd fd(::accept4(listener.fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.valid())
            return;
        const int on = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto link = std::make_unique<Link>();
        link->kind = listener.kind == Link::Kind::PanelListener ? Link::Kind::Panel : Link::Kind::Tcp;
        link->fd = std::move(fd);
        link->device = listener.device;
        if (link->kind == Link::Kind::Panel) {
            // Each panel session gets its own random seed, and its greeting is queued as the
            // connection's first output.
            link->panel = std::make_unique<SimVncSession>(*m_devices[link->device], listener.panelPassword, m_trace,
                                                          std::random_device{}());
            link->out = link->panel->greeting();
        }
        m_links.push_back(std::move(link));
    }
}

void SimServer::readFrom(Link& link, Clock::time_point now)
{
    std::uint8_t buffer[4096];
    bool got = false;
    bool ended = false;
    while (true) {
        const ssize_t n = ::read(link.fdNumber(), buffer, sizeof buffer);
        if (n > 0) {
            link.in.insert(link.in.end(), buffer, buffer + n);
            got = true;
            continue;
        }
        // End of a TCP connection, or a serial port that went away (unplugged): a line that
        // keeps failing would wake the loop for ever, so it is no longer served. A
        // pseudo-terminal never gets here, since its terminal end is kept open.
        ended = !(n < 0 && (errno == EAGAIN || errno == EINTR));
        break;
    }
    if (got) {
        // Requests that came before the end are still answered, as far as they are due now.
        link.lastInput = now;
        if (link.kind == Link::Kind::Tcp)
            takeTcpFrames(link, now);
        else
            takeRtuFrames(link, now, false);
    }
    if (ended) {
        // Answers already due are sent before the link is closed.
        flush(link, now);
        link.closed = true;
    }
}

void SimServer::readPanel(Link& link, Clock::time_point now)
{
    std::uint8_t buffer[4096];
    while (true) {
        const ssize_t n = ::read(link.fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            link.in.insert(link.in.end(), buffer, buffer + n);
            continue;
        }
        // Same rule as readFrom: EAGAIN or EINTR means drained, end of data or an error closes the
        // panel.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        link.closed = true;
        if (m_trace)
            m_trace(m_devices[link.device]->name() + ": panel connection closed by the program");
        return;
    }
    // The session consumes link.in and returns the bytes to send and whether to close.
    const SimVncSession::Output out = link.panel->take(link.in);
    link.out.insert(link.out.end(), out.bytes.begin(), out.bytes.end());
    if (out.close) {
        flush(link, now);
        link.closed = true;
    }
}

void SimServer::takeTcpFrames(Link& link, Clock::time_point now)
{
    SimTcpRequest request;
    while (!link.closed) {
        const SimTake take = takeTcpRequest(link.in, request);
        // A partial request stays in link.in until more bytes arrive.
        if (take == SimTake::NeedMore)
            return;
        if (take == SimTake::Invalid) {
            // Not Modbus TCP: a device drops such a connection rather than guess.
            link.closed = true;
            return;
        }
        // The answer carries the request's own transaction id.
        dispatch(link, request.pdu.data(), request.pdu.size(), now, request.transactionId);
    }
}

void SimServer::takeRtuFrames(Link& link, Clock::time_point now, bool lineQuiet)
{
    std::vector<std::uint8_t> frame;
    while (true) {
        // lineQuiet is false right after a read and true once the gap has passed.
        const SimTake take = takeRtuFrame(link.in, lineQuiet, frame);
        if (take != SimTake::Request)
            return;
        // The echo fault sends the master's request back ahead of the answer.
        if (m_devices[link.device]->faults().echo)
            link.out.insert(link.out.end(), frame.begin(), frame.end());
        // The length excludes the CRC; the frame starts with the unit address, as the TCP
        // request's PDU does.
        dispatch(link, frame.data(), frame.size() - modbus::kCrcSize, now, 0);
    }
}

void SimServer::dispatch(Link& link, const std::uint8_t* pdu, std::size_t size, Clock::time_point now,
                         std::uint16_t transactionId)
{
    SimDevice& device = *m_devices[link.device];
    // Needs at least the unit and the function byte.
    if (size < 2)
        return;
    const std::uint8_t unit = pdu[0];
    const bool tcp = link.kind == Link::Kind::Tcp;
    // Over TCP, unit 0 or 0xFF reaches any device; over RTU only the device's own unit id does.
    const bool addressed = unit == device.unitId() || (tcp && (unit == 0 || unit == kWildcardTcpUnit));
    SimReply reply;
    if (addressed) {
        reply = device.handleRequest(pdu, size);
    } else if (tcp && device.isGateway()) {
        // A gateway answers for the units behind it: none has this address.
        reply.pdu = {unit, static_cast<std::uint8_t>(pdu[1] | 0x80),
                     static_cast<std::uint8_t>(modbus::ExceptionCode::GatewayTargetNoResponse)};
    } else if (!tcp && unit == 0) {
        device.handleRequest(pdu, size); // RTU broadcast: carried out, never answered
        trace(device, pdu, size, "broadcast, not answered");
        return;
    } else {
        trace(device, pdu, size, "another unit's request, ignored");
        return;
    }
    if (m_trace)
        trace(device, pdu, size, outcomeText(reply));

    // The due time is now plus the device's delay; a silent reply queues nothing at all.
    const auto due = now + std::chrono::milliseconds(reply.delayMs);
    if (reply.kind == SimReply::Kind::Silent)
        return;
    if (reply.kind == SimReply::Kind::Drop) {
        // The drop is queued with `close` set, so it happens after earlier answers and after the
        // same delay.
        link.pending.push_back({due, {}, true});
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (tcp) {
        bytes = modbus::EncodeTcpFrame(reply.pdu, transactionId);
    } else {
        bytes = modbus::EncodeRtuFrame(reply.pdu);
        if (reply.corruptCrc)
            bytes.back() ^= 0x5A;
    }
    link.pending.push_back({due, std::move(bytes), false});
}

void SimServer::setTrace(std::function<void(const std::string&)> trace)
{
    m_trace = std::move(trace);
}

void SimServer::trace(const SimDevice& device, const std::uint8_t* pdu, std::size_t size, const std::string& outcome)
{
    if (!m_trace)
        return;
    char text[160];
    // Six or more bytes are read as a start address and count, high byte first: start 0x0064 with
    // count 0x000A reads "registers 100..109".
    if (size >= 6)
        std::snprintf(text, sizeof text, "%s: unit %u, function %02Xh, registers %u..%u: %s", device.name().c_str(),
                      pdu[0], pdu[1], (pdu[2] << 8) | pdu[3], ((pdu[2] << 8) | pdu[3]) + ((pdu[4] << 8) | pdu[5]) - 1,
                      outcome.c_str());
    else
        std::snprintf(text, sizeof text, "%s: unit %u, function %02Xh, %zu bytes: %s", device.name().c_str(), pdu[0],
                      pdu[1], size, outcome.c_str());
    m_trace(text);
}

std::string SimServer::outcomeText(const SimReply& reply)
{
    std::string text;
    switch (reply.kind) {
    case SimReply::Kind::Silent: return "left unanswered";
    case SimReply::Kind::Drop: return "connection dropped";
    case SimReply::Kind::Answer: break;
    }
    // An exception answer is three bytes with the exception bit set in the function code.
    if (reply.pdu.size() == 3 && (reply.pdu[1] & modbus::kExceptionBit)) {
        char code[32];
        std::snprintf(code, sizeof code, "exception %02Xh", reply.pdu[2]);
        text = code;
    } else {
        text = "ok";
    }
    if (reply.delayMs > 0)
        text += ", " + std::to_string(reply.delayMs) + " ms late";
    if (reply.corruptCrc)
        text += ", wrong CRC";
    return text;
}

void SimServer::flush(Link& link, Clock::time_point now)
{
    // Due entries go out in order; a close entry ends the link and drops whatever follows it.
    while (!link.pending.empty() && link.pending.front().due <= now) {
        Pending& next = link.pending.front();
        if (next.close) {
            link.closed = true;
            return;
        }
        link.out.insert(link.out.end(), next.bytes.begin(), next.bytes.end());
        link.pending.pop_front();
    }
    while (!link.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE; a serial line
        // has no socket, so it uses write.
        const ssize_t n = link.kind != Link::Kind::Rtu
            ? ::send(link.fdNumber(), link.out.data(), link.out.size(), MSG_NOSIGNAL)
            : ::write(link.fdNumber(), link.out.data(), link.out.size());
        if (n > 0) {
            // A partial write removes only the bytes that were sent.
            link.out.erase(link.out.begin(), link.out.begin() + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Nobody reads a serial line that has no master attached: do not hoard for it.
            if (link.kind == Link::Kind::Rtu && link.out.size() > kMaxQueuedOutput)
                link.out.clear();
            return;
        }
        // On any other error a connection is closed, while an RTU line stays open and only its
        // output is discarded.
        if (link.kind != Link::Kind::Rtu)
            link.closed = true;
        link.out.clear();
        return;
    }
}

void SimServer::advanceDevices(Clock::time_point now)
{
    // Only whole simulated seconds are passed on: at timeScale 10, 0.25 s of wall time gives 2.5,
    // so devices advance 2 and the clock moves on 0.2 s, keeping the remaining half second.
    const double seconds = std::chrono::duration<double>(now - m_processClock).count() * m_timeScale;
    if (seconds < 1.0)
        return;
    const double whole = std::floor(seconds);
    // A single advance is capped at 3600 seconds, while m_processClock still moves on by the full
    // count below.
    for (auto& device : m_devices)
        device->advance(static_cast<int>(std::min(whole, 3600.0)));
    // The panels show the new second; a program that has not taken the last update yet gets
    // the changes later, all at once.
    for (auto& link : m_links)
        if (link->kind == Link::Kind::Panel && link->out.empty()) {
            const auto update = link->panel->refresh();
            link->out.insert(link->out.end(), update.begin(), update.end());
        }
    m_processClock += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(whole / m_timeScale));
}

SimServer::Clock::time_point SimServer::nextDeadline(Clock::time_point now) const
{
    // The next device tick comes one simulated second, that is 1 / timeScale wall seconds, after
    // m_processClock.
    auto deadline = m_processClock +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_timeScale));
    for (const auto& link : m_links) {
        if (!link->pending.empty())
            deadline = std::min(deadline, link->pending.front().due);
        if (link->kind == Link::Kind::Rtu && !link->in.empty())
            deadline = std::min(deadline, link->lastInput + kRtuFrameGap);
    }
    // Never earlier than now, so the poll timeout is never negative.
    return std::max(deadline, now);
}

} // namespace qrn::sim
