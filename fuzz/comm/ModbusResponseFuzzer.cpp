// Arbitrary bytes as the device's answer, through the receive path of either medium and the
// response checks of a read or a write. First input byte: bit 0 RTU instead of TCP, bit 1 a write
// instead of a read, bit 2 (RTU) the converter's echo of the request in front.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/comm/CModbusRtuTransport.h"
#include "core/comm/CModbusTcpTransport.h"
#include "core/comm/ModbusFrame.h"
#include "core/comm/ModbusResponseCheck.h"

using namespace qrn;

namespace {

sModbusTimings fuzzTimings()
{
    sModbusTimings t;
    t.tcpReceiveTimeoutMs = 20;
    t.pauseAfterTcpResponseMs = 0;
    t.serialReadTotalMs = 20;
    return t;
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const bool rtu = data[0] & 1;
    const bool write = data[0] & 2;
    const bool echo = data[0] & 4;
    ++data;
    --size;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    UniqueFd device(pair[1]);

    static const sModbusTimings timings = fuzzTimings();
    std::atomic<bool> reconnect{false};
    std::vector<std::string> log;
    sTransportContext context{[&](const std::string& text) { log.push_back(text); }, &reconnect, nullptr, &timings};

    const std::uint8_t unit = 1;
    const int start = 100;
    const int count = 2;
    std::vector<std::uint8_t> pdu = write ? modbus::BuildWriteRequest(unit, start, count, std::vector<std::uint8_t>(4, 0))
                                          : modbus::BuildReadRequest(unit, start, count);
    std::vector<std::uint8_t> request(modbus::kRequestBufferSize, 0);
    std::memcpy(request.data(), pdu.data(), pdu.size());

    std::vector<std::uint8_t> response(modbus::kResponseBufferSize);
    std::size_t length = 0;
    bool received = false;
    if (rtu) {
        CModbusRtuTransport transport(context);
        transport.AdoptFd(pair[0], "/dev/ttyFUZZ");
        if (!transport.SendRequest(request, pdu.size()))
            return 0;
        if (echo)
            writeAll(device.get(), request.data(), pdu.size() + modbus::kCrcSize);
        writeAll(device.get(), data, size);
        ::shutdown(device.get(), SHUT_WR);
        received = transport.ReceiveResponse(response, length, write ? modbus::kFcWrite : modbus::kFcRead);
    } else {
        CModbusTcpTransport transport(context);
        transport.AdoptConnectedSocket(pair[0]);
        if (!transport.SendRequest(request, pdu.size()))
            return 0;
        writeAll(device.get(), data, size);
        ::shutdown(device.get(), SHUT_WR);
        received = transport.ReceiveResponse(response, length, write ? modbus::kFcWrite : modbus::kFcRead);
    }
    if (!received)
        return 0;
    if (length > response.size())
        __builtin_trap();
    std::span<const std::uint8_t> answer(response.data(), length);
    auto check = write ? modbus::CheckWriteResponse(unit, start, count, answer)
                       : modbus::CheckReadResponse(unit, count, answer);
    // A refused answer always says why, except for the cases that are silent by design (another
    // unit id, a byte count that does not fit the request).
    if (check.ok && !check.messages.empty())
        __builtin_trap();
    return 0;
}
