/*
 * Runs the simulator's Modbus server end to end. Devices built from the test matrix are served on
 * loopback TCP ports or on a pseudo-terminal for RTU, and are reached either through libmodbus
 * clients or with hand-built frames from the program's own frame builders. TcpDevice and RtuDevice
 * each own a SimServer, add one device before calling start(), and expose its endpoint and device,
 * so a test can compare register answers with device values. Fault settings in the device config
 * are checked through the errno libmodbus reports, or through the bytes that do or do not come
 * back.
 */
#include "SimTestSupport.h"

#include "core/comm/ModbusFrame.h"
#include "tools/gcsim/SimServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qrn::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One device on an ephemeral loopback port, served while the test runs.
class TcpDevice {
public:
    // Port 0 lets the system choose a free port, which port() reads back from endpoints(). An
    // empty string from addTcpDevice means the device was added.
    explicit TcpDevice(SimDeviceConfig config = {}, int version = 310)
    {
        EXPECT_EQ(m_server.addTcpDevice(makeTestDevice(std::move(config), version), "127.0.0.1", 0), "");
        m_server.start();
    }
    int port() const { return m_server.endpoints().at(0).port; }
    SimDevice& device() { return m_server.device(0); }

private:
    SimServer m_server;
};

// On a short or failed read the expectation prints libmodbus's error text. The vector still has
// the requested size, so callers can compare it without indexing past its end.
std::vector<std::uint16_t> readRegisters(modbus_t* ctx, int start, int count)
{
    std::vector<std::uint16_t> registers(static_cast<std::size_t>(count));
    const int got = modbus_read_registers(ctx, start, count, registers.data());
    EXPECT_EQ(got, count) << modbus_strerror(errno);
    return registers;
}

// The device is built with matrix version 12, which register 200 (MatrixVersion in the test
// matrix) must report. Register 2017, the TCP byte order, reads 1, which TcpCodings ties to high
// word first, so that is the default coding.
TEST(SimServerTcp, LibmodbusReadsIdentificationAndVersion)
{
    TcpDevice sim({}, 12);
    auto client = connectTcp(sim.port());
    // Signature "Q", "R", "N" and type code 1002, each stored as a little-endian word.
    const auto block = readRegisters(client.get(), 10, 10);
    // Index i holds register 10 + i. So block[2..4] are registers 12..14, and block[6] is register
    // 16, where type code 1002 = 0x03EA appears byte-swapped as 0xEA03.
    EXPECT_EQ(block[2], 0x5100);
    EXPECT_EQ(block[3], 0x5200);
    EXPECT_EQ(block[4], 0x4E00);
    EXPECT_EQ(block[6], 0xEA03);
    EXPECT_EQ(readRegisters(client.get(), 200, 1)[0], 12);
    EXPECT_EQ(readRegisters(client.get(), 2017, 1)[0], 1);
}

TEST(SimServerTcp, LibmodbusWritesAndReadsBack)
{
    TcpDevice sim;
    auto client = connectTcp(sim.port());
    const std::uint16_t total[2] = {0x0001, 0xE240}; // Long 123456, high word first
    ASSERT_EQ(modbus_write_registers(client.get(), 904, 2, total), 2) << modbus_strerror(errno);
    EXPECT_EQ(readRegisters(client.get(), 904, 2), (std::vector<std::uint16_t>{0x0001, 0xE240}));
    // The write reaches the device's value: 0x0001 * 65536 + 0xE240 (57920) = 123456.
    EXPECT_DOUBLE_EQ(sim.device().value("Total")->number, 123456);
}

// One rejected request: the label printed on failure, whether it is a write or a read, the
// register range, and the errno libmodbus sets for the exception code that comes back.
struct ExceptionCase {
    const char* what;
    bool write;
    int start;
    int count;
    int expectedErrno;
};

// 5000 lies outside every register of the test matrix, so it gives illegal data address. 402
// (ColumnTemp_0) and 200 (MatrixVersion) have access A and refuse writes with illegal data value.
const ExceptionCase kExceptions[] = {
    {"read outside the map", false, 5000, 2, EMBXILADD},
    {"write outside the map", true, 5000, 1, EMBXILADD},
    {"write to a read-only variable", true, 402, 2, EMBXILVAL},
    {"write to the version register", true, 200, 1, EMBXILVAL},
};

