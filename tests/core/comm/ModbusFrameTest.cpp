/*
 * Checks the frame helpers, response checks and serial line validation directly, without any I/O:
 * CRC values, read and write requests in RTU and TCP form, the MBAP header round trip, request
 * parsing errors, the exception code table, read and write response checks, and baud, format and
 * character timeout validation.
 */
#include <gtest/gtest.h>

#include "core/comm/ModbusFrame.h"
#include "core/comm/ModbusResponseCheck.h"
#include "core/comm/SerialLineSettings.h"

namespace qrn::modbus {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ModbusFrame, Crc16MatchesKnownFrames)
{
    struct Case {
        Bytes pdu;
        std::uint16_t crc;
    };
    // Reference frames from the Modbus serial line guide and common device traces.
    const Case cases[] = {
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x0A84},
        {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x8776},
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xCDC5},
        {{}, 0xFFFF},
    };
    // The empty input gives 0xFFFF, the starting value of the Modbus CRC-16.
    for (const auto& c : cases)
        EXPECT_EQ(Crc16(c.pdu), c.crc);
}

TEST(ModbusFrame, ReadRequestOnBothMedia)
{
    // Unit 1, function 0x43, then start 200 as 0x00C8 and count 10 as 0x000A, both big-endian.
    Bytes pdu = BuildReadRequest(1, 200, 10);
    EXPECT_EQ(pdu, (Bytes{0x01, 0x43, 0x00, 0xC8, 0x00, 0x0A}));
    // The TCP form puts a six-byte MBAP header before the PDU: transaction id 0, protocol 0 and
    // length 6, the PDU's size.
    EXPECT_EQ(EncodeTcpFrame(pdu), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x43, 0x00, 0xC8, 0x00, 0x0A}));
    Bytes rtu = EncodeRtuFrame(pdu);
    ASSERT_EQ(rtu.size(), 8u);
    std::uint16_t crc = Crc16(pdu);
    // The CRC is appended low byte first.
    EXPECT_EQ(rtu[6], crc & 0xFF);
    EXPECT_EQ(rtu[7], crc >> 8);
    EXPECT_TRUE(CheckRtuFrame(rtu));
    // Flipping one bit of the start address must make the CRC check fail.
    rtu[3] ^= 0x01;
    EXPECT_FALSE(CheckRtuFrame(rtu));
}

TEST(ModbusFrame, MbapHeaderRoundTrip)
{
    // Transaction id 0x1234, protocol 0 and length 1001, which is 0x03E9 big-endian.
    sMbapHeader header{0x1234, 0, 1001};
    auto bytes = EncodeMbapHeader(header);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0x12, 0x34, 0x00, 0x00, 0x03, 0xE9}));
    EXPECT_EQ(DecodeMbapHeader(bytes), header);
}

TEST(ModbusFrame, WriteRequestParsesBack)
{
    Bytes data{0x00, 0x01, 0xAB, 0xCD};
    // Function 0x50, start 0x0102, count 2, byte count 4 = 2 × 2, then the data.
    Bytes pdu = BuildWriteRequest(7, 0x0102, 2, data);
    EXPECT_EQ(pdu, (Bytes{0x07, 0x50, 0x01, 0x02, 0x00, 0x02, 0x04, 0x00, 0x01, 0xAB, 0xCD}));
    auto request = ParseRequest(pdu);
    // The trailing empty member is the error text, empty when the request parses.
    EXPECT_EQ(request, (sRequest{7, 0x50, 0x0102, 2, data, {}}));
}

TEST(ModbusFrame, MalformedRequestsAreNamed)
{
    const Bytes bad[] = {
        {0x01, 0x43, 0x00},                               // too short
        {0x01, 0x43, 0x00, 0x00, 0x00, 0x00},             // no registers
        {0x01, 0x50, 0x00, 0x00, 0x00, 0x02, 0x04, 0x00}, // byte count larger than the data
        {0x01, 0x04, 0x00, 0x00, 0x00, 0x01},             // unsupported function
    };
    // Each malformed request must come back with a non-empty error text.
    for (const auto& pdu : bad)
        EXPECT_FALSE(ParseRequest(pdu).error.empty());
}

