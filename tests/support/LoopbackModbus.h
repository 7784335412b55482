#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/CMessageLists.h"
#include "core/comm/ModbusSettings.h"
#include "core/base/UniqueFd.h"

namespace qrn::test {

using Bytes = std::vector<std::uint8_t>;

// What a scripted peer does with one request: wait `delayMs`, send `bytes` (raw, framing
// included) `times` times, then close the connection when `close` is set. Empty bytes and no
// close: stay silent. The TCP peer puts the request's transaction id into the first two bytes of
// its answer, as a device does, unless `keepTransactionId` asks it to send the bytes as they are.
struct Reply {
    Bytes bytes;
    bool close = false;
    int delayMs = 0;
    bool keepTransactionId = false;
    int times = 1;
};
using Script = std::function<Reply(const Bytes& request)>;

// Waits until `done` holds (polling); false after `limit`. Used to wait for the worker, never to
// judge speed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Short time limits so that failure paths do not take seconds.
sModbusTimings FastTimings();

bool HasMessage(const CMessageLists& lists, const std::string& text);
std::vector<std::string> MessageTexts(const CMessageLists& lists);
int CountMessages(const CMessageLists& lists, const std::string& text);

// A Modbus TCP peer on 127.0.0.1 (ephemeral port) that answers each request (the PDU after the
// MBAP header) with what the script says. Serves one connection after the other. Each request's
// transaction id is kept in `TransactionIds`.
class ScriptedTcpServer {
public:
    explicit ScriptedTcpServer(Script script);
    ~ScriptedTcpServer();
    int Port() const { return m_port; }
    int Connections() const { return m_connections.load(); }
    int Requests() const { return m_requests.load(); }
    std::vector<std::uint16_t> TransactionIds() const
    {
        std::lock_guard guard(m_idLock);
        return m_transactionIds;
    }

private:
    void serve();
    Script m_script;
    mutable std::mutex m_idLock;
    std::vector<std::uint16_t> m_transactionIds;
    UniqueFd m_listener;
    UniqueFd m_stop;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// A loopback port that refuses every connect: a socket bound to it but not listening, held as
// long as the object lives, so that no other test can take the port meanwhile.
class RefusingPort {
public:
    RefusingPort();
    int Port() const { return m_port; }

private:
    UniqueFd m_socket;
    int m_port = 0;
};

// A listener on loopback that never accepts, with its queue full: further connects stay pending
// (SYN sent, never answered) without any traffic leaving the machine.
class Blackhole {
public:
    Blackhole();
    int Port() const { return m_port; }

private:
    UniqueFd m_listener;
    std::vector<UniqueFd> m_fillers;
    int m_port = 0;
};

// Number of connects from this machine to 127.0.0.1:`port` that are pending (SYN sent, no answer
// yet), read from the kernel's table of TCP sockets.
int PendingConnectsTo(int port);

// A pseudo-terminal pair: the master works on the slave path as on a serial port; the test
// plays the device on the pty master side.
class PtyPair {
public:
    PtyPair();
    int Device() const { return m_master.get(); }
    const std::string& Path() const { return m_path; }
    void CloseDevice() { m_master.reset(); m_slave.reset(); }

private:
    UniqueFd m_master;
    UniqueFd m_slave; // held so that the device side never sees a hang-up between opens
    std::string m_path;
};

// A Modbus RTU peer on the device side of a pty: a request ends when the line is quiet for
// 20 ms; the script gets the whole frame (CRC included) and its reply is written as it is.
class ScriptedRtuServer {
public:
    ScriptedRtuServer(int deviceFd, Script script);
    ~ScriptedRtuServer();
    int Requests() const { return m_requests.load(); }

private:
    void serve();
    int m_fd;
    Script m_script;
    UniqueFd m_stop;
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// Registers in a plain array, answered with function codes 0x43 / 0x50 (or plain 0x03 / 0x10
// when `plainCodes`) by the scripted servers.
struct RegisterDevice {
    std::uint8_t unitId = 1;
    std::vector<std::uint16_t> registers = std::vector<std::uint16_t>(4000, 0);
    bool plainCodes = false;
    std::mutex lock;
    Bytes Answer(const Bytes& pdu); // PDU in, PDU out
    void Set(int reg, std::uint16_t value)
    {
        std::lock_guard guard(lock);
        registers[reg] = value;
    }
    std::uint16_t Get(int reg)
    {
        std::lock_guard guard(lock);
        return registers[reg];
    }
};

} // namespace qrn::test