class TcpExceptions : public ::testing::TestWithParam<ExceptionCase> {};

TEST_P(TcpExceptions, ReachLibmodbusAsExceptionCodes)
{
    TcpDevice sim;
    auto client = connectTcp(sim.port());
    const ExceptionCase& c = GetParam();
    // Zeros are what the write cases send. Every count in kExceptions stays within these four
    // registers.
    std::uint16_t registers[4] = {};
    const int rc = c.write ? modbus_write_registers(client.get(), c.start, c.count, registers)
                           : modbus_read_registers(client.get(), c.start, c.count, registers);
    EXPECT_EQ(rc, -1) << c.what;
    EXPECT_EQ(errno, c.expectedErrno) << c.what << ": " << modbus_strerror(errno);
}

INSTANTIATE_TEST_SUITE_P(Cases, TcpExceptions, ::testing::ValuesIn(kExceptions));

TEST(SimServerTcp, PlainSocketSpeaksTheMastersFunctionCodes)
{
    TcpDevice sim;
    // Transaction id 0x1234 comes back; 0x50 writes, 0x43 reads.
    const Bytes write = modbus::EncodeTcpFrame(modbus::BuildWriteRequest(1, 400, 2, Bytes{0x42, 0xF0, 0x00, 0x00}), 0x1234);
    // The answer repeats the transaction id, then protocol 0 and length 6 (unit, function, start
    // 0x0190 = 400, count 2).
    EXPECT_EQ(tcpExchange(sim.port(), write), (Bytes{0x12, 0x34, 0, 0, 0, 6, 1, 0x50, 0x01, 0x90, 0x00, 0x02}));
    const Bytes read = modbus::EncodeTcpFrame(modbus::BuildReadRequest(1, 400, 2));
    // No transaction id is given here, so it is 0. Length 7 covers unit, function, byte count 4
    // and the four data bytes.
    EXPECT_EQ(tcpExchange(sim.port(), read), (Bytes{0, 0, 0, 0, 0, 7, 1, 0x43, 4, 0x42, 0xF0, 0x00, 0x00}));
    // 0x42F00000 is the IEEE float 120.0, so the 0x50 write reached the device.
    EXPECT_DOUBLE_EQ(sim.device().value("SetColumnTemp_0")->number, 120.0);
}

struct CodingCase {
    SimCoding coding;
    std::vector<std::uint16_t> floatRegisters; // 10.0
    std::vector<std::uint16_t> textRegisters;  // "GC"
};

// Both values appear with their words swapped between the two byte orders. In code page 437 the
// two letters share one register, while in UTF-16 each letter takes a register of its own. Only
// the first two of Messort's ten registers are read.
const CodingCase kCodings[] = {
    {{ByteOrder::HighWordFirst, TextMode::CodePage437}, {0x4120, 0x0000}, {0x0000, 0x4347}},
    {{ByteOrder::LowWordFirst, TextMode::CodePage437}, {0x0000, 0x4120}, {0x4347, 0x0000}},
    {{ByteOrder::HighWordFirst, TextMode::Utf16}, {0x4120, 0x0000}, {0x0043, 0x0047}},
    {{ByteOrder::LowWordFirst, TextMode::Utf16}, {0x0000, 0x4120}, {0x0047, 0x0043}},
};

class TcpCodings : public ::testing::TestWithParam<CodingCase> {};

