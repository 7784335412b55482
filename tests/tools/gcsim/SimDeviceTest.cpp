/*
 * Drives a simulated device through raw request bytes and checks the reply bytes it gives back,
 * along with the faults and clock-driven changes a configuration asks for. Each request is a unit
 * id, always 1 here, then a function code, a big-endian start register and count, and for writes a
 * byte count and the data. ask() passes a request to handleRequest and expects an Answer. Devices
 * come from makeTestDevice, optionally with a config and a matrix version. setValue and value
 * reach variables by name, and advance moves the device's clock on by a number of seconds.
 */
#include "SimTestSupport.h"

#include "core/comm/ModbusFrame.h"

#include <gtest/gtest.h>

namespace qrn::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Uses EXPECT rather than ASSERT, so a Drop or Silent reply is reported while the test goes on to
// compare whatever pdu came back.
Bytes ask(SimDevice& device, const Bytes& pdu)
{
    const SimReply reply = device.handleRequest(pdu.data(), pdu.size());
    EXPECT_EQ(reply.kind, SimReply::Kind::Answer);
    return reply.pdu;
}

// Builds the exception reply a device gives: unit 1, the function code with its top bit set, then
// the code; exception(0x43, 2) gives {1, 0xC3, 2}.
Bytes exception(std::uint8_t function, std::uint8_t code)
{
    return {1, static_cast<std::uint8_t>(function | 0x80), code};
}

TEST(SimDevice, IdentificationBlockCarriesSignatureAndTypeCodeAsLittleEndianWords)
{
    auto device = makeTestDevice();
    // 01 43 00 0A 00 0A: registers 10..19 with the master's function code.
    const Bytes answer = ask(*device, {1, 0x43, 0x00, 0x0A, 0x00, 0x0A});
    // The byte count 20 is 10 registers of 2 bytes each; the start and count in the request itself
    // stay big-endian.
    const Bytes expected{1, 0x43, 20,
                         0, 0, 0, 0,                      // 10, 11
                         'Q', 0, 'R', 0, 'N', 0,          // 12..14: 81, 82, 78 read little-endian
                         0, 0, 0xEA, 0x03,                // 15, 16: 1002 read little-endian
                         0, 0, 0, 0, 0, 0};               // 17..19
    EXPECT_EQ(answer, expected);
}

TEST(SimDevice, VersionAndByteOrderRegistersDescribeTheDevice)
{
    SimDeviceConfig config;
    config.coding.byteOrder = ByteOrder::LowWordFirst;
    auto device = makeTestDevice(config, 12);
    // Register 200 (00 C8) holds the matrix version passed to makeTestDevice, here 12; register
    // 2017 (07 E1) reads 0 once the config sets LowWordFirst, and plain function 0x03 reaches both
    // registers.
    EXPECT_EQ(ask(*device, {1, 0x03, 0x00, 0xC8, 0x00, 0x01}), (Bytes{1, 0x03, 2, 0x00, 12}));
    EXPECT_EQ(ask(*device, {1, 0x03, 0x07, 0xE1, 0x00, 0x01}), (Bytes{1, 0x03, 2, 0x00, 0x00}));
}

// One request a fresh device must refuse: what names the case in failure output, request is the
// raw PDU and answer the exception expected back.
struct RefusalCase {
    const char* what;
    Bytes request;
    Bytes answer;
};

