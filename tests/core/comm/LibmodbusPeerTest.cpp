// The master against a Modbus implementation this project did not write: libmodbus builds
// every answer, with its own MBAP header or CRC. The device speaks function codes 0x43/0x50,
// which libmodbus does not know, so the peer maps them to 0x03/0x10 before libmodbus handles
// the request and (optionally) back in its answer.

#include <gtest/gtest.h>

#include <modbus/modbus.h>
#include <poll.h>
#include <sys/socket.h>

#include "LoopbackModbus.h"
#include "core/comm/CModbusMaster.h"

namespace qrn {
namespace {

using namespace qrn::test;

// Plays a Modbus device with libmodbus in the server role: Answer rebuilds each request into a
// frame libmodbus parses, lets modbus_reply write the answer into a socket pair and reads it back
// from the other end.
class LibmodbusPeer {
public:
    enum class Medium { Tcp, Rtu };

    LibmodbusPeer(Medium medium, bool answerWithVariantCodes) : m_medium(medium), m_variant(answerWithVariantCodes)
    {
        // Neither the address nor the serial device is opened; modbus_set_socket sends all I/O
        // through the socket pair, and the context only sets the framing.
        m_ctx = medium == Medium::Tcp ? modbus_new_tcp("127.0.0.1", 502) : modbus_new_rtu("/dev/null", 38400, 'N', 8, 1);
        modbus_set_slave(m_ctx, 1);
        // 4000 holding registers, numbers 0..3999; a read beyond them gets a libmodbus exception.
        m_mapping = modbus_mapping_new(0, 0, 4000, 0);
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair);
        m_libSide.reset(pair[0]);
        m_ourSide.reset(pair[1]);
        modbus_set_socket(m_ctx, m_libSide.get());
    }
    ~LibmodbusPeer()
    {
        modbus_set_socket(m_ctx, -1); // the descriptor belongs to m_libSide
        modbus_mapping_free(m_mapping);
        modbus_free(m_ctx);
    }

    // TCP: the PDU after the MBAP header. RTU: the whole frame with its CRC.
    Reply Answer(const Bytes& request)
    {
        Bytes req;
        // functionAt indexes the function code in the rebuilt frame: after the address byte for
        // RTU, one byte past the header for TCP.
        std::size_t functionAt = 0;
        if (m_medium == Medium::Tcp) {
            auto header = modbus::EncodeMbapHeader({0, 0, static_cast<std::uint16_t>(request.size())});
            req.assign(header.begin(), header.end());
            functionAt = header.size() + 1;
        } else {
            functionAt = 1;
        }
        req.insert(req.end(), request.begin(), request.end());
        // A frame too short to hold a function code gets an empty reply.
        if (req.size() <= functionAt)
            return {};
        // Clearing the variant bit turns the device's codes into the standard codes libmodbus
        // handles.
        req[functionAt] &= static_cast<std::uint8_t>(~modbus::kFcVariantBit);

        // The lock serializes the register table between Answer on the server thread and Set and
        // Get from the test.
        std::lock_guard guard(m_lock);
        if (modbus_reply(m_ctx, req.data(), static_cast<int>(req.size()), m_mapping) < 0)
            return {};
        Bytes reply;
        std::uint8_t buf[512];
        for (ssize_t n; (n = ::read(m_ourSide.get(), buf, sizeof buf)) > 0;)
            reply.insert(reply.end(), buf, buf + n);
        // libmodbus answers RTU with a CRC over the plain code; only TCP answers are rewritten.
        if (m_variant && m_medium == Medium::Tcp && reply.size() > 7 && !(reply[7] & modbus::kExceptionBit))
            reply[7] |= modbus::kFcVariantBit;
        return {reply};
    }

    void Set(int reg, std::uint16_t value)
    {
        std::lock_guard guard(m_lock);
        m_mapping->tab_registers[reg] = value;
    }
    std::uint16_t Get(int reg)
    {
        std::lock_guard guard(m_lock);
        return m_mapping->tab_registers[reg];
    }

private:
    Medium m_medium;
    bool m_variant;
    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    UniqueFd m_libSide;
    UniqueFd m_ourSide;
    std::mutex m_lock;
};

struct PeerCase {
    const char* name;
    LibmodbusPeer::Medium medium;
    bool variantCodes;
    friend void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }
};

