#include "ui/values/CWriteResultRelay.h"

#include <QMetaObject>

namespace qrn::ui {

void CWriteResultRelay::detach()
{
    std::lock_guard lock(m_lock);
    m_receiver = nullptr;
}

void CWriteResultRelay::OnMbWriteResult(int outcome, int tag)
{
    // Under the lock the receiver cannot be destroyed; the queued call is dropped by Qt if it is
    // destroyed before the call runs.
    std::lock_guard lock(m_lock);
    if (!m_receiver)
        return;
    Handler handler = m_handler;
    QMetaObject::invokeMethod(m_receiver, [handler, outcome, tag] { handler(outcome, tag); }, Qt::QueuedConnection);
}

} // namespace qrn::ui
