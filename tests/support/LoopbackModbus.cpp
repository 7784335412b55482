/*
 * Support for Modbus transport tests: a scripted loopback TCP server, sockets that refuse or hold
 * off connections, and a pseudo-terminal pair with a scripted RTU responder. It also provides a
 * register model that answers request frames, plus waiting and message-counting helpers. Both
 * scripted servers run serve() on their own thread, polling the data fd together with an eventfd.
 * The destructor writes to the eventfd and joins, so a blocked read or a reply delay ends at once.
 * Request counts and transaction ids are updated by the server thread.
 */
#include "LoopbackModbus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/comm/ModbusFrame.h"

namespace qrn::test {

// Polls every 2 ms until the limit, then checks once more, so a condition that turns true right at
// the deadline still counts.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Short timeouts and pauses keep tests that wait for a failure fast.
sModbusTimings FastTimings()
{
    sModbusTimings t;
    t.tcpSendTimeoutMs = 300;
    t.tcpReceiveTimeoutMs = 300;
    t.pauseAfterTcpResponseMs = 0;
    t.pauseAfterSendFailureMs = 5;
    t.writeRetryPauseMs = 5;
    t.writeReceiveAttempts = 3;
    t.idlePauseMs = 10;
    t.serialReadTotalMs = 300;
    t.serialWriteTotalMs = 100;
    return t;
}

std::vector<std::string> MessageTexts(const CMessageLists& lists)
{
    std::vector<std::string> texts;
    for (const auto& e : lists.ReadDeviceMessages())
        texts.push_back(e.text);
    return texts;
}

bool HasMessage(const CMessageLists& lists, const std::string& text)
{
    return CountMessages(lists, text) > 0;
}

// Counts exact matches among the device messages; HasMessage builds on it.
int CountMessages(const CMessageLists& lists, const std::string& text)
{
    auto texts = MessageTexts(lists);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

namespace {

// Reads exactly n bytes unless the peer closes or the stop fd fires.
bool readExactly(int fd, int stopFd, std::uint8_t* out, std::size_t n)
{
    // poll waits without limit; a readable stop fd or a poll error gives false, and a read of 0
    // means the peer closed.
    std::size_t got = 0;
    while (got < n) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
            return false;
        ssize_t r = ::read(fd, out + got, n - got);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

void writeAll(int fd, const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An error or a closed peer silently drops the rest of the reply.
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

ScriptedTcpServer::ScriptedTcpServer(Script script)
    : m_script(std::move(script)),
      m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      m_stop(::eventfd(0, EFD_CLOEXEC))
{
    // Bound to port 0 on loopback; getsockname reports the chosen port, and the thread starts only
    // after m_port is set.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listener.get(), 4);
    socklen_t len = sizeof addr;
    ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
}

ScriptedTcpServer::~ScriptedTcpServer()
{
    std::uint64_t one = 1;
    // Any nonzero write makes the eventfd readable, waking whichever poll the thread is in.
    [[maybe_unused]] auto n = ::write(m_stop.get(), &one, sizeof one);
    m_thread.join();
}

void ScriptedTcpServer::serve()
{
    for (;;) {
        pollfd waits[2] = {{m_listener.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
            return;
        UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.valid())
            continue;
        ++m_connections;
        for (;;) {
            std::uint8_t header[6];
            if (!readExactly(client.get(), m_stop.get(), header, 6))
                break;
            // Bytes 4 and 5 give, big-endian, how many bytes follow the header; 00 06 reads six
            // more, which go to the script unchanged.
            std::size_t length = static_cast<std::size_t>((header[4] << 8) | header[5]);
            Bytes pdu(length);
            if (!readExactly(client.get(), m_stop.get(), pdu.data(), length))
                break;
            ++m_requests;
            {
                std::lock_guard guard(m_idLock);
                // The request's transaction id, bytes 0 and 1 big-endian, is kept in arrival order
                // under its lock.
                m_transactionIds.push_back(static_cast<std::uint16_t>((header[0] << 8) | header[1]));
            }
            Reply reply = m_script(pdu);
            // Unless the script keeps its own, the first two reply bytes take the request's
            // transaction id; shorter replies are sent as given.
            if (!reply.keepTransactionId && reply.bytes.size() >= 2) {
                reply.bytes[0] = header[0];
                reply.bytes[1] = header[1];
            }
            if (reply.delayMs > 0) {
                pollfd wait{m_stop.get(), POLLIN, 0};
                // The delay waits on the stop fd, so a stop or a poll error during it ends serve
                // at once.
                if (::poll(&wait, 1, reply.delayMs) != 0)
                    return;
            }
            // times repeats the same bytes, so 0 sends nothing and 2 sends a duplicate answer.
            for (int i = 0; i < reply.times; ++i)
                writeAll(client.get(), reply.bytes);
            // Closing returns to accept the next client.
            if (reply.close)
                break;
        }
    }
}

namespace {

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    return addr;
}

int boundPort(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

} // namespace

// Bound but never listening, so the port stays taken while connects to it are refused.
RefusingPort::RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in addr = loopbackAddress(0);
    ::bind(m_socket.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    m_port = boundPort(m_socket.get());
}

Blackhole::Blackhole() : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in addr = loopbackAddress(0);
    ::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listener.get(), 0);
    m_port = boundPort(m_listener.get());
    // The fillers connect to the port just read back, since addr still holds port 0.
    addr.sin_port = htons(static_cast<std::uint16_t>(m_port));
    // The accept queue holds backlog + 1 connections; these fill it, so the next connect waits.
    for (int i = 0; i < 3; ++i) {
        m_fillers.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(m_fillers.back().get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
}

int PendingConnectsTo(int port)
{
    // Lines of /proc/net/tcp: "sl local_address rem_address st ...", addresses as HEXIP:HEXPORT;
    // state 02 is SYN_SENT.
    std::FILE* table = std::fopen("/proc/net/tcp", "r");
    if (!table)
        return 0;
    int pending = 0;
    char line[512];
    while (std::fgets(line, sizeof line, table)) {
        unsigned remoteIp = 0, remotePort = 0, state = 0;
        // The slot and local address are skipped; the remote port is parsed as hex and compared
        // numerically with port.
        if (std::sscanf(line, " %*d: %*x:%*x %x:%x %x", &remoteIp, &remotePort, &state) == 3
            && remotePort == static_cast<unsigned>(port) && state == 0x02)
            ++pending;
    }
    std::fclose(table);
    return pending;
}

// If openpty fails, both fds stay unset and the path empty. Raw mode on the slave passes bytes
// unchanged, with no echo or line handling.
PtyPair::PtyPair()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
        m_master.reset(master);
        m_slave.reset(slave);
        m_path = name;
        termios tio{};
        ::tcgetattr(slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
}

ScriptedRtuServer::ScriptedRtuServer(int deviceFd, Script script)
    : m_fd(deviceFd), m_script(std::move(script)), m_stop(::eventfd(0, EFD_CLOEXEC))
{
    m_thread = std::thread([this] { serve(); });
}

ScriptedRtuServer::~ScriptedRtuServer()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_stop.get(), &one, sizeof one);
    m_thread.join();
}

void ScriptedRtuServer::serve()
{
    Bytes frame;
    for (;;) {
        pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
        // RTU frames carry no length, so a frame ends with silence. While bytes are being
        // collected, poll waits 20 ms, and a timeout with data hands the frame to the script; with
        // nothing collected, it waits without limit.
        int n = ::poll(waits, 2, frame.empty() ? -1 : 20);
        if (n < 0 || (waits[1].revents & POLLIN))
            return;
        if (n == 0) {
            ++m_requests;
            Reply reply = m_script(frame);
            frame.clear();
            if (reply.delayMs > 0) {
                pollfd wait{m_stop.get(), POLLIN, 0};
                if (::poll(&wait, 1, reply.delayMs) != 0)
                    return;
            }
            writeAll(m_fd, reply.bytes);
            continue;
        }
        if (waits[0].revents & POLLIN) {
            std::uint8_t buf[512];
            ssize_t r = ::read(m_fd, buf, sizeof buf);
            if (r > 0)
                frame.insert(frame.end(), buf, buf + r);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            // The master side has no reader yet (hang-up): wait for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// A request that does not parse gets exception 1, with the byte after the first as the function,
// or 0. A range past the registers gets exception 2, e.g. start 3 and count 2 with four registers.
// Reads return big-endian register bytes, and writes store the data byte pairs. plainCodes picks
// the standard function codes over kFcRead and kFcWrite for the reply.
Bytes RegisterDevice::Answer(const Bytes& pdu)
{
    auto request = modbus::ParseRequest(pdu);
    std::uint8_t readCode = plainCodes ? modbus::kFcReadHoldingRegisters : modbus::kFcRead;
    std::uint8_t writeCode = plainCodes ? modbus::kFcWriteMultipleRegisters : modbus::kFcWrite;
    if (!request.error.empty())
        return modbus::BuildExceptionResponse(unitId, pdu.size() > 1 ? pdu[1] : 0, 1);
    std::lock_guard guard(lock);
    if (request.start + request.count > registers.size())
        return modbus::BuildExceptionResponse(unitId, request.function, 2);
    if (modbus::IsReadFunction(request.function)) {
        Bytes data;
        for (int i = 0; i < request.count; ++i) {
            data.push_back(static_cast<std::uint8_t>(registers[request.start + i] >> 8));
            data.push_back(static_cast<std::uint8_t>(registers[request.start + i] & 0xFF));
        }
        return modbus::BuildReadResponse(unitId, readCode, data);
    }
    for (int i = 0; i < request.count; ++i)
        registers[request.start + i] = static_cast<std::uint16_t>((request.data[2 * i] << 8) | request.data[2 * i + 1]);
    return modbus::BuildWriteResponse(unitId, writeCode, request.start, request.count);
}

} // namespace qrn::test
