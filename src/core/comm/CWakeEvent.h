#pragma once

#include "core/base/UniqueFd.h"

namespace qrn {

// An event a thread can wait on together with a socket or port (an eventfd): the master's stop
// event, which stays signalled once set, and its wake-up for new work, which a wait consumes.
class CWakeEvent {
public:
    CWakeEvent();
    void Signal();
    // Clears the event; true when it was signalled.
    bool Consume();
    bool IsSignalled() const;
    int Fd() const { return m_fd.get(); }

private:
    UniqueFd m_fd;
};

} // namespace qrn
