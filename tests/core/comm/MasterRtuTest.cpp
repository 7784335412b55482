/*
 * Tests CModbusMaster on a serial line by opening one end of a pseudo-terminal pair, while a
 * ScriptedRtuServer on the other end passes each received frame to a script and sends back the
 * Reply it returns. The fixture's answer helper checks the CRC, strips it and lets the
 * RegisterDevice answer the PDU, then frames the result again, so scripts can wrap, prefix or
 * corrupt an ordinary answer. The server has to exist before the master opens the path. The
 * fixture's lock guards firstFrame, which the server thread writes while the test body reads it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LoopbackModbus.h"
#include "core/comm/CModbusMaster.h"

namespace qrn {
namespace {

using namespace qrn::test;

// Drops the two trailing CRC bytes to leave the PDU, so an 8-byte read frame gives its 6-byte PDU;
// a frame shorter than two bytes yields an empty PDU instead of an invalid iterator range.
Bytes pduOf(const Bytes& frame)
{
    return frame.size() >= 2 ? Bytes(frame.begin(), frame.end() - 2) : Bytes{};
}

// Appends the CRC to the PDU and returns a Reply carrying only those bytes.
Reply rtu(const Bytes& pdu)
{
    return {modbus::EncodeRtuFrame(pdu)};
}

class MasterRtu : public ::testing::Test {
protected:
    // An empty path means the pseudo-terminal could not be made; the test stops here before any
    // server or master exists.
    void SetUp() override { ASSERT_FALSE(pty.Path().empty()); }

    // Builds a new master on the shared message lists with a fixed serial setup, fast timings and
    // a started poll loop; tests that change the port or line settings start from these values.
    void startMaster(const std::string& port)
    {
        master = std::make_unique<CModbusMaster>(lists, "GC1");
        sModbusSettings settings;
        settings.useTcp = false;
        settings.comPort = port;
        settings.baud = 38400;
        settings.serialFormat = "8N1";
        // 50 is a value ClampCharTimeout keeps unchanged, so the master runs with exactly this
        // timeout.
        settings.charTimeoutMs = 50;
        master->SetSettings(settings);
        master->SetTimings(FastTimings());
        ASSERT_TRUE(master->Start());
    }
    // The server is created first on the device side, so it is already reading when the master
    // opens the path.
    void start(Script script)
    {
        server = std::make_unique<ScriptedRtuServer>(pty.Device(), std::move(script));
        startMaster(pty.Path());
    }
    // A frame with a bad CRC gets an empty Reply, so nothing is sent back and the master sees
    // silence.
    Reply answer(const Bytes& frame)
    {
        if (!modbus::CheckRtuFrame(frame))
            return {};
        return rtu(device.Answer(pduOf(frame)));
    }
    bool waitCycles(int n)
    {
        // The target is taken from the current count, so the wait covers n cycles that end after
        // this call.
        auto target = master->CompletedCycles() + n;
        return WaitUntil([&] { return master->CompletedCycles() >= target; });
    }

    std::mutex lock;
    Bytes firstFrame;
    CMessageLists lists;
    RegisterDevice device;
    // Members are destroyed in reverse order: master goes first and stops polling before the
    // server and the pseudo-terminal it talks to are torn down.
    PtyPair pty;
    std::unique_ptr<ScriptedRtuServer> server;
    std::unique_ptr<CModbusMaster> master;
};

TEST_F(MasterRtu, ReadsAndWritesOverASerialLine)
{
    start([&](const Bytes& frame) {
        {
            std::lock_guard guard(lock);
            if (firstFrame.empty())
                firstFrame = frame;
        }
        return answer(frame);
    });
    // The register's high byte comes first in the block buffer: 0x4142 shows up as out[0] 0x41 and
    // out[1] 0x42.
    device.Set(200, 0x4142);
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 200, 10));
    ASSERT_TRUE(WaitUntil([&] { return id.AllValid() && !master->ErrorState(); }));
    std::uint8_t out[20];
    EXPECT_TRUE(master->GetBlock(200, 10, out));
    EXPECT_EQ(out[0], 0x41);
    EXPECT_EQ(out[1], 0x42);
    {
        std::lock_guard guard(lock);
        // The first frame is the read request that BuildReadRequest(1, 200, 10) gives, with its
        // CRC, so one request covers the whole block.
        EXPECT_EQ(firstFrame, modbus::EncodeRtuFrame(Bytes{0x01, 0x43, 0x00, 0xC8, 0x00, 0x0A}));
    }
    EXPECT_TRUE(HasMessage(lists, pty.Path() + " geöffnet"));

    // The write data is shared with the master; done becomes true when the write has finished and
    // error reports its result, 0 here.
    auto data = std::make_shared<sMbWriteData>();
    data->data[0] = 0x12;
    data->data[1] = 0x34;
    master->QueueWrite(300, 1, data);
    ASSERT_TRUE(WaitUntil([&] { return data->done.load(); }));
    EXPECT_EQ(data->error, 0);
    EXPECT_EQ(device.Get(300), 0x1234);
}

// The script sends the request frame back ahead of the real answer, as a line converter that
// echoes sent bytes would; the master has to skip the echo and still read the answer.
TEST_F(MasterRtu, ConverterEchoIsDiscarded)
{
    start([&](const Bytes& frame) {
        Reply reply = answer(frame);
        reply.bytes.insert(reply.bytes.begin(), frame.begin(), frame.end());
        return reply;
    });
    device.Set(5, 7);
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 5, 3));
    ASSERT_TRUE(WaitUntil([&] { return id.AllValid() && !master->ErrorState(); }));
    std::uint8_t out[6];
    EXPECT_TRUE(master->GetBlock(5, 3, out));
    // out[1] is the low byte of register 5, which holds 7.
    EXPECT_EQ(out[1], 7);
}

// One kind of broken serial reply, with the message the master is expected to post for it.
struct RtuFault {
    const char* name;
    std::function<Reply(const Bytes&)> reply;
    std::string message; // "%s" stands for the port path; empty: no message of its own
    // Makes gtest print only the case name instead of trying to print the std::function.
    friend void PrintTo(const RtuFault& c, std::ostream* os) { *os << c.name; }
};

class MasterRtuFault : public MasterRtu, public ::testing::WithParamInterface<RtuFault> {};

TEST_P(MasterRtuFault, FailsTheReadWithItsMessage)
{
    // GetParam is a static member of WithParamInterface, so the capture-free lambda can call it
    // from the server thread.
    start([](const Bytes& frame) { return GetParam().reply(frame); });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 10, 2));
    std::string expected = GetParam().message;
    // Only the first "%s" is replaced by the path, since the timeout messages name the port once.
    if (auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, pty.Path());
    // Cases without a message of their own are judged by the server having seen at least three
    // requests, that is, by the master retrying.
    if (!expected.empty())
        EXPECT_TRUE(WaitUntil([&] { return HasMessage(lists, expected); })) << ::testing::PrintToString(MessageTexts(lists));
    else
        EXPECT_TRUE(WaitUntil([&] { return server->Requests() >= 3; }));
    // After one more complete cycle the device must be in error and its block unreadable.
    EXPECT_TRUE(waitCycles(1));
    EXPECT_TRUE(master->ErrorState());
    std::uint8_t out[4];
    EXPECT_FALSE(master->GetBlock(10, 2, out));
}

// WrongCrc corrupts the last CRC byte of a valid answer; Silence sends nothing; EchoOnly sends
// back only the request, so the timeout message reports the echo as true; TwoBytes sends a cut-off
// frame; Exception sends function 0xC3 with exception code 2; WrongUnit answers for unit 5. The
// last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterRtuFault,
    ::testing::Values(
        RtuFault{"WrongCrc",
                 [](const Bytes&) {
                     // Seven PDU bytes plus two CRC bytes make the 9 bytes named in the expected
                     // message.
                     Bytes frame = modbus::EncodeRtuFrame(Bytes{0x01, 0x43, 0x04, 0, 1, 0, 2});
                     frame.back() ^= 0xFF;
                     return Reply{frame};
                 },
                 "Modbusfehler: CRC falsch: 9 bytes received"},
        RtuFault{"Silence", [](const Bytes&) { return Reply{}; }, "Read Func67  %s: Timeout, converter echo=false"},
        RtuFault{"EchoOnly", [](const Bytes& frame) { return Reply{frame}; },
                 "Read Func67  %s: Timeout, converter echo=true"},
        RtuFault{"TwoBytes", [](const Bytes&) { return Reply{{0x01, 0x43}}; }, ""},
        RtuFault{"Exception", [](const Bytes&) { return rtu({0x01, 0xC3, 0x02}); }, "Modbusfehler: ungültige Adresse"},
        RtuFault{"WrongUnit", [](const Bytes&) { return rtu({0x05, 0x43, 0x04, 0, 1, 0, 2}); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refused case makes ApplySettings return false, leaves its text in LastSettingsError and
// hands it to the warning handler exactly once; an empty port is refused with no text at all. The
// one accepted case also shows the char timeout of 2000 coming back as 50.
TEST_F(MasterRtu, InvalidSettingsAreRefusedWithTheirWords)
{
    // The master is never started here; ApplySettings is only asked to validate the settings.
    master = std::make_unique<CModbusMaster>(lists, "GC1");
    std::vector<std::string> warnings;
    master->SetWarningHandler([&](const std::string& text) { warnings.push_back(text); });
    struct Case {
        int baud;
        std::string format;
        std::string port;
        bool accepted;
        std::string warning;
    };
    const Case cases[] = {
        {115200, "8N1", "/dev/ttyUSB0", false, "Baudrate 115200 unzulässig"},
        {1200, "8N1", "/dev/ttyUSB0", false, "Baudrate 1200 unzulässig"},
        {9600, "8n1", "/dev/ttyUSB0", false, "BPS 8n1 unzulässig"},
        {9600, "8N3", "/dev/ttyUSB0", false, "BPS 8N3 unzulässig"},
        {9600, "8N1", "", false, ""},
        {9600, "7E2", "/dev/ttyUSB0", true, ""},
    };
    for (const auto& c : cases) {
        warnings.clear();
        sModbusSettings settings;
        settings.useTcp = false;
        settings.baud = c.baud;
        settings.serialFormat = c.format;
        settings.comPort = c.port;
        settings.charTimeoutMs = 2000;
        master->SetSettings(settings);
        EXPECT_EQ(master->ApplySettings(), c.accepted) << c.baud << c.format;
        EXPECT_EQ(master->LastSettingsError(), c.warning);
        // Each case clears warnings first, so the comparison sees only the warnings from this
        // call.
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
        if (c.accepted) {
            EXPECT_EQ(master->Settings().charTimeoutMs, 50);
        }
    }
}

TEST_F(MasterRtu, PathsThatAreNoSerialPort)
{
    // The process id in the directory name keeps concurrent test runs from sharing files.
    auto dir = std::filesystem::temp_directory_path() / ("qrn_rtu_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = (dir / "plain.txt").string();
    // A regular file and /dev/null can be opened but are not terminals; the missing path fails to
    // open and the message carries the system's error text.
    std::ofstream(file) << "x";
    const std::pair<std::string, std::string> cases[] = {
        {file, file + " ist kein COM-Port"},
        {"/dev/null", "/dev/null ist kein COM-Port"},
        {(dir / "missing").string(), "kann " + (dir / "missing").string() + " nicht öffnen: No such file or directory"},
    };
    for (const auto& [port, message] : cases) {
        startMaster(port);
        EXPECT_TRUE(WaitUntil([&] { return HasMessage(lists, message); })) << ::testing::PrintToString(MessageTexts(lists));
        // While the port cannot be opened every write fails at once.
        auto data = std::make_shared<sMbWriteData>();
        master->QueueWrite(1, 1, data);
        EXPECT_TRUE(WaitUntil([&] { return data->done.load(); }));
        EXPECT_EQ(data->error, 1);
        EXPECT_TRUE(master->ErrorState());
        // Each case builds its own master on the shared lists; the expected texts differ by path,
        // so an earlier case's message cannot satisfy a later one.
        master.reset();
    }
    std::filesystem::remove_all(dir);
}

// The master opens the pseudo-terminal through a symlink. Destroying the server, closing the
// device side and deleting the link imitate unplugging an adapter; a new pseudo-terminal behind
// the same link name imitates plugging it back in.
TEST_F(MasterRtu, RemovedPortIsClosedAndReopenedWhenItReturns)
{
    auto dir = std::filesystem::temp_directory_path() / ("qrn_rtu_link_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto link = dir / "ttyGC";
    // All expected messages name the link path, not the pseudo-terminal's own path.
    std::filesystem::create_symlink(pty.Path(), link);
    server = std::make_unique<ScriptedRtuServer>(pty.Device(), [&](const Bytes& frame) { return answer(frame); });
    startMaster(link.string());
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 2));
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));

    // Pull the adapter: the device node goes away.
    server.reset();
    // Closing the device side after the server is gone means no thread still reads from it.
    pty.CloseDevice();
    std::filesystem::remove(link);
    ASSERT_TRUE(WaitUntil([&] { return HasMessage(lists, link.string() + " gechlossen"); }))
        << ::testing::PrintToString(MessageTexts(lists));
    EXPECT_TRUE(HasMessage(lists, link.string() + " wurde entfernt"));
    ASSERT_TRUE(WaitUntil([&] {
        return HasMessage(lists, "kann " + link.string() + " nicht öffnen: No such file or directory");
    }));
    EXPECT_TRUE(master->ErrorState());

    // Plug it back in.
    PtyPair again;
    std::filesystem::create_symlink(again.Path(), link);
    ScriptedRtuServer back(again.Device(), [&](const Bytes& frame) { return answer(frame); });
    // The first open already posted the open message for the link, so this wait in effect lasts
    // until the error state clears on the new device.
    ASSERT_TRUE(WaitUntil([&] { return CountMessages(lists, link.string() + " geöffnet") >= 1 && !master->ErrorState(); }))
        << ::testing::PrintToString(MessageTexts(lists));
    // The master is reset here so it stops before the local server and pseudo-terminal are
    // destroyed at the end of the body.
    master.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(MasterRtu, ClosePortRequestAndNewLineSettings)
{
    start([&](const Bytes& frame) { return answer(frame); });
    CMbId id;
    ASSERT_TRUE(master->AddBlock(id, 0, 2));
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));

    // New line settings on the same port are applied without closing it.
    auto settings = master->Settings();
    settings.baud = 9600;
    settings.serialFormat = "8E1";
    master->SetSettings(settings);
    ASSERT_TRUE(master->ApplySettings());
    ASSERT_TRUE(waitCycles(3));
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));
    EXPECT_FALSE(HasMessage(lists, pty.Path() + " gechlossen"));

    // A close request posts the close message, and polling then clears the error state again,
    // which needs the port to be reopened.
    master->RequestClosePort();
    ASSERT_TRUE(WaitUntil([&] { return HasMessage(lists, pty.Path() + " gechlossen"); }));
    ASSERT_TRUE(WaitUntil([&] { return !master->ErrorState(); }));
}

} // namespace
} // namespace qrn