TEST(ModbusFrame, ExceptionCheckTable)
{
    struct Case {
        Bytes response;
        sExceptionCheck expected;
    };
    // A two-byte frame scores 90 and a normal answer 0. With the 0x80 bit set, as in 0x83, 0xC3
    // and 0xD0, codes 1 to 4, 0x0A and 0x0B map to 110 to 160, and any other code gives 100 with
    // the code in hex.
    const Case cases[] = {
        {{0x01, 0x43}, {90, "Modbusfehler: Telegramm zu kurz: 2"}},
        {{0x01, 0x43, 0x02, 0x00, 0x00}, {0, ""}},
        {{0x01, 0xC3, 0x01}, {110, "Modbusfehler: ungültiger Functioncode"}},
        {{0x01, 0x83, 0x02}, {120, "Modbusfehler: ungültige Adresse"}},
        {{0x01, 0xD0, 0x03}, {130, "Modbusfehler: Ungültige Daten\nEichschalter ?\nLog-Speicher voll?"}},
        {{0x01, 0x83, 0x04}, {140, "Modbusfehler: DEV_FAILURE"}},
        {{0x01, 0x83, 0x0A}, {150, "Gateway: Pfad nicht verfügbar"}},
        {{0x01, 0x83, 0x0B}, {160, "Gateway: Zielgerät antwortet nicht"}},
        {{0x01, 0x83, 0x07}, {100, "Modbusfehler: ungültiger Exceptioncode: 07h"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckException(c.response), c.expected) << int(c.response.size());
}

TEST(ModbusResponse, ReadChecks)
{
    struct Case {
        Bytes response;
        bool ok;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{0x01, 0x43, 0x04, 1, 2, 3, 4}, true, {}},
        {{0x01, 0x03, 0x04, 1, 2, 3, 4}, true, {}},
        {{0x01, 0x04, 0x04, 1, 2, 3, 4}, false, {"read FC=4h received"}},
        {{0x02, 0x43, 0x04, 1, 2, 3, 4}, false, {}},             // other unit: no message
        {{0x01, 0x43, 0x02, 1, 2}, false, {}},                   // byte count does not fit
        {{0x01, 0x43, 0x04, 1, 2, 3}, false, {"read size received: 6 expected: 7"}},
        {{0x01, 0x83, 0x02}, false, {"Modbusfehler: ungültige Adresse"}},
        {{0x01, 0x43}, false, {"Modbusfehler: Telegramm zu kurz: 2"}},
    };
    for (const auto& c : cases) {
        // Unit 1 and 2 registers, so a valid answer has 3 + 2 × 2 = 7 bytes; function 0x03 is
        // accepted as well as 0x43.
        auto check = CheckReadResponse(1, 2, c.response);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.messages, c.messages);
    }
}

TEST(ModbusResponse, WriteChecks)
{
    struct Case {
        Bytes response;
        bool ok;
        int exception;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{0x01, 0x50, 0x00, 0x64, 0x00, 0x02}, true, 0, {}},
        {{0x01, 0x10, 0x00, 0x64, 0x00, 0x02}, true, 0, {}},
        {{0x01, 0x50, 0x00, 0x65, 0x00, 0x02}, false, 0, {"read Func16 invalid response"}},
        {{0x01, 0x50, 0x00, 0x64, 0x00, 0x03}, false, 0, {"read Func16 invalid response"}},
        {{0x01, 0x50, 0x00}, false, 0, {"read Func16 invalid response"}}, // no room for the echo
        {{0x01, 0x43, 0x00, 0x64, 0x00, 0x02}, false, 0, {"read FC=43h received", "read Func16 invalid response"}},
        {{0x01, 0xD0, 0x03}, false, 130, {"Modbusfehler: Ungültige Daten\nEichschalter ?\nLog-Speicher voll?"}},
    };
    for (const auto& c : cases) {
        // The echo must repeat start 100 (0x0064) and count 2; functions 0x50 and 0x10 pass, and a
        // wrong function gives both messages. An exception reports its code, here 130.
        auto check = CheckWriteResponse(1, 100, 2, c.response);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.exception, c.exception);
        EXPECT_EQ(check.messages, c.messages);
    }
}

TEST(SerialLineSettings, Validation)
{
    struct BaudCase {
        int baud;
        std::string error;
    };
    // 2400, 9600 and 57600 pass; 1200 and 115200 are refused with the rate in the text.
    const BaudCase bauds[] = {{2400, ""},  {9600, ""}, {57600, ""}, {1200, "Baudrate 1200 unzulässig"},
                              {115200, "Baudrate 115200 unzulässig"}};
    for (const auto& c : bauds)
        EXPECT_EQ(ValidateBaudRate(c.baud), c.error);

    struct FormatCase {
        std::string text;
        std::string error;
        sSerialFormat format;
    };
    // The format is data bits, an upper-case parity letter and stop bits; lower case, three stop
    // bits, six data bits and a missing stop bit are refused.
    const FormatCase formats[] = {
        {"8N1", "", {8, kParityNone, kOneStopBit}},
        {"7E2", "", {7, kParityEven, kTwoStopBits}},
        {"8O1", "", {8, kParityOdd, kOneStopBit}},
        {"8n1", "BPS 8n1 unzulässig", {}},
        {"8N3", "BPS 8N3 unzulässig", {}},
        {"6N1", "BPS 6N1 unzulässig", {}},
        {"8N", "BPS 8N unzulässig", {}},
    };
    for (const auto& c : formats) {
        sSerialFormat out;
        EXPECT_EQ(ParseSerialFormat(c.text, out), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(out, c.format);
        }
    }

    // 20 and 2000 become 50, while 50, 200 and 1000 are kept.
    const std::pair<int, int> timeouts[] = {{20, 50}, {2000, 50}, {50, 50}, {1000, 1000}, {200, 200}};
    for (auto [in, out] : timeouts)
        EXPECT_EQ(ClampCharTimeout(in), out);
}

} // namespace
} // namespace qrn::modbus
