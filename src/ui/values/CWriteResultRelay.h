#pragma once

#include "core/comm/sMbQueue.h"

#include <QObject>
#include <functional>
#include <mutex>

namespace qrn::ui {

// Hands the outcome of a queued write from the master's worker thread to a receiver on the UI
// thread. The receiver detaches before it goes away; an outcome arriving later is dropped.
class CWriteResultRelay : public qrn::IMbWriteResultTarget {
public:
    using Handler = std::function<void(int outcome, int tag)>;

    CWriteResultRelay(QObject* receiver, Handler handler) : m_receiver(receiver), m_handler(std::move(handler)) {}
    void detach();
    void OnMbWriteResult(int outcome, int tag) override;

private:
    std::mutex m_lock;
    QObject* m_receiver;
    Handler m_handler;
};

} // namespace qrn::ui