TEST_P(TcpCodings, ByteOrderAndTextModeShapeTheRegisters)
{
    SimDeviceConfig config;
    config.coding = GetParam().coding;
    TcpDevice sim(config);
    // Values are set on the device directly, before any client connects, so the reads only show
    // how they are encoded.
    ASSERT_TRUE(sim.device().setValue("SetColumnTemp_0", {10.0, ""}));
    ASSERT_TRUE(sim.device().setValue("Messort", {0, "GC"}));
    auto client = connectTcp(sim.port());
    EXPECT_EQ(readRegisters(client.get(), kRegSetColumnTemp0, 2), GetParam().floatRegisters);
    EXPECT_EQ(readRegisters(client.get(), kRegMessort, 2), GetParam().textRegisters);
    const bool high = GetParam().coding.byteOrder == ByteOrder::HighWordFirst;
    const bool utf16 = GetParam().coding.textMode == TextMode::Utf16;
    // Registers 2017 and 2018 report the coding: 1 for high word first and 1 for UTF-16, otherwise
    // 0.
    EXPECT_EQ(readRegisters(client.get(), 2017, 2), (std::vector<std::uint16_t>{std::uint16_t(high ? 1 : 0), std::uint16_t(utf16 ? 1 : 0)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, TcpCodings, ::testing::ValuesIn(kCodings));

TEST(SimServerFaults, LatencyOutlastsAShortTimeoutButNotALongOne)
{
    SimDeviceConfig config;
    config.faults.latencyMs = 400;
    TcpDevice sim(config);
    std::uint16_t value = 0;
    // The 400 ms latency exceeds this 50 ms timeout, giving ETIMEDOUT. A second connection is used
    // for the 5000 ms case, so the late answer to the timed-out request cannot arrive on that
    // socket.
    auto impatient = connectTcp(sim.port(), 1, 50);
    EXPECT_EQ(modbus_read_registers(impatient.get(), kRegRunningTime, 1, &value), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    auto patient = connectTcp(sim.port(), 1, 5000);
    EXPECT_EQ(modbus_read_registers(patient.get(), kRegRunningTime, 1, &value), 1);
}

TEST(SimServerFaults, DroppedConnectionEndsTheRequest)
{
    SimDeviceConfig config;
    config.faults.dropEvery = 2;
    TcpDevice sim(config);
    const Bytes read = modbus::EncodeTcpFrame(modbus::BuildReadRequest(1, kRegRunningTime, 1));
    // Each tcpExchange opens a new connection, and the third request is answered again, so the
    // drop count runs across connections rather than per connection. The 11 bytes are the 6-byte
    // header plus unit, function, byte count and one register.
    EXPECT_EQ(tcpExchange(sim.port(), read).size(), 11u);
    EXPECT_EQ(tcpExchange(sim.port(), read), Bytes{}) << "closed without an answer";
    EXPECT_EQ(tcpExchange(sim.port(), read).size(), 11u);
}

TEST(SimServerFaults, SilenceLeavesARequestUnanswered)
{
    SimDeviceConfig config;
    config.faults.silenceEvery = 2;
    TcpDevice sim(config);
    // 200 ms keeps the expected timeout of the silent second request short.
    auto client = connectTcp(sim.port(), 1, 200);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_read_registers(client.get(), kRegRunningTime, 1, &value), 1);
    EXPECT_EQ(modbus_read_registers(client.get(), kRegRunningTime, 1, &value), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(modbus_read_registers(client.get(), kRegRunningTime, 1, &value), 1) << "the connection stays usable";
}

TEST(SimServerFaults, ChosenRegistersAnswerTheChosenException)
{
    SimDeviceConfig config;
    // Code 4 is the Modbus server device failure, which libmodbus maps to EMBXSFAIL. The entry
    // covers only the two registers of Ho_S1, so the read of the running time that follows still
    // succeeds.
    config.faults.exceptions.push_back({kRegHoS1, kRegHoS1 + 1, 4});
    TcpDevice sim(config);
    auto client = connectTcp(sim.port());
    std::uint16_t registers[2] = {};
    EXPECT_EQ(modbus_read_registers(client.get(), kRegHoS1, 2, registers), -1);
    EXPECT_EQ(errno, EMBXSFAIL);
    EXPECT_EQ(modbus_read_registers(client.get(), kRegRunningTime, 1, registers), 1);
}

TEST(SimServerFaults, ForeignTypeCode)
{
    SimDeviceConfig config;
    config.typeCode = 1001;
    TcpDevice sim(config);
    auto client = connectTcp(sim.port());
    // 1001 = 0x03E9 shows up at register 16 as 0xE903, the same byte-swapped form as 1002 in the
    // identification test.
    EXPECT_EQ(readRegisters(client.get(), 16, 1)[0], 0xE903);
}

// Variant 1 is the gateway. For a unit it does not serve, it answers with the gateway target
// exception, which libmodbus reports as EMBXGTAR.
TEST(SimServerTcp, GatewayAnswersForAnUnknownUnit)
{
    SimDeviceConfig config;
    config.variant = 1;
    TcpDevice sim(config);
    auto client = connectTcp(sim.port(), 9);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_read_registers(client.get(), kRegRunningTime, 1, &value), -1);
    EXPECT_EQ(errno, EMBXGTAR);
}

TEST(SimServerTcp, SeveralDevicesOnePerPort)
{
    SimServer server;
    for (long n : {1001L, 1002L, 1003L}) {
        SimDeviceConfig config;
        config.measuringUnitNo = n;
        ASSERT_EQ(server.addTcpDevice(makeTestDevice(config), "127.0.0.1", 0), "");
    }
    server.start();
    for (std::size_t i = 0; i < 3; ++i) {
        auto client = connectTcp(server.endpoints()[i].port);
        // Endpoints come back in the order the devices were added. GasAnalyzerNo (register 202, a
        // Long) carries each device's measuringUnitNo with high word 0.
        EXPECT_EQ(readRegisters(client.get(), 202, 2), (std::vector<std::uint16_t>{0, static_cast<std::uint16_t>(1001 + i)}));
    }
}

TEST(SimServerTcp, TraceTellsWhatTheDeviceDidWithEachRequest)
{
    SimDeviceConfig config;
    config.name = "Nord";
    config.faults.latencyMs = 5;
    SimServer server;
    std::mutex lock;
    std::vector<std::string> lines;
    // Lines are appended under a mutex, so the collector stays correct if the server calls the
    // callback from its own threads.
    server.setTrace([&](const std::string& line) {
        std::lock_guard guard(lock);
        lines.push_back(line);
    });
    ASSERT_EQ(server.addTcpDevice(makeTestDevice(config), "127.0.0.1", 0), "");
    server.start();
    const int port = server.endpoints()[0].port;
    tcpExchange(port, modbus::EncodeTcpFrame(modbus::BuildReadRequest(1, 200, 1)));
    tcpExchange(port, modbus::EncodeTcpFrame(modbus::BuildReadRequest(1, 5000, 2)));
    // Stopping before the comparison ensures both trace lines have been written. The 5 ms latency
    // makes the "5 ms late" text fixed, and register ranges are printed inclusive.
    server.stop();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Nord: unit 1, function 43h, registers 200..200: ok, 5 ms late",
                         "Nord: unit 1, function 43h, registers 5000..5001: exception 02h, 5 ms late"}));
}

