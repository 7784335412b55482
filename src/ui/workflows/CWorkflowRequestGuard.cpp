/*
 * Decides for each request of a workflow page whether its URL may load. setWorkflow stores the
 * workflow's canonical folder and its network flag, allows checks the URL's scheme against them,
 * and interceptRequest blocks whatever allows refuses. setWorkflow must run before requests
 * arrive, or every file and network URL is refused.
 */
#include "ui/workflows/CWorkflowRequestGuard.h"

#include <QFileInfo>
#include <QUrl>

namespace qrn::ui {

void CWorkflowRequestGuard::setWorkflow(const QString& folder, bool network)
{
    // canonicalFilePath gives an empty string for a folder that does not exist, so every file URL
    // is then refused.
    m_folder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    m_network = network;
}

bool CWorkflowRequestGuard::allows(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about"))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws")
        || scheme == QLatin1String("wss"))
        return m_network;
    if (scheme == QLatin1String("file")) {
        // A file URL naming another host is refused even if the path would match.
        if (m_folder.isEmpty() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return false;
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        // The appended '/' stops a sibling such as "wf2" from passing as being inside "wf", and it
        // also refuses the folder itself.
        return !path.isEmpty() && path.startsWith(m_folder + QLatin1Char('/'));
    }
    return false;
}

void CWorkflowRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!allows(info.requestUrl()))
        info.block(true);
}

} // namespace qrn::ui
