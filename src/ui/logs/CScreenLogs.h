#pragma once

#include "core/errors/CLog_Base.h"
#include "ui/logs/LogScreens.h"
#include "ui/shell/CScreen.h"

#include <QString>
#include <array>
#include <memory>

class QLineEdit;
class QListWidget;
class QToolButton;

namespace qrn::ui {

class CGridLogs;
class CShellContext;

// The list of the four logs, left of the splitter.
class CListLogs : public QWidget {
    Q_OBJECT
public:
    explicit CListLogs(QWidget* parent = nullptr);
    void retranslate();
    int currentType() const;
    void setCurrentType(int type);
    QListWidget& list() { return *m_list; }

signals:
    void typeChosen(int type);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QListWidget* m_list;
};

// "Logs": one of four logs of the screen's device in a grid: the program's history of the
// device (filterable, exported as PDF), the device's parameter and event archives (fetched over
// HTTP, exported as TXT or CSV) and the program's Modbus message log.
class CScreenLogs : public CScreen {
    Q_OBJECT
public:
    CScreenLogs(CShellContext& shell, const sLogScreenServices& services, DeviceHandle device,
                QWidget* parent = nullptr);
    ~CScreenLogs() override;

    QString className() const override { return QStringLiteral("CScreenLogs"); }
    void layoutChildren() override;
    void activate() override;
    void deviceChosen(DeviceHandle device) override;
    void deviceListChanged() override;
    void retranslate() override;
    void saveSettings(xmlNodePtr element) const override;
    void restoreSettings(xmlNodePtr element) override;

    // What the header buttons do (also for tests).
    void refresh();
    void exportLog();
    void deleteHistory();
    void chooseType(int type);

    int logType() const { return m_type; }
    bool filled() const { return m_filled; }
    bool reading() const { return m_reading; }
    DeviceHandle device() const { return m_device; }
    CGridLogs& grid() { return *m_grid; }
    CListLogs& list() { return *m_list; }
    QLineEdit& filterEdit(int i) { return *m_filters[static_cast<std::size_t>(i)]; }
    QString headerTitle() const;

signals:
    // The grid was filled (a log was read or a download ended).
    void gridFilled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    qrn::CLog_Base* archiveLog(int type);
    void onArchiveFinished(qrn::CLog_Base* log, int type);
    void fillHistory();
    void fillMessages();
    void showFilled(bool filled);
    void placeFilters();
    void updateButtons();
    void exportArchive();
    void exportHistoryPdf();
    std::array<QString, 3> filterTexts() const;
    void resetArchives();

    CShellContext& m_shell;
    sLogScreenServices m_services;
    DeviceHandle m_device;
    int m_type = 0;
    bool m_filled = false;
    bool m_reading = false;
    QString m_lastExportSuffix = QStringLiteral("txt");

    CListLogs* m_list;
    CGridLogs* m_grid;
    std::array<QLineEdit*, 3> m_filters{};
    QToolButton* m_refreshButton;
    QToolButton* m_exportButton;
    QToolButton* m_deleteButton;
    // Declared last: destroyed first, so their workers are joined before the screen goes.
    std::unique_ptr<qrn::CParLog> m_parLog;
    std::unique_ptr<qrn::CEvtLog> m_evtLog;
};

} // namespace qrn::ui
