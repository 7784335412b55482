/*
 * Wraps a nonblocking eventfd counter: Signal adds one, Consume reads it back to zero (false when
 * it was zero), and IsSignalled polls without clearing.
 */
#include "core/comm/CWakeEvent.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cstdint>

namespace qrn {

CWakeEvent::CWakeEvent() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void CWakeEvent::Signal()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_fd.get(), &one, sizeof one);
}

bool CWakeEvent::Consume()
{
    std::uint64_t value = 0;
    return ::read(m_fd.get(), &value, sizeof value) == sizeof value;
}

bool CWakeEvent::IsSignalled() const
{
    pollfd p{m_fd.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

} // namespace qrn
