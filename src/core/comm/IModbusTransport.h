#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/comm/ModbusFrame.h"

namespace qrn {

// One medium that carries request PDUs (unit id, function code, data) to the device and brings
// one response PDU back, without MBAP header or CRC. Runs on the master's worker thread only;
// every failure is logged through the transport's context before it returns false.
class IModbusTransport {
public:
    virtual ~IModbusTransport() = default;

    virtual const modbus::sFraming& Framing() const = 0;
    // Connects the socket / opens and configures the port, logging what happens.
    virtual bool Open() = 0;
    // Closes without a message.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // `buffer` holds the PDU in its first `pduLength` bytes and has room for the framing.
    virtual bool SendRequest(std::span<std::uint8_t> buffer, std::size_t pduLength) = 0;
    // Receives one response into `buffer`; `function` (3 or 16) only appears in messages.
    virtual bool ReceiveResponse(std::span<std::uint8_t> buffer, std::size_t& length, int function) = 0;
};

} // namespace qrn
