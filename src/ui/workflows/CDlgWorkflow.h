#pragma once

#include "core/comm/CMbId.h"
#include "core/workflows/PageConventions.h"
#include "core/workflows/WorkflowDefinition.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QSplitter;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

namespace qrn {
class CDevice;
}

namespace qrn::ui {

class CGridValues;
class CWorkflowPage;
class CWorkflowRequestGuard;
class CWriteResultRelay;

// What a workflow window takes from the program.
struct sWorkflowServices {
    std::function<int()> accessLevel;                  // the login state
    std::function<void(const QUrl&)> openExternal;     // http(s) and mailto after the user's click
    std::function<void(QWidget*, const QString&)> warn; // a workflow file that cannot be read
};

// The workflow window: runs one workflow for one device. Each screen shows its variables in a
// value grid, its page in a web view and a button row ("Button1", "Button2", "Zurück",
// "Weiter"/"OK", "Abbrechen"). Page elements bound to device variables are filled from the
// register cache every second; the fields of a write form are written through the same write gate
// as the value grid. Pages cannot launch programs, open windows, read files outside the
// workflow's folder or reach the network unless the workflow allows it.
class CDlgWorkflow : public QWidget {
    Q_OBJECT
public:
    // One page element bound to a variable.
    struct sWert {
        const qrn::CDeviceValue* variable = nullptr; // the variant for the device
        QString text;                                // what named the variable
        char letter = 'W';                           // 'K', 'N', 'W' or 'E'
        bool continuous = false;
        bool filled = false;
        int kind = 1;    // 1 element text, 2 input field value, 3 selection-list index
        int element = 0; // index into the page's list of bound elements
    };

    CDlgWorkflow(sWorkflowServices services, const QString& path, qrn::CDevice& device, QWidget* parent = nullptr);
    ~CDlgWorkflow() override;

    const QString& path() const { return m_path; }
    qrn::CDevice& device() const { return m_device; }
    const qrn::sWorkflow& workflow() const { return m_workflow; }
    int currentScreen() const { return m_current; }
    const std::vector<int>& history() const { return m_history; }
    const std::vector<sWert>& bindings() const { return m_bindings; }

    void showScreen(int index);
    void next();
    void back();
    void pressButton(int number); // 1 or 2
    // One tick of the refresh timer; the window's timer can be stopped for tests.
    void refreshBindings();
    void setTimerRunning(bool on);
    // The write-enable rule of the bound fields (after a scan and when the access level changes).
    void applyWriteEnable();
    void accessLevelChanged();
    void retranslate();

    CGridValues& grid() const { return *m_grid; }
    QWebEnginePage* page() const;
    QWebEngineView* view() const { return m_view; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* screenButton(int number) const { return number == 1 ? m_button1 : m_button2; }
    QString statusText() const;

signals:
    // A page was scanned and its bindings made (also after a page without any).
    void pageScanned();
    // A page asked for a write: the text to show (written, refused, not a value).
    void writeMessage(const QString& text, bool failed);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool checkNavigation(const QUrl& url);
    void onPageMessage(const QString& message);
    void writeFields(const std::vector<qrn::sFormField>& fields);
    void gotoScreen(const std::string& id);
    void scanPage();
    void applyScan(const QVariant& found);
    void runInPage(const QString& script);
    QString bindingText(const sWert& binding) const;
    void setGridHeight(int height);
    void updateButtons();
    void onWriteResult(int outcome, int tag);

    sWorkflowServices m_services;
    QString m_path;
    qrn::CDevice& m_device;
    qrn::sWorkflow m_workflow;
    std::vector<int> m_history;
    int m_current = -1;
    int m_generation = 0; // counts shown screens, so that a late scan of an old page is dropped
    std::vector<sWert> m_bindings;
    qrn::CMbId m_readSet;
    QTimer m_timer;
    QWebEngineProfile* m_profile = nullptr;
    CWorkflowRequestGuard* m_guard = nullptr;
    CWorkflowPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    CGridValues* m_grid = nullptr;
    QSplitter* m_splitter = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    std::shared_ptr<CWriteResultRelay> m_relay;
    std::map<int, std::pair<QString, QString>> m_pending; // tag -> (name, text)
    int m_nextTag = 1;
    QString m_mark; // starts the page's reports of link clicks; secret to the page's own scripts
};

} // namespace qrn::ui