// Exception 2 where no variable is, 3 for writes the device refuses, 1 for unknown functions.
const RefusalCase kRefusals[] = {
    {"read where no variable is", {1, 0x43, 0x13, 0x88, 0x00, 0x02}, exception(0x43, 2)},
    {"read ending in a gap", {1, 0x43, 0x03, 0xE8, 0x00, 0x03}, exception(0x43, 2)},
    {"write where no variable is", {1, 0x50, 0x13, 0x88, 0x00, 0x01, 0x02, 0x00, 0x01}, exception(0x50, 2)},
    {"write to a read-only variable", {1, 0x50, 0x01, 0x92, 0x00, 0x02, 0x04, 0, 0, 0, 0}, exception(0x50, 3)},
    {"write to the identification block", {1, 0x10, 0x00, 0x10, 0x00, 0x01, 0x02, 0x03, 0xE9}, exception(0x10, 3)},
    {"write of half a float", {1, 0x50, 0x01, 0x90, 0x00, 0x01, 0x02, 0x42, 0x00}, exception(0x50, 3)},
    {"set point above its maximum", {1, 0x50, 0x01, 0x90, 0x00, 0x02, 0x04, 0x43, 0x48, 0, 0}, exception(0x50, 3)},
    {"menu index beyond its options", {1, 0x50, 0x03, 0x20, 0x00, 0x01, 0x02, 0x00, 0x03}, exception(0x50, 3)},
    {"write with a wrong byte count", {1, 0x50, 0x01, 0x90, 0x00, 0x02, 0x02, 0x42, 0x00}, exception(0x50, 3)},
    {"read of 126 registers", {1, 0x43, 0x00, 0x0A, 0x00, 0x7E}, exception(0x43, 3)},
    {"read input registers", {1, 0x04, 0x00, 0x0A, 0x00, 0x01}, exception(0x04, 1)},
    {"gateway-only variable on an analyser", {1, 0x50, 0x03, 0x8E, 0x00, 0x01, 0x02, 0x00, 0x01}, exception(0x50, 3)},
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Worked addresses: 13 88 is register 5000; 03 E8 with count 3 covers 1000..1002, ending in the
// gap before register 1005; 01 90 is register 400, a two-register float, so a one-register write
// or a byte count of 2 for two registers is refused; 00 7E asks for 126 registers, beyond the 125
// a standard Modbus read carries.
TEST_P(Refusals, AnswerWithTheExceptionADeviceGives)
{
    auto device = makeTestDevice();
    EXPECT_EQ(ask(*device, GetParam().request), GetParam().answer) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(kRefusals));

// GapLow sits at register 1000 and GapHigh at 1005, so reading 1000..1005 (count 6, 12 bytes)
// gives 7, four zero registers, then 9; a read may cross a gap but may not end in one.
TEST(SimDevice, ReadBridgesAGapBetweenVariablesWithZeros)
{
    auto device = makeTestDevice();
    ASSERT_TRUE(device->setValue("GapLow", {7, ""}));
    ASSERT_TRUE(device->setValue("GapHigh", {9, ""}));
    EXPECT_EQ(ask(*device, {1, 0x43, 0x03, 0xE8, 0x00, 0x06}),
              (Bytes{1, 0x43, 12, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}));
}

// A successful write echoes its start and count, and the new value is then visible both over the
// wire and through value().
TEST(SimDevice, WriteThenReadBack)
{
    auto device = makeTestDevice();
    // 42.5 as a float, high word first: 42 2A 00 00.
    EXPECT_EQ(ask(*device, {1, 0x50, 0x01, 0x90, 0x00, 0x02, 0x04, 0x42, 0x2A, 0x00, 0x00}),
              (Bytes{1, 0x50, 0x01, 0x90, 0x00, 0x02}));
    EXPECT_EQ(ask(*device, {1, 0x43, 0x01, 0x90, 0x00, 0x02}), (Bytes{1, 0x43, 4, 0x42, 0x2A, 0x00, 0x00}));
    EXPECT_DOUBLE_EQ(device->value("SetColumnTemp_0")->number, 42.5);
}

// Register 2017 takes effect at once: after the write, the same 10.0 (41 20 00 00) comes back with
// its two words swapped, and coding() reports the new order.
TEST(SimDevice, WritingTheByteOrderRecodesEveryNumber)
{
    auto device = makeTestDevice();
    ASSERT_TRUE(device->setValue("SetColumnTemp_0", {10.0, ""}));
    EXPECT_EQ(ask(*device, {1, 0x43, 0x01, 0x90, 0x00, 0x02}), (Bytes{1, 0x43, 4, 0x41, 0x20, 0x00, 0x00}));
    // Register 2017 := 0 switches to low word first.
    EXPECT_EQ(ask(*device, {1, 0x50, 0x07, 0xE1, 0x00, 0x01, 0x02, 0x00, 0x00}),
              (Bytes{1, 0x50, 0x07, 0xE1, 0x00, 0x01}));
    EXPECT_EQ(ask(*device, {1, 0x43, 0x01, 0x90, 0x00, 0x02}), (Bytes{1, 0x43, 4, 0x00, 0x00, 0x41, 0x20}));
    EXPECT_EQ(device->coding().byteOrder, ByteOrder::LowWordFirst);
}

// Register 300 (01 2C) holds Messort in two registers; by default "AB" fills the second as 'B','A'
// behind a zero register, and after writing 1 to register 2018 (07 E2) each character takes a
// register of its own with a zero high byte.
TEST(SimDevice, WritingTheTextModeRecodesTexts)
{
    auto device = makeTestDevice();
    ASSERT_TRUE(device->setValue("Messort", {0, "AB"}));
    EXPECT_EQ(ask(*device, {1, 0x43, 0x01, 0x2C, 0x00, 0x02}), (Bytes{1, 0x43, 4, 0, 0, 'B', 'A'}));
    ask(*device, {1, 0x50, 0x07, 0xE2, 0x00, 0x01, 0x02, 0x00, 0x01});
    EXPECT_EQ(ask(*device, {1, 0x43, 0x01, 0x2C, 0x00, 0x02}), (Bytes{1, 0x43, 4, 0, 'B', 0, 'A'}));
}

// Register 910 (03 8E) is refused on a default device (see the refusal table) but takes a write
// once the config sets variant 1.
TEST(SimDevice, GatewayWritesWithTheAlternateAccessKinds)
{
    SimDeviceConfig config;
    config.variant = 1;
    auto device = makeTestDevice(config);
    EXPECT_EQ(ask(*device, {1, 0x50, 0x03, 0x8E, 0x00, 0x01, 0x02, 0x00, 0x05}),
              (Bytes{1, 0x50, 0x03, 0x8E, 0x00, 0x01}));
    EXPECT_DOUBLE_EQ(device->value("GCVariante")->number, 1);
}

// Requests count from 1: the 3rd and 6th are silent (silenceEvery 3), the 2nd and 4th dropped
// (dropEvery 2), and at the 6th silence wins over drop. The 7th is neither, so it answers, but
// register 500 (01 F4) lies in the forced range 500..501 and the answer is exception 4, with
// latencyMs as its delay.
TEST(SimDevice, FaultsFollowTheirCounts)
{
    SimDeviceConfig config;
    config.faults.silenceEvery = 3;
    config.faults.dropEvery = 2;
    config.faults.latencyMs = 250;
    config.faults.exceptions.push_back({500, 501, 4});
    auto device = makeTestDevice(config);
    const Bytes read{1, 0x43, 0x01, 0xF4, 0x00, 0x01};
    std::vector<SimReply::Kind> kinds;
    for (int i = 0; i < 6; ++i)
        kinds.push_back(device->handleRequest(read.data(), read.size()).kind);
    using K = SimReply::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Answer, K::Drop, K::Silent, K::Drop, K::Answer, K::Silent}));
    const SimReply reply = device->handleRequest(read.data(), read.size());
    EXPECT_EQ(reply.pdu, exception(0x43, 4));
    EXPECT_EQ(reply.delayMs, 250);
}

