/*
 * Modbus RTU over a POSIX serial port. Open claims and configures the device, and SendRequest
 * appends the CRC and writes the whole frame. ReceiveResponse reads the answer through readFrame,
 * where poll() enforces both the total read limit and the end-of-frame gap. SendRequest keeps a
 * copy of the frame so ReceiveResponse can recognise an echo of it. Errors meaning the device
 * vanished set m_portGone until the next Close, Open or AdoptFd, and write errors also raise the
 * shared reconnect flag.
 */
#include "core/comm/CModbusRtuTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/base/CMessageLists.h"

namespace qrn {

namespace {

struct BaudCode {
    int baud;
    speed_t code;
};
constexpr BaudCode kBaudCodes[] = {{2400, B2400},   {4800, B4800},   {9600, B9600},
                                   {19200, B19200}, {38400, B38400}, {57600, B57600}};

// Only these errno values count as the device having gone away; any other failure leaves
// PortGone() false.
bool isRemovalError(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

} // namespace

CModbusRtuTransport::CModbusRtuTransport(sTransportContext context) : m_context(std::move(context)) {}

void CModbusRtuTransport::log(const std::string& text) const
{
    if (m_context.log)
        m_context.log(text);
}

void CModbusRtuTransport::SetPortName(std::string name)
{
    m_portName = std::move(name);
}

// Baud and format reach the port only at the next Configure, while the clamped character timeout
// already applies to the next readFrame.
void CModbusRtuTransport::SetLine(int baud, const sSerialFormat& format, int charTimeoutMs)
{
    m_baud = baud;
    m_format = format;
    m_charTimeoutMs = ClampCharTimeout(charTimeoutMs);
}

// The descriptor is used as given, with no termios settings, exclusive lock or purge.
void CModbusRtuTransport::AdoptFd(int fd, std::string name)
{
    m_fd.reset(fd);
    m_openPortName = std::move(name);
    m_portGone = false;
}

// Clearing m_portGone lets a later Open start without the removal mark of the old descriptor.
void CModbusRtuTransport::Close()
{
    m_fd.reset();
    m_portGone = false;
}

void CModbusRtuTransport::noteError(int error)
{
    if (isRemovalError(error))
        m_portGone = true;
}

bool CModbusRtuTransport::Open()
{
    // Reopening always closes the current port first, even under an unchanged name, and logs that
    // under the old name.
    if (m_fd.valid()) {
        log(formatPrintf("%s gechlossen", m_openPortName.c_str()));
        Close();
    }
    if (m_portName.empty())
        return false;
    UniqueFd fd(::open(m_portName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        log(formatPrintf("kann %s nicht öffnen: %s", m_portName.c_str(), SystemErrorText(errno).c_str()));
        return false;
    }
    struct stat st{};
    // Only a character device that is a terminal is accepted, so a regular file given as port name
    // is refused here.
    if (::fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd.get())) {
        log(formatPrintf("%s ist kein COM-Port", m_portName.c_str()));
        return false;
    }
    // Nobody else may open the port while this master uses it.
    ::ioctl(fd.get(), TIOCEXCL);
    m_fd = std::move(fd);
    m_openPortName = m_portName;
    m_portGone = false;
    Configure();
    log(formatPrintf("%s geöffnet", m_portName.c_str()));
    return true;
}

// Always returns true; with no open port, or attributes that cannot be read, it changes nothing. A
// baud rate missing from kBaudCodes falls back to 38400, e.g. 115200 gives B38400.
bool CModbusRtuTransport::Configure()
{
    termios tio{};
    if (!m_fd.valid() || ::tcgetattr(m_fd.get(), &tio) != 0)
        return true;
    speed_t speed = B38400;
    for (const auto& b : kBaudCodes)
        if (b.baud == m_baud)
            speed = b.code;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    // Size, parity, stop-bit and hardware flow bits are cleared before the configured ones are
    // set, so nothing of the port's previous format survives; data bits other than 7 give 8.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | (m_format.dataBits == 7 ? CS7 : CS8);
    if (m_format.parity != kParityNone)
        tio.c_cflag |= PARENB | (m_format.parity == kParityOdd ? PARODD : 0);
    if (m_format.stopBits == kTwoStopBits)
        tio.c_cflag |= CSTOPB;
    // No flow control, no character translation; parity checking stays as the port had it.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Timing is done with poll(): the character timeout ends a frame, the read limit a wait.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(m_fd.get(), TCSANOW, &tio);
    // DTR is raised and RTS dropped after the line settings, then both queues are purged.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    ::ioctl(m_fd.get(), TIOCMBIS, &dtr);
    ::ioctl(m_fd.get(), TIOCMBIC, &rts);
    ::tcflush(m_fd.get(), TCIOFLUSH);
    return true;
}

bool CModbusRtuTransport::SendRequest(std::span<std::uint8_t> buffer, std::size_t pduLength)
{
    // Reset first so a failed send leaves no frame for the echo check. The CRC goes low byte first
    // right after the PDU, so `buffer` must hold pduLength plus kCrcSize bytes.
    m_lastFrameLength = 0;
    std::uint16_t crc = modbus::Crc16(buffer.first(pduLength));
    buffer[pduLength] = static_cast<std::uint8_t>(crc & 0xFF);
    buffer[pduLength + 1] = static_cast<std::uint8_t>(crc >> 8);
    std::size_t frameLength = pduLength + modbus::kCrcSize;

    // Whatever is still in the input (the late answer to a request that timed out) would be
    // taken for the answer to this one.
    ::tcflush(m_fd.get(), TCIFLUSH);

    const sModbusTimings defaults;
    const sModbusTimings& t = m_context.timings ? *m_context.timings : defaults;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(t.serialWriteTotalMs);
    std::size_t written = 0;
    // Partial writes continue where they stopped; EAGAIN and EINTR wait for POLLOUT until
    // serialWriteTotalMs has passed. A timeout is logged but, unlike a write error, requests no
    // reconnect.
    while (written < frameLength) {
        ssize_t n = ::write(m_fd.get(), buffer.data() + written, frameLength - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            int error = errno;
            noteError(error);
            log(formatPrintf("Write %s: %s", m_openPortName.c_str(), SystemErrorText(error).c_str()));
            if (m_context.reconnect)
                *m_context.reconnect = true;
            return false;
        }
        pollfd wait{m_fd.get(), POLLOUT, 0};
        if (MillisecondsLeft(deadline) == 0 || ::poll(&wait, 1, MillisecondsLeft(deadline)) <= 0)
            break;
    }
    if (written < frameLength) {
        log(formatPrintf("Write %s: Timeout", m_openPortName.c_str()));
        return false;
    }
    // The tail past the frame is overwritten so no bytes of a longer earlier frame remain in the
    // copy.
    std::memcpy(m_lastFrame.data(), buffer.data(), frameLength);
    std::memset(m_lastFrame.data() + frameLength, 0xCC, m_lastFrame.size() - frameLength);
    m_lastFrameLength = frameLength;
    return true;
}

// Example: read limit 1000 ms, character timeout 20 ms. The first byte may take up to 1000 ms,
// then each wait is capped at 20 ms, and a quiet gap returns true with the bytes so far. A
// timeout, the stop event or end of file also return true, possibly with got 0.
bool CModbusRtuTransport::readFrame(std::uint8_t* out, std::size_t wanted, std::size_t& got, int& error)
{
    const sModbusTimings defaults;
    const sModbusTimings& t = m_context.timings ? *m_context.timings : defaults;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(t.serialReadTotalMs);
    got = 0;
    while (got < wanted) {
        int wait = MillisecondsLeft(deadline);
        if (got > 0 && wait > m_charTimeoutMs)
            wait = m_charTimeoutMs;
        if (wait == 0)
            break;
        pollfd waits[2] = {{m_fd.get(), POLLIN, 0}, {m_context.stop ? m_context.stop->Fd() : -1, POLLIN, 0}};
        int n = ::poll(waits, 2, wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0 || (waits[1].revents & POLLIN))
            break;
        // A hang-up (the adapter was pulled, the other end of a pty closed) may come with the
        // last bytes; those are still taken, but the port is gone.
        if (waits[0].revents & POLLHUP)
            m_portGone = true;
        if (waits[0].revents & POLLIN) {
            ssize_t r = ::read(m_fd.get(), out + got, wanted - got);
            if (r > 0) {
                got += static_cast<std::size_t>(r);
                continue;
            }
            if (r == 0)
                break; // end of file: nothing more will come
            if (errno == EAGAIN || errno == EINTR)
                continue;
            error = errno;
            noteError(error);
            return false;
        }
        // Hang-up or error without data: the device behind the descriptor is gone.
        error = (waits[0].revents & POLLNVAL) ? EBADF : EIO;
        noteError(error);
        return false;
    }
    return true;
}

bool CModbusRtuTransport::ReceiveResponse(std::span<std::uint8_t> buffer, std::size_t& length, int function)
{
    length = 0;
    std::size_t got = 0;
    int error = 0;
    bool echoSeen = false;
    // With a frame sent, the first read asks for exactly its length so an echo can be compared
    // byte for byte. Without one, the whole buffer is read at once.
    std::size_t first = m_lastFrameLength > 0 ? std::min(m_lastFrameLength, buffer.size()) : buffer.size();
    bool ok = readFrame(buffer.data(), first, got, error);
    // Fewer bytes than the request are taken as the whole answer. An equal-length match is the
    // echo, so the buffer is cleared and read afresh and the echo never reaches the caller.
    // Otherwise the rest of a longer answer is appended.
    if (ok && got == first && m_lastFrameLength > 0) {
        if (std::memcmp(buffer.data(), m_lastFrame.data(), got) == 0) {
            // An RS-485 converter that hears its own transmission: drop the echo, read the answer.
            echoSeen = true;
            std::memset(buffer.data(), 0xCC, buffer.size());
            ok = readFrame(buffer.data(), buffer.size(), got, error);
        } else {
            std::size_t more = 0;
            ok = readFrame(buffer.data() + got, buffer.size() - got, more, error);
            got += more;
        }
    }
    if (!ok) {
        log(formatPrintf("Read Func%2.2d %s: %s", function, m_openPortName.c_str(), SystemErrorText(error).c_str()));
        return false;
    }
    if (got == 0) {
        log(formatPrintf("Read Func%2.2d  %s: Timeout, converter echo=%s", function, m_openPortName.c_str(),
                         echoSeen ? "true" : "false"));
        return false;
    }
    // Fewer than three bytes are refused without a log line.
    if (got < 3)
        return false;
    if (!modbus::CheckRtuFrame(buffer.first(got))) {
        log(formatPrintf("%s: %d bytes received", "Modbusfehler: CRC falsch", static_cast<int>(got)));
        return false;
    }
    // The length excludes the CRC, whose bytes stay in the buffer after it.
    length = got - modbus::kCrcSize;
    return true;
}

} // namespace qrn