class MasterAgainstLibmodbus : public ::testing::TestWithParam<PeerCase> {
protected:
    void SetUp() override
    {
        peer = std::make_unique<LibmodbusPeer>(GetParam().medium, GetParam().variantCodes);
        sModbusSettings settings;
        if (GetParam().medium == LibmodbusPeer::Medium::Tcp) {
            // TCP runs through the scripted TCP server and RTU through the pseudo-terminal. Either
            // way every request ends in peer->Answer.
            tcpServer = std::make_unique<ScriptedTcpServer>([this](const Bytes& pdu) { return peer->Answer(pdu); });
            settings.ipAddress = "127.0.0.1";
            settings.tcpPort = tcpServer->Port();
        } else {
            rtuServer = std::make_unique<ScriptedRtuServer>(pty.Device(),
                                                            [this](const Bytes& frame) { return peer->Answer(frame); });
            settings.useTcp = false;
            settings.comPort = pty.Path();
        }
        master = std::make_unique<CModbusMaster>(lists, "GC1");
        master->SetSettings(settings);
        master->SetTimings(FastTimings());
        ASSERT_TRUE(master->Start());
    }
    void TearDown() override
    {
        // The master goes first, so it stops its traffic before the servers it talks to are
        // destroyed.
        master.reset();
        tcpServer.reset();
        rtuServer.reset();
    }

    CMessageLists lists;
    PtyPair pty;
    std::unique_ptr<LibmodbusPeer> peer;
    std::unique_ptr<ScriptedTcpServer> tcpServer;
    std::unique_ptr<ScriptedRtuServer> rtuServer;
    std::unique_ptr<CModbusMaster> master;
};

TEST_P(MasterAgainstLibmodbus, ReadsWritesAndReportsItsExceptions)
{
    // Registers 1000..1119 hold 0x0100 + r, so each value shows its offset in the low byte.
    for (int r = 0; r < 120; ++r)
        peer->Set(1000 + r, static_cast<std::uint16_t>(0x0100 + r));
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 1000, 4));
    ASSERT_TRUE(master->AddBlock(id, 1010, 2));
    ASSERT_TRUE(master->AddBlock(id, 1060, 60)); // beyond 100 registers from 1000: its own request
    ASSERT_TRUE(WaitUntil([&] { return id.AllValid() && !master->ErrorState(); }))
        << ::testing::PrintToString(MessageTexts(lists));
    std::uint8_t out[120];
    ASSERT_TRUE(master->GetBlock(1010, 2, out));
    // Register 1010 holds 0x010A, sent high byte first: 0x01, then 0x0A.
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x0A);
    ASSERT_TRUE(master->GetBlock(1060, 60, out));
    // Register 1119 is the last of the block: 0x0100 + 119, so bytes 118 and 119 are 0x01 and 119.
    EXPECT_EQ(out[118], 0x01);
    EXPECT_EQ(out[119], 119);

    auto data = std::make_shared<sMbWriteData>();
    // 200 bytes fill 100 registers. Register 2000 gets bytes 0 and 1 (0x0001), and register 2099
    // gets bytes 198 and 199 (0xC6C7).
    for (int i = 0; i < 200; ++i)
        data->data[i] = static_cast<std::uint8_t>(i);
    master->QueueWrite(2000, 100, data);
    ASSERT_TRUE(WaitUntil([&] { return data->done.load(); }));
    EXPECT_EQ(data->error, 0);
    EXPECT_EQ(peer->Get(2000), 0x0001);
    EXPECT_EQ(peer->Get(2099), 0xC6C7);

    // libmodbus answers a read past its registers with exception 2.
    ASSERT_TRUE(master->AddBlock(id, 3990, 20));
    ASSERT_TRUE(WaitUntil([&] { return HasMessage(lists, "Modbusfehler: ungültige Adresse"); }));
    ASSERT_TRUE(WaitUntil([&] { return master->ErrorState(); }));
}

INSTANTIATE_TEST_SUITE_P(Peers, MasterAgainstLibmodbus,
                         ::testing::Values(PeerCase{"TcpPlainCodes", LibmodbusPeer::Medium::Tcp, false},
                                           PeerCase{"TcpVariantCodes", LibmodbusPeer::Medium::Tcp, true},
                                           PeerCase{"Rtu", LibmodbusPeer::Medium::Rtu, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qrn
