/*
 * Tests CModbusMaster over Modbus TCP against a ScriptedTcpServer on loopback, whose script gets
 * each request PDU and returns a Reply holding the bytes plus options to close the connection,
 * delay the answer, repeat it or keep its transaction id. The tests check block merging, a
 * parameterised set of broken replies, how the error state is entered and left, write outcomes
 * reported to an IMbWriteResultTarget, reconnects, moving to new settings, transaction id handling
 * and ending pending connects. State shared between server scripts and test bodies lives in
 * fixture members, and the master is declared last so it stops first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "LoopbackModbus.h"
#include "core/comm/CModbusMaster.h"

namespace qrn {
namespace {

using namespace qrn::test;

// Records each write outcome with its tag; the mutex lets the test body poll Results while the
// master reports, and Results returns a copy taken under the lock.
struct RecordingTarget : IMbWriteResultTarget {
    std::mutex lock;
    std::vector<std::pair<int, int>> results;
    void OnMbWriteResult(int outcome, int tag) override
    {
        std::lock_guard guard(lock);
        results.emplace_back(outcome, tag);
    }
    std::vector<std::pair<int, int>> Results()
    {
        std::lock_guard guard(lock);
        return results;
    }
};

// Puts the PDU behind an MBAP header; EncodeTcpFrame writes transaction id 0, as the frame test
// shows.
Reply tcp(const Bytes& pdu)
{
    return {modbus::EncodeTcpFrame(pdu)};
}

class MasterTcp : public ::testing::Test {
protected:
    void start(Script script, std::uint8_t unitId = 1)
    {
        server = std::make_unique<ScriptedTcpServer>(std::move(script));
        startMaster(server->Port(), unitId);
    }
    // Only address, port and unit are set; the other settings keep their defaults, which gives a
    // TCP connection to 127.0.0.1.
    void startMaster(int port, std::uint8_t unitId = 1)
    {
        master = std::make_unique<CModbusMaster>(lists, "GC1");
        sModbusSettings settings;
        settings.ipAddress = "127.0.0.1";
        settings.tcpPort = port;
        settings.unitId = unitId;
        master->SetSettings(settings);
        master->SetTimings(FastTimings());
        ASSERT_TRUE(master->Start());
    }
    // Waits for `n` further complete polling cycles.
    bool waitCycles(int n)
    {
        auto target = master->CompletedCycles() + n;
        return WaitUntil([&] { return master->CompletedCycles() >= target; });
    }
    // The buffer starts zeroed and GetBlock's result is ignored, so callers only wait for or
    // compare a value; the two bytes are combined high byte first.
    std::uint16_t readRegister(int start)
    {
        std::uint8_t bytes[2] = {};
        master->GetBlock(start, 1, bytes);
        return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
    }

    // State the server scripts share with the test body; members, so that they outlive the
    // server thread even when an assertion ends the body early.
    std::mutex lock;
    // Start register and count of every read the server saw; a set, so repeated polls of one range
    // count once.
    std::set<std::pair<int, int>> requests;
    Bytes firstRequest;
    // Starts true; tests that use it as a switch set it before or while the device runs.
    std::atomic<bool> failing{true};
    std::atomic<int> answered{0};

    CMessageLists lists;
    RegisterDevice device;
    std::unique_ptr<ScriptedTcpServer> server;
    std::unique_ptr<CModbusMaster> master; // declared last: stops before the server goes
};

// Blocks 100+2 and 104+2 are served by one request from 100 for 6 registers, taking in the two
// unused registers between them; 130+10 already covers the nested 131+1, so one request for 130
// serves both. CountValid 4 means each of the four blocks is marked valid.
TEST_F(MasterTcp, KeepsMergedBlocksFreshWithTheFewestRequests)
{
    start([&](const Bytes& pdu) {
        {
            std::lock_guard guard(lock);
            if (firstRequest.empty())
                firstRequest = pdu;
            // Start and count are big-endian in PDU bytes 2 to 5.
            requests.insert({(pdu[2] << 8) | pdu[3], (pdu[4] << 8) | pdu[5]});
        }
        return tcp(device.Answer(pdu));
    });
    device.Set(100, 0x1234);
    device.Set(131, 0xBEEF);
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 100, 2));
    ASSERT_TRUE(master->AddBlock(id, 104, 2));
    ASSERT_TRUE(master->AddBlock(id, 130, 10));
    ASSERT_TRUE(master->AddBlock(id, 131, 1)); // nested
    ASSERT_TRUE(WaitUntil([&] { return id.AllValid() && !master->ErrorState(); }));
    EXPECT_EQ(id.CountValid(), 4);
    EXPECT_EQ(readRegister(131), 0xBEEF);
    std::uint8_t block[4];
    EXPECT_TRUE(master->GetBlock(100, 2, block));
    EXPECT_EQ(block[0], 0x12);
    EXPECT_EQ(block[1], 0x34);

    device.Set(131, 0x0042);
    // The new value appearing shows the blocks are polled again in later cycles; the request set
    // is compared only after that.
    ASSERT_TRUE(WaitUntil([&] { return readRegister(131) == 0x0042; }));
    std::lock_guard guard(lock);
    EXPECT_EQ(requests, (std::set<std::pair<int, int>>{{100, 6}, {130, 10}}));
    ASSERT_EQ(firstRequest.size(), 6u);
    // 0x43 is the read function BuildReadRequest uses.
    EXPECT_EQ(firstRequest[1], 0x43);
    EXPECT_TRUE(HasMessage(lists, "Socket connected to 127.0.0.1 port " + std::to_string(server->Port())));
}

struct FaultCase {
    const char* name;
    std::function<Reply(const Bytes&)> reply;
    std::string message; // empty: no message of its own
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class MasterTcpFault : public MasterTcp, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MasterTcpFault, FailsTheReadAndKeepsTheDeviceInError)
{
    // GetParam is static, so the capture-free script can call it on the server thread.
    start([](const Bytes& pdu) { return GetParam().reply(pdu); });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 10, 2));
    // Cases without a message of their own are judged by the server having seen at least three
    // requests.
    if (!GetParam().message.empty())
        EXPECT_TRUE(WaitUntil([&] { return HasMessage(lists, GetParam().message); })) << ::testing::PrintToString(MessageTexts(lists));
    else
        EXPECT_TRUE(WaitUntil([&] { return server->Requests() >= 3; }));
    // Two more complete cycles show the device stays in error rather than briefly failing.
    EXPECT_TRUE(waitCycles(2));
    EXPECT_TRUE(master->ErrorState());
    std::uint8_t out[4];
    EXPECT_FALSE(master->GetBlock(10, 2, out));
    EXPECT_FALSE(id.AllValid());
}

// An MBAP header with transaction and protocol id 0 and the given length, sent with no body so the
// length alone can be claimed.
Bytes header(std::uint16_t length)
{
    auto h = modbus::EncodeMbapHeader({0, 0, length});
    return Bytes(h.begin(), h.end());
}

// The cases cover a 2-byte frame, function 4, unit 2, a byte count of 2 for two registers, 8 bytes
// where 3 + 2 × 2 = 7 are expected, three exception codes, a close without data, 3 of the 6 header
// bytes followed by a close, a header claiming length 7 with only 2 body bytes, a claimed length
// of 1001 and silence. The last lambda names each instance.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterTcpFault,
    ::testing::Values(
        FaultCase{"ShortFrame", [](const Bytes&) { return tcp({0x01, 0x43}); }, "Modbusfehler: Telegramm zu kurz: 2"},
        FaultCase{"WrongFunction", [](const Bytes&) { return tcp({0x01, 0x04, 0x04, 0, 0, 0, 0}); },
                  "read FC=4h received"},
        FaultCase{"WrongUnit", [](const Bytes&) { return tcp({0x02, 0x43, 0x04, 0, 0, 0, 0}); }, ""},
        FaultCase{"WrongByteCount", [](const Bytes&) { return tcp({0x01, 0x43, 0x02, 0, 0}); }, ""},
        FaultCase{"WrongSize", [](const Bytes&) { return tcp({0x01, 0x43, 0x04, 0, 0, 0, 0, 0}); },
                  "read size received: 8 expected: 7"},
        FaultCase{"IllegalAddress", [](const Bytes&) { return tcp({0x01, 0xC3, 0x02}); },
                  "Modbusfehler: ungültige Adresse"},
        FaultCase{"UnknownException", [](const Bytes&) { return tcp({0x01, 0x83, 0x07}); },
                  "Modbusfehler: ungültiger Exceptioncode: 07h"},
        FaultCase{"GatewayTarget", [](const Bytes&) { return tcp({0x01, 0x83, 0x0B}); },
                  "Gateway: Zielgerät antwortet nicht"},
        FaultCase{"PeerCloses", [](const Bytes&) { return Reply{{}, true}; },
                  "Receive Header: Connection closed gracefully"},
        FaultCase{"CutHeader", [](const Bytes&) { return Reply{{0, 0, 0}, true}; }, "Receive Header failed nbytes=3"},
        FaultCase{"CutBody", [](const Bytes&) { return Reply{Bytes{0, 0, 0, 0, 0, 7, 1, 0x43}, true}; },
                  "Receive Data failed nbytes=2 len=7"},
        FaultCase{"LengthOver1000", [](const Bytes&) { return Reply{header(1001)}; },
                  "Receive Buffer Overflow len=1001"},
        FaultCase{"Silence", [](const Bytes&) { return Reply{}; }, "Receive Header: Connection timed out"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterTcp, ErrorStateReturnsToZeroWithOneModbusOk)
{
    start([&](const Bytes& pdu) {
        // The exception echoes the request's function code with exception code 4, which the master
        // reports as DEV_FAILURE.
        return failing ? tcp(modbus::BuildExceptionResponse(1, pdu[1], 4)) : tcp(device.Answer(pdu));
    });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 5));
    ASSERT_TRUE(WaitUntil([&] { return HasMessage(lists, "Modbusfehler: DEV_FAILURE"); }));
    ASSERT_TRUE(waitCycles(3));
    EXPECT_TRUE(master->ErrorState());
    // Connected with nothing registered yet counts as working, so one "Modbus ok" may precede.
    int before = CountMessages(lists, "Modbus ok");

    failing = false;
    // Once the server answers normally, the error must clear and stay clear for five cycles, with
    // exactly one new "Modbus ok".
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));
    ASSERT_TRUE(waitCycles(5));
    EXPECT_FALSE(master->ErrorState());
    EXPECT_EQ(CountMessages(lists, "Modbus ok"), before + 1);
    std::uint8_t out[10];
    EXPECT_TRUE(master->GetBlock(0, 5, out));

    // One failed read puts every value of the device back into error at the end of its cycle.
    failing = true;
    // Turning the failures back on must put the device into error again and make its block
    // unreadable.
    ASSERT_TRUE(WaitUntil([&] { return master->ErrorState(); }));
    EXPECT_FALSE(master->GetBlock(0, 5, out));
}

TEST_F(MasterTcp, WritesLandAndReportTheirOutcome)
{
    start([&](const Bytes& pdu) { return tcp(device.Answer(pdu)); });
    auto target = std::make_shared<RecordingTarget>();
    auto data = std::make_shared<sMbWriteData>();
    data->data[0] = 0xAB;
    data->data[1] = 0xCD;
    data->data[2] = 0x00;
    data->data[3] = 0x07;
    // Register 500 gets 0xABCD and 501 gets 0x0007 from the four data bytes, high byte first; tag
    // 77 must come back unchanged with the outcome.
    master->QueueWrite(500, 2, data, target, 77);
    ASSERT_TRUE(WaitUntil([&] { return !target->Results().empty(); }));
    EXPECT_EQ(target->Results(), (std::vector<std::pair<int, int>>{{kMbWriteOk, 77}}));
    EXPECT_TRUE(data->done);
    EXPECT_EQ(data->error, 0);
    EXPECT_EQ(device.Get(500), 0xABCD);
    EXPECT_EQ(device.Get(501), 0x0007);
}

// Writes are refused with exception code 3 while reads keep working. The write then reports
// kMbWriteRefused and error 1, shows no pop-up because it has a target, and does not put the
// polling cycle into error; its message appears with spaces where CheckException's text has line
// breaks.
TEST_F(MasterTcp, WriteRefusedWithException3IsOutcome2AndNoCycleError)
{
    start([&](const Bytes& pdu) {
        if (modbus::IsWriteFunction(pdu[1]))
            return tcp(modbus::BuildExceptionResponse(1, pdu[1], 3));
        return tcp(device.Answer(pdu));
    });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 2));
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));

    auto target = std::make_shared<RecordingTarget>();
    auto data = std::make_shared<sMbWriteData>();
    master->QueueWrite(10, 1, data, target, 5);
    ASSERT_TRUE(WaitUntil([&] { return !target->Results().empty(); }));
    EXPECT_EQ(target->Results(), (std::vector<std::pair<int, int>>{{kMbWriteRefused, 5}}));
    EXPECT_EQ(data->error, 1);
    EXPECT_EQ(lists.PendingPopupCount(), 0u) << "a write with a target shows no pop-up";
    ASSERT_TRUE(waitCycles(3));
    EXPECT_FALSE(master->ErrorState());
    EXPECT_TRUE(HasMessage(lists, "Modbusfehler: Ungültige Daten Eichschalter ? Log-Speicher voll?"));

    // Without a target the refusal also goes to the pop-up list.
    auto anonymous = std::make_shared<sMbWriteData>();
    // The same refusal with no target goes to the pop-up list as well.
    master->QueueWrite(10, 1, anonymous);
    ASSERT_TRUE(WaitUntil([&] { return anonymous->done.load(); }));
    EXPECT_EQ(lists.PendingPopupCount(), 1u);
}

TEST_F(MasterTcp, WriteWithWrongEchoFails)
{
    start([&](const Bytes& pdu) {
        if (modbus::IsWriteFunction(pdu[1]))
            return tcp(modbus::BuildWriteResponse(1, 0x50, 11, 1));
        return tcp(device.Answer(pdu));
    });
    auto target = std::make_shared<RecordingTarget>();
    master->QueueWrite(10, 1, std::make_shared<sMbWriteData>(), target, 1);
    ASSERT_TRUE(WaitUntil([&] { return !target->Results().empty(); }));
    EXPECT_EQ(target->Results().front().first, kMbWriteFailed);
    EXPECT_TRUE(HasMessage(lists, "read Func16 invalid response"));
}

// RefusingPort turns away every connect; while there is no connection a queued write reports
// kMbWriteFailed without waiting.
TEST_F(MasterTcp, WriteWhileDisconnectedFailsAtOnce)
{
    RefusingPort refusing;
    startMaster(refusing.Port());
    ASSERT_TRUE(WaitUntil([&] { return HasMessage(lists, "Socket connect: The attempt to connect was forcefully rejected."); }));
    auto target = std::make_shared<RecordingTarget>();
    auto data = std::make_shared<sMbWriteData>();
    master->QueueWrite(1, 1, data, target, 9);
    ASSERT_TRUE(WaitUntil([&] { return !target->Results().empty(); }));
    EXPECT_EQ(target->Results(), (std::vector<std::pair<int, int>>{{kMbWriteFailed, 9}}));
    EXPECT_EQ(data->error, 1);
    EXPECT_TRUE(master->ErrorState());
}

TEST_F(MasterTcp, ReconnectsAfterThePeerClosed)
{
    start([&](const Bytes& pdu) {
        // The third answer is replaced by closing the connection, so the master has to reconnect;
        // the wait asks for a second connection and answers beyond the fifth.
        if (++answered == 3)
            return Reply{{}, true};
        return tcp(device.Answer(pdu));
    });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return server->Connections() >= 2 && answered > 5 && !master->ErrorState(); }));
    EXPECT_EQ(CountMessages(lists, "Receive Header: Connection closed gracefully"), 1);
}

TEST_F(MasterTcp, NewSettingsMoveTheConnection)
{
    start([&](const Bytes& pdu) { return tcp(device.Answer(pdu)); });
    ScriptedTcpServer other([&](const Bytes& pdu) { return tcp(device.Answer(pdu)); });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));
    auto settings = master->Settings();
    settings.tcpPort = other.Port();
    master->SetSettings(settings);
    // ApplySettings on a running master moves the connection to the other server's port.
    EXPECT_TRUE(master->ApplySettings());
    ASSERT_TRUE(WaitUntil([&] { return other.Requests() > 2; }));
    EXPECT_TRUE(HasMessage(lists, "Socket connected to 127.0.0.1 port " + std::to_string(other.Port())));
    master->Stop();
}

TEST_F(MasterTcp, EachRequestCarriesTheNextTransactionId)
{
    start([&](const Bytes& pdu) { return tcp(device.Answer(pdu)); });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 2));
    ASSERT_TRUE(master->AddBlock(id, 500, 2));
    ASSERT_TRUE(WaitUntil([&] { return server->Requests() >= 10; }));
    auto ids = server->TransactionIds();
    ASSERT_GE(ids.size(), 10u);
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], static_cast<std::uint16_t>(ids[i - 1] + 1)) << "request " << i;
}

// A device that takes longer than the receive limit to store written data: its answer comes
// while the master waits a second time, and is taken without closing the connection.
TEST_F(MasterTcp, AWriteAnsweredAfterTheTimeoutSucceedsOnTheSameConnection)
{
    start([&](const Bytes& pdu) {
        Reply reply = tcp(device.Answer(pdu));
        if (modbus::IsWriteFunction(pdu[1]))
            reply.delayMs = FastTimings().tcpReceiveTimeoutMs + 150;
        return reply;
    });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));
    auto target = std::make_shared<RecordingTarget>();
    auto data = std::make_shared<sMbWriteData>();
    data->data[1] = 0x2A;
    master->QueueWrite(7, 1, data, target, 3);
    ASSERT_TRUE(WaitUntil([&] { return !target->Results().empty(); }));
    EXPECT_EQ(target->Results(), (std::vector<std::pair<int, int>>{{kMbWriteOk, 3}}));
    EXPECT_TRUE(HasMessage(lists, "Receive Header: Connection timed out")) << "the first wait ran out";
    ASSERT_TRUE(waitCycles(3));
    EXPECT_EQ(server->Connections(), 1) << "no reconnect for a slow answer";
    EXPECT_FALSE(master->ErrorState());
}

// One duplicated answer used to shift every later answer onto the next request: block 200
// then showed the registers of block 100 as valid values.
TEST_F(MasterTcp, ADuplicatedAnswerIsDroppedAndLaterAnswersStayWithTheirRequests)
{
    device.Set(100, 0x1111);
    device.Set(200, 0x2222);
    start([&](const Bytes& pdu) {
        Reply reply = tcp(device.Answer(pdu));
        const int startRegister = (pdu[2] << 8) | pdu[3];
        // answered++ == 0 holds only once, so only the first answer for register 100 is sent
        // twice. The extra copy carries the first id while the master already waits for the next
        // request's id, which is the pair the expected drop message names.
        if (startRegister == 100 && answered++ == 0)
            reply.times = 2;
        return reply;
    });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 100, 1));
    ASSERT_TRUE(master->AddBlock(id, 200, 1));
    ASSERT_TRUE(WaitUntil([&] { return answered > 0; }));
    ASSERT_TRUE(waitCycles(5));
    EXPECT_EQ(readRegister(100), 0x1111);
    EXPECT_EQ(readRegister(200), 0x2222);
    EXPECT_FALSE(master->ErrorState());
    EXPECT_EQ(server->Connections(), 1);
    const int first = server->TransactionIds().front();
    EXPECT_TRUE(HasMessage(lists, "Late answer dropped: transaction id " + std::to_string(first) + ", expected " +
                                      std::to_string(first + 1)))
        << ::testing::PrintToString(MessageTexts(lists));
}

// An answer with an id that was never sent means the stream is out of step: start afresh.
TEST_F(MasterTcp, AnAnswerToARequestNeverSentClosesTheConnection)
{
    start([&](const Bytes& pdu) {
        Reply reply = tcp(device.Answer(pdu));
        if (answered++ == 1) {
            // bytes[0] is the high byte of the MBAP transaction id; keepTransactionId makes the
            // server send the id as set here.
            reply.bytes[0] = 0x90; // far ahead of any id sent so far
            reply.keepTransactionId = true;
        }
        return reply;
    });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return server->Connections() >= 2 && answered > 4 && !master->ErrorState(); }));
    const auto texts = MessageTexts(lists);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        // rfind with position 0 tests whether the text starts with the prefix.
        return text.rfind("Receive Header: transaction id ", 0) == 0;
    })) << ::testing::PrintToString(texts);
}

// A failed request makes the device's values invalid at once, not at the end of its cycle: when
// the second request of the cycle reaches the device, the first one's block is already invalid.
TEST_F(MasterTcp, ABlockWhoseRequestFailedIsInvalidAtOnce)
{
    std::atomic<bool> justSilenced{false};
    std::atomic<int> staleSeen{0};
    std::atomic<int> checked{0};
    start([&](const Bytes& pdu) {
        const int startRegister = (pdu[2] << 8) | pdu[3];
        // While failing, requests for register 100 get no answer and time out.
        if (failing && startRegister == 100) {
            justSilenced = true;
            return Reply{}; // silent: the request times out
        }
        // exchange(false) limits the check to the request that directly follows a silenced one.
        // The master is queried from the server thread at that moment, and it must already report
        // block 100 invalid and the device in error.
        if (startRegister == 200 && justSilenced.exchange(false)) {
            std::uint8_t out[2];
            if (master->GetBlock(100, 1, out) || !master->ErrorState())
                ++staleSeen;
            ++checked;
        }
        return tcp(device.Answer(pdu));
    });
    // failing starts true, so it is cleared before the blocks are added.
    failing = false;
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 100, 1));
    ASSERT_TRUE(master->AddBlock(id, 200, 1));
    ASSERT_TRUE(WaitUntil([&] { return id.AllValid() && !master->ErrorState(); }));
    failing = true;
    ASSERT_TRUE(WaitUntil([&] { return checked >= 2; }));
    EXPECT_EQ(staleSeen, 0);
}

TEST_F(MasterTcp, StopEndsAPendingConnectAtOnce)
{
    Blackhole blackhole;
    // Connects already pending on the blackhole are counted first, so a rise above that count
    // means the master's own connect is waiting.
    const int fillers = PendingConnectsTo(blackhole.Port());
    startMaster(blackhole.Port());
    ASSERT_TRUE(WaitUntil([&] { return PendingConnectsTo(blackhole.Port()) > fillers; }));
    EXPECT_TRUE(MessageTexts(lists).empty()) << "the connect neither succeeded nor failed";
    // Stop has to end the pending connect: the master is not running afterwards and no connect
    // message was posted.
    master->Stop();
    EXPECT_FALSE(master->IsRunning());
    EXPECT_TRUE(MessageTexts(lists).empty());
}

TEST_F(MasterTcp, NewSettingsEndAPendingConnect)
{
    Blackhole blackhole;
    const int fillers = PendingConnectsTo(blackhole.Port());
    startMaster(blackhole.Port());
    ASSERT_TRUE(WaitUntil([&] { return PendingConnectsTo(blackhole.Port()) > fillers; }));
    // The new server and settings are applied while the connect to the blackhole is still pending;
    // the block becoming valid shows the master left it and connected to the new port.
    server = std::make_unique<ScriptedTcpServer>([&](const Bytes& pdu) { return tcp(device.Answer(pdu)); });
    auto settings = master->Settings();
    settings.tcpPort = server->Port();
    master->SetSettings(settings);
    ASSERT_TRUE(master->ApplySettings());
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return id.AllValid() && !master->ErrorState(); }));
    master->Stop();
}

} // namespace
} // namespace qrn
