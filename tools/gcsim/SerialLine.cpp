/*
 * Opens the device end of an RTU line: a pseudo-terminal pair when the path is empty or "pty",
 * otherwise the named serial port, in both cases switched to raw mode. An optional symlink points
 * at the path a master should open, and the destructor removes it again. fd() and path() mean
 * something only after open returned an empty text.
 */
#include "tools/gcsim/SerialLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>

namespace qrn::sim {

namespace {

// Reads errno, so it must run straight after the failing call, before anything else can change
// errno.
std::string systemError(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Any rate not listed gives B0, which makeRaw reports as unsupported.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// Raw 8-bit line: no echo, no line editing, no character translation, reads return what is
// there.
std::string makeRaw(int fd, int baud, const std::string& format, const std::string& path)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return systemError("cannot read the line settings of", path);
    ::cfmakeraw(&tio);
    // CLOCAL ignores modem control lines and CREAD enables the receiver; VMIN and VTIME of 0 make
    // a read return at once with whatever is there, even nothing.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // A baud of 0, as passed for the pseudo-terminal end, keeps the current speed and framing and
    // leaves the format unchecked.
    if (baud > 0) {
        const speed_t speed = speedOf(baud);
        if (speed == B0)
            return "unsupported baud rate " + std::to_string(baud);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        int dataBits = 0, stopBits = 0;
        char parity = 0;
        // The format reads as data bits, parity letter, stop bits: "7E2" gives CS7 with PARENB and
        // CSTOPB. Only uppercase N, E and O are accepted.
        if (std::sscanf(format.c_str(), "%d%c%d", &dataBits, &parity, &stopBits) != 3 ||
            (dataBits != 7 && dataBits != 8) || (stopBits != 1 && stopBits != 2) ||
            (parity != 'N' && parity != 'E' && parity != 'O'))
            return "serial format " + format + " is not like 8N1, 7E2 or 8O1";
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
        tio.c_cflag |= dataBits == 7 ? CS7 : CS8;
        if (parity != 'N')
            tio.c_cflag |= PARENB | (parity == 'O' ? PARODD : 0);
        if (stopBits == 2)
            tio.c_cflag |= CSTOPB;
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return systemError("cannot set the line settings of", path);
    return {};
}

} // namespace

std::string SerialLine::open(const SimSerialConfig& config)
{
    if (config.path.empty() || config.path == "pty") {
        // The master side becomes the device's fd; O_NOCTTY keeps it from becoming the process's
        // controlling terminal.
        UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!master.valid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
            return systemError("cannot create a pseudo-terminal", "");
        char name[128] = {};
        if (::ptsname_r(master.get(), name, sizeof name) != 0)
            return systemError("cannot name the pseudo-terminal", "");
        // Opening the terminal end here lets its raw settings be applied before any master opens
        // it, and keeps it held as m_keeper.
        UniqueFd keeper(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!keeper.valid())
            return systemError("cannot open", name);
        // Settings of the terminal end count for whoever opens it later.
        if (auto error = makeRaw(keeper.get(), 0, config.format, name); !error.empty())
            return error;
        ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);
        // The members are set only after the terminal end is configured, so a failure before this
        // point leaves the object without a line.
        m_fd = std::move(master);
        m_keeper = std::move(keeper);
        m_path = name;
    } else {
        // A real port is opened non-blocking from the start, and its baud rate and format are
        // applied by makeRaw.
        UniqueFd port(::open(config.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!port.valid())
            return systemError("cannot open", config.path);
        if (auto error = makeRaw(port.get(), config.baud, config.format, config.path); !error.empty())
            return error;
        m_fd = std::move(port);
        m_path = config.path;
    }
    // An existing file at the link path is removed first so a stale link is replaced; m_link is
    // recorded only when symlink succeeded, so the destructor removes only a link this call
    // created.
    if (!config.link.empty()) {
        ::unlink(config.link.c_str());
        if (::symlink(m_path.c_str(), config.link.c_str()) != 0)
            return systemError("cannot create the link", config.link);
        m_link = config.link;
    }
    return {};
}

SerialLine::~SerialLine()
{
    if (!m_link.empty())
        ::unlink(m_link.c_str());
}

} // namespace qrn::sim