// The fourth field limits the forced exception to writes: reading 400..401 answers normally, while
// writing the same registers gets exception 3.
TEST(SimDevice, ARefusedRegisterIsReadButNotWritten)
{
    SimDeviceConfig config;
    config.faults.exceptions.push_back({400, 401, 3, true});
    auto device = makeTestDevice(config);
    const Bytes read{1, 0x43, 0x01, 0x90, 0x00, 0x02};
    const SimReply answer = device->handleRequest(read.data(), read.size());
    ASSERT_EQ(answer.kind, SimReply::Kind::Answer);
    EXPECT_EQ(answer.pdu.at(1), 0x43);
    const Bytes write{1, 0x50, 0x01, 0x90, 0x00, 0x02, 0x04, 0x42, 0x00, 0, 0};
    EXPECT_EQ(device->handleRequest(write.data(), write.size()).pdu, exception(0x50, 3));
}

// The device is silent for the first 20 s of every 100: silent at 0 and 19, answering at 20 and
// 99, silent at 100, answering at 125; advance takes the step since the previous sample.
TEST(SimDevice, OutageSilencesTheDeviceForAWhile)
{
    SimDeviceConfig config;
    config.faults.outageEvery = 100;
    config.faults.outageFor = 20;
    auto device = makeTestDevice(config);
    const Bytes read{1, 0x43, 0x01, 0xF4, 0x00, 0x01};
    std::vector<SimReply::Kind> kinds;
    int now = 0;
    for (int second : {0, 19, 20, 99, 100, 125}) {
        device->advance(second - now);
        now = second;
        kinds.push_back(device->handleRequest(read.data(), read.size()).kind);
    }
    using K = SimReply::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Silent, K::Silent, K::Answer, K::Answer, K::Silent, K::Answer}));
}

// The number switches exactly when exchangeAfter seconds have passed: at 59 s it is still 4711,
// one second later 4799.
TEST(SimDevice, ExchangedDeviceReportsItsNewMeasuringUnitNumber)
{
    SimDeviceConfig config;
    config.measuringUnitNo = 4711;
    config.exchangeAfter = 60;
    config.exchangedUnitNo = 4799;
    auto device = makeTestDevice(config);
    device->advance(59);
    EXPECT_EQ(device->value("GasAnalyzerNo")->number, 4711);
    device->advance(1);
    EXPECT_EQ(device->value("GasAnalyzerNo")->number, 4799);
}

// 1003 is 0x03EB, sent low byte first as EB 03.
TEST(SimDevice, ForeignTypeCodeShowsInRegister16)
{
    SimDeviceConfig config;
    config.typeCode = 1003;
    auto device = makeTestDevice(config);
    EXPECT_EQ(ask(*device, {1, 0x03, 0x00, 0x10, 0x00, 0x01}), (Bytes{1, 0x03, 2, 0xEB, 0x03}));
}

// The second makeTestDevice argument is the matrix version, which decides which variables exist.
TEST(SimDevice, MeasuringUnitNumberAndVersionAreVariables)
{
    SimDeviceConfig config;
    config.measuringUnitNo = 123456;
    auto device = makeTestDevice(config, 12);
    EXPECT_DOUBLE_EQ(device->value("GasAnalyzerNo")->number, 123456);
    EXPECT_DOUBLE_EQ(device->value("MatrixVersion")->number, 12);
    EXPECT_FALSE(device->value("Ho_S5").has_value()) << "version 12 has four streams";
}

} // namespace
} // namespace qrn::sim::test
