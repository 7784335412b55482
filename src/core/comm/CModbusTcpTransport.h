#pragma once

#include <cstdint>
#include <string>

#include "core/comm/IModbusTransport.h"
#include "core/comm/TransportContext.h"
#include "core/comm/UniqueFd.h"

namespace qrn {

// Modbus TCP over a POSIX stream socket: MBAP framing (transaction and protocol id 0), a
// connect that the stop event ends at once, 2000 ms send and receive limits and the 50 ms pause
// after every response.
class CModbusTcpTransport final : public IModbusTransport {
public:
    explicit CModbusTcpTransport(sTransportContext context);

    void SetEndpoint(std::string address, std::uint16_t port);
    // Takes over an already connected stream socket (tests, fuzzing).
    void AdoptConnectedSocket(int fd);

    const modbus::sFraming& Framing() const override { return modbus::kTcpFraming; }
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return m_connected; }
    bool SendRequest(std::span<std::uint8_t> buffer, std::size_t pduLength) override;
    bool ReceiveResponse(std::span<std::uint8_t> buffer, std::size_t& length, int function) override;

private:
    enum class ReceiveStatus { Complete, Failed, Closed, TimedOut, Stopped };
    ReceiveStatus receiveExactly(std::uint8_t* out, std::size_t wanted, std::size_t& got, int& error);
    bool connectFailed(const std::string& text);
    void log(const std::string& text) const;

    sTransportContext m_context;
    std::string m_address;
    std::uint16_t m_port = 502;
    UniqueFd m_socket;
    bool m_connected = false;
};

} // namespace qrn
