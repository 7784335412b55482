#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/comm/IModbusTransport.h"
#include "core/comm/TransportContext.h"
#include "core/base/UniqueFd.h"

namespace qrn {

// Modbus TCP over a POSIX stream socket: MBAP framing with a transaction id per request, a
// connect that the stop event ends at once, 2000 ms send and receive limits and the 50 ms pause
// after every response.
//
// The transaction id ties each answer to its request. An answer that comes after its request
// timed out, or a device's duplicate answer, carries an earlier id: it is read and dropped, and
// the transport keeps waiting for the answer it needs. A receive time-out alone keeps the
// connection (the answer may still come); only a stream that is out of step (a cut header or
// body, a foreign protocol id, an id that was never sent) is closed and connected anew.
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
    ReceiveStatus receiveExactly(std::uint8_t* out, std::size_t wanted, std::size_t& got, int& error,
                                 std::chrono::steady_clock::time_point deadline);
    bool isEarlierTransaction(std::uint16_t id) const;
    bool connectFailed(const std::string& text);
    void log(const std::string& text) const;

    sTransportContext m_context;
    std::string m_address;
    std::uint16_t m_port = 502;
    UniqueFd m_socket;
    bool m_connected = false;
    std::uint16_t m_lastTransactionId = 0; // id of the request sent last
    bool m_awaitingAnswer = false;
};

} // namespace qrn
