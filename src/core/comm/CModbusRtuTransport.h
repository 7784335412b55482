#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/comm/IModbusTransport.h"
#include "core/comm/SerialLineSettings.h"
#include "core/comm/TransportContext.h"
#include "core/base/UniqueFd.h"

namespace qrn {

// Modbus RTU on a serial device path kept as typed (/dev/ttyUSB0, /dev/pts/5): termios line
// settings, the character timeout as the end-of-frame gap, a 1000 ms read limit, CRC-16 and the
// detection of an RS-485 converter that echoes the request.
class CModbusRtuTransport final : public IModbusTransport {
public:
    explicit CModbusRtuTransport(sTransportContext context);

    void SetPortName(std::string name);
    void SetLine(int baud, const sSerialFormat& format, int charTimeoutMs);
    // Applies the line settings and time limits to the open port and purges both directions.
    bool Configure();
    const std::string& OpenPortName() const { return m_openPortName; }
    // True once the open port has reported that its device is gone (hang-up, EIO, ENXIO).
    bool PortGone() const { return m_portGone; }
    // Takes over an open descriptor without configuring it (tests, fuzzing).
    void AdoptFd(int fd, std::string name);

    const modbus::sFraming& Framing() const override { return modbus::kRtuFraming; }
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return m_fd.valid(); }
    bool SendRequest(std::span<std::uint8_t> buffer, std::size_t pduLength) override;
    bool ReceiveResponse(std::span<std::uint8_t> buffer, std::size_t& length, int function) override;

private:
    // Reads up to `wanted` bytes: ends when the line is quiet for the character timeout after a
    // byte, or at the total read limit. false with `error` set when the read call failed.
    bool readFrame(std::uint8_t* out, std::size_t wanted, std::size_t& got, int& error);
    void noteError(int error);
    void log(const std::string& text) const;

    sTransportContext m_context;
    std::string m_portName;
    std::string m_openPortName;
    int m_baud = 38400;
    sSerialFormat m_format;
    int m_charTimeoutMs = kMinCharTimeoutMs;
    UniqueFd m_fd;
    bool m_portGone = false;
    std::array<std::uint8_t, modbus::kLastRtuFrameSize> m_lastFrame{};
    std::size_t m_lastFrameLength = 0;
};

} // namespace qrn
