/*
 * Encodes and decodes Modbus frames for both the master and the device side. A compile-time table
 * drives the CRC-16. MBAP headers and register fields are big-endian 16-bit pairs, while the RTU
 * CRC is appended low byte first. The device side takes requests apart with ParseRequest and
 * answers with the response builders. CheckException judges every received response and maps each
 * exception code to a log text and a result number.
 */
#include "core/comm/ModbusFrame.h"

#include "core/base/CMessageLists.h"

namespace qrn::modbus {

namespace {

// Each entry is a byte's CRC remainder after eight shift-and-xor steps with the reflected
// polynomial, so Crc16 handles a whole byte per lookup.
constexpr std::array<std::uint16_t, 256> makeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrcTable = makeCrcTable();

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint16_t getU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Big-endian: the bytes 0x12, 0x34 at `at` give 0x1234. The caller must keep at + 1 inside the
    // span.
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

struct ExceptionText {
    std::uint8_t code;
    const char* text;
    int result;
};

// The device's exception codes and the words the log shows for them.
constexpr ExceptionText kExceptionTexts[] = {
    {0x01, "Modbusfehler: ungültiger Functioncode", 110},
    {0x02, "Modbusfehler: ungültige Adresse", 120},
    {0x03, "Modbusfehler: Ungültige Daten\nEichschalter ?\nLog-Speicher voll?", 130},
    {0x04, "Modbusfehler: DEV_FAILURE", 140},
    {0x0A, "Gateway: Pfad nicht verfügbar", 150},
    {0x0B, "Gateway: Zielgerät antwortet nicht", 160},
};

} // namespace

std::uint16_t Crc16(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
    return crc;
}

std::array<std::uint8_t, kMbapHeaderSize> EncodeMbapHeader(const sMbapHeader& header)
{
    return {static_cast<std::uint8_t>(header.transactionId >> 8),
            static_cast<std::uint8_t>(header.transactionId & 0xFF),
            static_cast<std::uint8_t>(header.protocolId >> 8),
            static_cast<std::uint8_t>(header.protocolId & 0xFF),
            static_cast<std::uint8_t>(header.length >> 8),
            static_cast<std::uint8_t>(header.length & 0xFF)};
}

sMbapHeader DecodeMbapHeader(std::span<const std::uint8_t, kMbapHeaderSize> bytes)
{
    // The field order is transaction id, protocol id, then length, each two bytes big-endian.
    return {getU16(bytes, 0), getU16(bytes, 2), getU16(bytes, 4)};
}

std::vector<std::uint8_t> EncodeTcpFrame(std::span<const std::uint8_t> pdu, std::uint16_t transactionId)
{
    // The protocol id is always 0, and the length counts only the PDU with its unit id, so a
    // 6-byte read PDU gives length 6.
    auto header = EncodeMbapHeader({transactionId, 0, static_cast<std::uint16_t>(pdu.size())});
    std::vector<std::uint8_t> frame(header.begin(), header.end());
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

std::vector<std::uint8_t> EncodeRtuFrame(std::span<const std::uint8_t> pdu)
{
    std::vector<std::uint8_t> frame(pdu.begin(), pdu.end());
    std::uint16_t crc = Crc16(pdu);
    // Low byte first, unlike the big-endian register fields.
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

bool CheckRtuFrame(std::span<const std::uint8_t> frame)
{
    if (frame.size() < kCrcSize + 1)
        return false;
    // n counts the bytes the CRC covers; the two bytes after them must equal its low byte, then
    // its high byte.
    std::size_t n = frame.size() - kCrcSize;
    std::uint16_t crc = Crc16(frame.first(n));
    return frame[n] == (crc & 0xFF) && frame[n + 1] == (crc >> 8);
}

std::vector<std::uint8_t> BuildReadRequest(std::uint8_t unitId, std::uint16_t start, std::uint16_t count,
                                           std::uint8_t function)
{
    std::vector<std::uint8_t> pdu{unitId, function};
    putU16(pdu, start);
    putU16(pdu, count);
    return pdu;
}

std::vector<std::uint8_t> BuildWriteRequest(std::uint8_t unitId, std::uint16_t start, std::uint16_t count,
                                            std::span<const std::uint8_t> data, std::uint8_t function)
{
    std::vector<std::uint8_t> pdu{unitId, function};
    putU16(pdu, start);
    putU16(pdu, count);
    // The byte count is 2 x count cut to 8 bits, and the data are appended as passed, so the
    // caller must supply exactly that many bytes.
    pdu.push_back(static_cast<std::uint8_t>(2 * count));
    pdu.insert(pdu.end(), data.begin(), data.end());
    return pdu;
}

bool IsReadFunction(std::uint8_t function)
{
    // Masking out 0x40 accepts both forms: 0x03 and 0x43 are reads, and 0x10 and 0x50 are writes.
    return (function & ~kFcVariantBit) == kFcReadHoldingRegisters;
}

bool IsWriteFunction(std::uint8_t function)
{
    return (function & ~kFcVariantBit) == kFcWriteMultipleRegisters;
}

sRequest ParseRequest(std::span<const std::uint8_t> pdu)
{
    sRequest r;
    // Six bytes are the shortest shape either request takes: unit id, function, start and count.
    if (pdu.size() < 6) {
        r.error = formatPrintf("request too short: %zu bytes", pdu.size());
        return r;
    }
    r.unitId = pdu[0];
    r.function = pdu[1];
    r.start = getU16(pdu, 2);
    r.count = getU16(pdu, 4);
    if (IsReadFunction(r.function)) {
        // A read must be exactly six bytes and ask for 1..125 registers; start is never
        // range-checked.
        if (pdu.size() != 6)
            r.error = formatPrintf("read request of %zu bytes, expected 6", pdu.size());
        else if (r.count < 1 || r.count > 125)
            r.error = formatPrintf("read count %u outside 1..125", r.count);
        return r;
    }
    if (IsWriteFunction(r.function)) {
        if (pdu.size() < 7) {
            r.error = "write request without byte count";
        } else if (r.count < 1 || r.count > 123) {
            r.error = formatPrintf("write count %u outside 1..123", r.count);
        } else if (pdu[6] != 2 * r.count || pdu.size() != 7u + pdu[6]) {
            r.error = formatPrintf("write byte count %u and frame of %zu bytes do not fit count %u",
                                   pdu[6], pdu.size(), r.count);
        } else {
            // Data are only filled when every check passed; they start after the byte count at
            // index 7.
            r.data.assign(pdu.begin() + 7, pdu.end());
        }
        return r;
    }
    // Any other function still returns the parsed unit id, function, start and count alongside the
    // error.
    r.error = formatPrintf("function code %02Xh not supported", r.function);
    return r;
}

std::vector<std::uint8_t> BuildReadResponse(std::uint8_t unitId, std::uint8_t function,
                                            std::span<const std::uint8_t> data)
{
    // The byte count is the data size cut to 8 bits; a read of n registers passes 2n bytes.
    std::vector<std::uint8_t> pdu{unitId, function, static_cast<std::uint8_t>(data.size())};
    pdu.insert(pdu.end(), data.begin(), data.end());
    return pdu;
}

std::vector<std::uint8_t> BuildWriteResponse(std::uint8_t unitId, std::uint8_t function, std::uint16_t start,
                                             std::uint16_t count)
{
    std::vector<std::uint8_t> pdu{unitId, function};
    putU16(pdu, start);
    putU16(pdu, count);
    return pdu;
}

std::vector<std::uint8_t> BuildExceptionResponse(std::uint8_t unitId, std::uint8_t function, std::uint8_t code)
{
    // Bit 0x80 is set on the function as received, so 0x43 becomes 0xC3.
    return {unitId, static_cast<std::uint8_t>(function | kExceptionBit), code};
}

sExceptionCheck CheckException(std::span<const std::uint8_t> response)
{
    // Fewer than three bytes cannot hold unit id, function and code, so the result is 90 with the
    // length in the text.
    if (response.size() < 3)
        return {kExceptionResultShort,
                formatPrintf("%s: %d", "Modbusfehler: Telegramm zu kurz", static_cast<int>(response.size()))};
    // A clear bit 0x80 means a normal response: result 0 with empty text.
    if ((response[1] & kExceptionBit) == 0)
        return {};
    std::uint8_t code = response[2];
    for (const auto& e : kExceptionTexts)
        if (e.code == code)
            return {e.result, e.text};
    // Codes outside the table give result 100, with the code shown as two hex digits.
    return {kExceptionResultUnknown, formatPrintf("%s: %2.2Xh", "Modbusfehler: ungültiger Exceptioncode", code)};
}

} // namespace qrn::modbus
