#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace qrn::ui {

// Every request of a workflow page passes here: local files only from inside the workflow's
// folder (after resolving links, so a symbolic link cannot lead out), the network only when the
// workflow allows it, inline data; anything else is blocked.
class CWorkflowRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit CWorkflowRequestGuard(QObject* parent = nullptr) : QWebEngineUrlRequestInterceptor(parent) {}

    void setWorkflow(const QString& folder, bool network);
    bool allows(const QUrl& url) const;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString m_folder; // canonical
    bool m_network = false;
};

} // namespace qrn::ui
