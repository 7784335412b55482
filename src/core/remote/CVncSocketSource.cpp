/*
 * Moves exact byte counts over a blocking socket, looping because recv and send may transfer less
 * than asked. Each call logs a trace line first. Failures become exceptions after a log entry,
 * except while the owner is closing, when a QuietException ends the read or write without a
 * message.
 */
#include "core/remote/CVncSocketSource.h"

#include "core/remote/CVNCException.h"
#include "core/remote/CVncLog.h"
#include "core/remote/VncTexts.h"

#include <cerrno>
#include <sys/socket.h>

namespace qrn {

CVncSocketSource::CVncSocketSource(int fd, CVncLog& log, const std::atomic<bool>& closing)
    : m_fd(fd)
    , m_log(log)
    , m_closing(closing)
{
}

void CVncSocketSource::Read(std::uint8_t* into, std::size_t size)
{
    m_log.Add("  reading " + std::to_string(size) + " bytes", sLogEntry::kTrace);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(m_fd, into + got, size - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // A signal interrupting the call is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        // errno is saved before the text and log calls, which may overwrite it.
        const int error = errno;
        if (m_closing)
            throw QuietException();
        // recv returning 0 means the peer closed the stream; any other case is an error described
        // by errno.
        if (n == 0) {
            const std::string text = VncText(EVncText::ClosedByDevice);
            m_log.Add(text, sLogEntry::kNotice);
            throw WarningException(text);
        }
        const std::string text = VncText(EVncText::ReceiveError) + ": " + SocketErrorText(error);
        m_log.Add(text, sLogEntry::kError);
        throw WarningException(text);
    }
}

void CVncSocketSource::Write(const std::uint8_t* data, std::size_t size)
{
    m_log.Add("  writing " + std::to_string(size) + " bytes", sLogEntry::kTrace);
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL makes a closed peer produce an error return instead of a SIGPIPE signal.
        const ssize_t n = ::send(m_fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = errno;
        if (m_closing)
            throw QuietException();
        const std::string text = VncText(EVncText::SendError) + ": " + SocketErrorText(error);
        m_log.Add(text, sLogEntry::kError);
        throw WarningException(text);
    }
}

} // namespace qrn
