#pragma once

#include <QWebEnginePage>
#include <functional>

namespace qrn::ui {

// The page of a workflow window: every navigation is put to the window first, pages never open
// windows of their own, and the page's own messages to the console are passed on (the goto links
// are reported that way, see CDlgWorkflow).
class CWorkflowPage : public QWebEnginePage {
    Q_OBJECT
public:
    using NavigationCheck = std::function<bool(const QUrl& url, NavigationType type, bool mainFrame)>;
    using ConsoleHandler = std::function<void(const QString& message)>;

    CWorkflowPage(QWebEngineProfile* profile, QObject* parent);
    void setNavigationCheck(NavigationCheck check) { m_check = std::move(check); }
    void setConsoleHandler(ConsoleHandler handler) { m_console = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    NavigationCheck m_check;
    ConsoleHandler m_console;
};

} // namespace qrn::ui
