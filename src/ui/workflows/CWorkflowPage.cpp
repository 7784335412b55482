/*
 * Sets up a web page for workflow content: the constructor turns off script windows, clipboard,
 * local storage, plugins, full screen, screen capture, insecure content and remote access from
 * local files, and refuses unknown schemes. Navigation decisions and console lines go to callbacks
 * set by the owner. Without a check every navigation is refused, and createWindow returns no page,
 * so no new window opens.
 */
#include "ui/workflows/CWorkflowPage.h"

#include <QWebEngineSettings>

namespace qrn::ui {

CWorkflowPage::CWorkflowPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true); // the guard limits them to the folder
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // An unknown scheme would otherwise be handed to the desktop, which starts a program for it.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

bool CWorkflowPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Without a check callback set, every navigation is refused.
    return m_check ? m_check(url, type, isMainFrame) : false;
}

QWebEnginePage* CWorkflowPage::createWindow(WebWindowType)
{
    return nullptr;
}

void CWorkflowPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&)
{
    // Level, line and source are dropped; only the text reaches the handler.
    if (m_console)
        m_console(message);
}

} // namespace qrn::ui