// The first server is never started, yet the second add fails, so addTcpDevice already holds the
// listening port.
TEST(SimServerTcp, APortInUseIsReportedWithItsReason)
{
    SimServer first;
    ASSERT_EQ(first.addTcpDevice(makeTestDevice(), "127.0.0.1", 0), "");
    SimServer second;
    const std::string error = second.addTcpDevice(makeTestDevice(), "127.0.0.1", first.endpoints()[0].port);
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:"), std::string::npos) << error;
}

// ---- RTU over the pseudo-terminal the server creates

class RtuDevice {
public:
    explicit RtuDevice(SimDeviceConfig config = {})
    {
        // The empty second argument leaves the RTU settings at their defaults. The server creates
        // the pseudo-terminal that path() returns.
        EXPECT_EQ(m_server.addRtuDevice(makeTestDevice(std::move(config)), {}), "");
        m_server.start();
    }
    const std::string& path() const { return m_server.endpoints().at(0).path; }
    SimDevice& device() { return m_server.device(0); }

private:
    SimServer m_server;
};

class RawLine {
public:
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. cfmakeraw turns
    // off echo and line editing, which would otherwise change or repeat the frame bytes.
    explicit RawLine(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        termios tio{};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~RawLine() { ::close(m_fd); }
    // Silence is only ever expected for a short while; answers get a generous limit.
    Bytes exchange(const Bytes& frame, std::size_t answerSize, int timeoutMs = 3000)
    {
        // Writes the whole frame, then waits for exactly answerSize bytes. A shorter result means
        // the device stayed silent or stopped early.
        EXPECT_EQ(::write(m_fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        return readExactly(m_fd, answerSize, timeoutMs);
    }

private:
    int m_fd;
};

TEST(SimServerRtu, LibmodbusReadsAndWritesOverThePseudoTerminal)
{
    RtuDevice sim;
    EXPECT_EQ(sim.path().rfind("/dev/pts/", 0), 0u) << sim.path();
    auto client = connectRtu(sim.path());
    EXPECT_EQ(readRegisters(client.get(), 12, 3), (std::vector<std::uint16_t>{0x5100, 0x5200, 0x4E00}));
    const std::uint16_t unit = 1;
    ASSERT_EQ(modbus_write_registers(client.get(), kRegUnitHs, 1, &unit), 1) << modbus_strerror(errno);
    EXPECT_EQ(readRegisters(client.get(), kRegUnitHs, 1)[0], 1);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_read_registers(client.get(), 5000, 1, &value), -1);
    EXPECT_EQ(errno, EMBXILADD);
}

TEST(SimServerRtu, MastersFunctionCodeGoldenFrame)
{
    RtuDevice sim;
    RawLine line(sim.path());
    // 01 43 00 C8 00 01 + CRC: register 200, the matrix version 310 = 0x0136.
    const Bytes request = modbus::EncodeRtuFrame(modbus::BuildReadRequest(1, 200, 1));
    // Seven bytes: unit, function, byte count 2, the two data bytes and a two-byte CRC.
    EXPECT_EQ(line.exchange(request, 7), modbus::EncodeRtuFrame(Bytes{1, 0x43, 2, 0x01, 0x36}));
}

TEST(SimServerRtu, OtherUnitsOnTheBusAreIgnored)
{
    RtuDevice sim;
    RawLine line(sim.path());
    // The short 300 ms limit covers the expected silence toward unit 2. The answer to unit 1 that
    // follows shows that the ignored frame left the line usable.
    EXPECT_EQ(line.exchange(modbus::EncodeRtuFrame(modbus::BuildReadRequest(2, 200, 1)), 7, 300).size(), 0u);
    EXPECT_EQ(line.exchange(modbus::EncodeRtuFrame(modbus::BuildReadRequest(1, 200, 1)), 7).size(), 7u);
}

TEST(SimServerRtu, EchoComesBeforeTheAnswer)
{
    SimDeviceConfig config;
    config.faults.echo = true;
    RtuDevice sim(config);
    RawLine line(sim.path());
    const Bytes request = modbus::EncodeRtuFrame(modbus::BuildReadRequest(1, 200, 1));
    Bytes expected = request;
    const Bytes answer = modbus::EncodeRtuFrame(Bytes{1, 0x43, 2, 0x01, 0x36});
    expected.insert(expected.end(), answer.begin(), answer.end());
    // With echo on, the request's own bytes arrive first, so the read waits for the request length
    // plus the seven answer bytes.
    EXPECT_EQ(line.exchange(request, expected.size()), expected);
}

TEST(SimServerRtu, WrongCrcNowAndThen)
{
    SimDeviceConfig config;
    config.faults.badCrcEvery = 2;
    RtuDevice sim(config);
    auto client = connectRtu(sim.path());
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_read_registers(client.get(), 200, 1, &value), 1);
    // Every second answer carries a wrong CRC, which libmodbus rejects with EMBBADCRC. The third
    // request shows the line recovers.
    EXPECT_EQ(modbus_read_registers(client.get(), 200, 1, &value), -1);
    EXPECT_EQ(errno, EMBBADCRC);
    EXPECT_EQ(modbus_read_registers(client.get(), 200, 1, &value), 1);
}

TEST(SimServerRtu, DamagedRequestIsNotAnswered)
{
    RtuDevice sim;
    RawLine line(sim.path());
    Bytes request = modbus::EncodeRtuFrame(modbus::BuildReadRequest(1, 200, 1));
    // Flipping the last CRC byte makes the frame fail its check, so the device must stay silent
    // through the 300 ms wait.
    request.back() ^= 0xFF;
    EXPECT_EQ(line.exchange(request, 7, 300).size(), 0u);
}

} // namespace
} // namespace qrn::sim::test
