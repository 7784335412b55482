#pragma once

// Frame codec shared by the master and by anything that plays the device side (simulators,
// test servers): CRC-16, MBAP header, RTU frames, request and response PDUs, exception check.
// A PDU here always starts with the unit id: unit id, function code, data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrn::modbus {

// The device speaks the standard codes with bit 0x40 set; responses may carry either form.
inline constexpr std::uint8_t kFcReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kFcWriteMultipleRegisters = 0x10;
inline constexpr std::uint8_t kFcVariantBit = 0x40;
inline constexpr std::uint8_t kFcRead = kFcReadHoldingRegisters | kFcVariantBit;   // 0x43
inline constexpr std::uint8_t kFcWrite = kFcWriteMultipleRegisters | kFcVariantBit; // 0x50
inline constexpr std::uint8_t kExceptionBit = 0x80;

inline constexpr int kMaxRegistersPerRequest = 100;
inline constexpr int kMergeGapRegisters = 20;
inline constexpr std::size_t kRequestBufferSize = 256;
inline constexpr std::size_t kResponseBufferSize = 1000;
inline constexpr std::size_t kRegisterDataSize = 200;
inline constexpr std::size_t kMbapHeaderSize = 6;
inline constexpr std::size_t kCrcSize = 2;
inline constexpr std::size_t kLastRtuFrameSize = 300;

enum class ExceptionCode : std::uint8_t {
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
    DeviceFailure = 0x04,
    GatewayPathUnavailable = 0x0A,
    GatewayTargetNoResponse = 0x0B,
};

// What wraps a PDU on each medium: TCP puts a 6-byte MBAP header in front, RTU a CRC behind.
struct sFraming {
    std::size_t headerLength = 0;
    std::size_t checksumLength = 0;
    bool operator==(const sFraming&) const = default;
};
inline constexpr sFraming kTcpFraming{kMbapHeaderSize, 0};
inline constexpr sFraming kRtuFraming{0, kCrcSize};

// Standard Modbus CRC-16 (reflected polynomial 0xA001, initial 0xFFFF), table-driven.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

struct sMbapHeader {
    std::uint16_t transactionId = 0;
    std::uint16_t protocolId = 0;
    std::uint16_t length = 0; // bytes that follow: unit id + function code + data
    bool operator==(const sMbapHeader&) const = default;
};

std::array<std::uint8_t, kMbapHeaderSize> EncodeMbapHeader(const sMbapHeader& header);
sMbapHeader DecodeMbapHeader(std::span<const std::uint8_t, kMbapHeaderSize> bytes);

// MBAP header (transaction id as given, protocol id 0, length of the PDU) followed by the PDU.
std::vector<std::uint8_t> EncodeTcpFrame(std::span<const std::uint8_t> pdu,
                                         std::uint16_t transactionId = 0);
// The PDU followed by its CRC, low byte first.
std::vector<std::uint8_t> EncodeRtuFrame(std::span<const std::uint8_t> pdu);
// True when the frame has at least one byte before its CRC and the CRC matches.
bool CheckRtuFrame(std::span<const std::uint8_t> frame);

// Requests as the master sends them (function codes 0x43 and 0x50 unless told otherwise).
std::vector<std::uint8_t> BuildReadRequest(std::uint8_t unitId, std::uint16_t start,
                                           std::uint16_t count, std::uint8_t function = kFcRead);
// `data` holds 2 x count bytes in wire order.
std::vector<std::uint8_t> BuildWriteRequest(std::uint8_t unitId, std::uint16_t start,
                                            std::uint16_t count,
                                            std::span<const std::uint8_t> data,
                                            std::uint8_t function = kFcWrite);

// Device side: a request taken apart. `error` is empty when the PDU is a well-formed read
// (0x03/0x43) or write (0x10/0x50) request; otherwise it says what is wrong.
struct sRequest {
    std::uint8_t unitId = 0;
    std::uint8_t function = 0;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    std::vector<std::uint8_t> data; // write requests: 2 x count bytes
    std::string error;
    bool operator==(const sRequest&) const = default;
};
sRequest ParseRequest(std::span<const std::uint8_t> pdu);
bool IsReadFunction(std::uint8_t function);  // 0x03 or 0x43
bool IsWriteFunction(std::uint8_t function); // 0x10 or 0x50

// Device side: responses, as PDUs (frame them with EncodeTcpFrame / EncodeRtuFrame).
std::vector<std::uint8_t> BuildReadResponse(std::uint8_t unitId, std::uint8_t function,
                                            std::span<const std::uint8_t> data);
std::vector<std::uint8_t> BuildWriteResponse(std::uint8_t unitId, std::uint8_t function,
                                             std::uint16_t start, std::uint16_t count);
std::vector<std::uint8_t> BuildExceptionResponse(std::uint8_t unitId, std::uint8_t function,
                                                 std::uint8_t code);

// Result of the exception check applied to every received response: 0 when the response is no
// exception; 90 too short; 100 unknown code; 110..160 for codes 1, 2, 3, 4, 0x0A, 0x0B. `text`
// is the message for the device log (empty for 0).
inline constexpr int kExceptionResultNone = 0;
inline constexpr int kExceptionResultShort = 90;
inline constexpr int kExceptionResultUnknown = 100;
inline constexpr int kExceptionResultIllegalDataValue = 130;
struct sExceptionCheck {
    int result = kExceptionResultNone;
    std::string text;
    bool operator==(const sExceptionCheck&) const = default;
};
sExceptionCheck CheckException(std::span<const std::uint8_t> response);

} // namespace qrn::modbus
