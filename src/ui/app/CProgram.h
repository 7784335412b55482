#pragma once

#include "core/access/AccessSettings.h"
#include "core/device/CDeviceEvents.h"
#include "core/errors/CErrorTable.h"
#include "core/matrix/CVariableMatrix.h"
#include "ui/controls/CQtTranslation.h"
#include "core/lists/CCustomLists.h"
#include "ui/errors/ErrorScreens.h"
#include "ui/lists/CListsNotifier.h"
#include "ui/lists/ListScreens.h"
#include "ui/logs/LogScreens.h"
#include "ui/rawdata/RawDataScreens.h"
#include "ui/overview/OverviewServices.h"
#include "ui/params/ParamCommands.h"
#include "ui/plots/CScreenPlots.h"
#include "ui/reports/ReportCommands.h"
#include "ui/remote/RemoteServices.h"
#include "ui/sites/SiteDialogs.h"
#include "ui/values/ValueScreens.h"

#include <QObject>
#include <vector>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qrn {
class CDeviceParamHelpers;
class CQRNViewGCApp;
class CSiteStore;
class CValueModel;
} // namespace qrn

namespace qrn::ui {

class CLiveValueService;
class CWindowConfiguration;
class CShellContext;
class CSiteDeviceList;
class CStatusBitsWindows;
class CWindowManager;
class CWorkflowWindows;

// Reports the first paint of a window once (the moment the user sees it), then removes itself.
class CFirstPaintReport : public QObject {
public:
    CFirstPaintReport(QObject* parent, std::function<void()> report);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_report;
};

// The program's own answers to what devices report: warnings and information go to the pop-up
// list (shown by the one-second timer, never from inside a device step), user changes to the
// history log, changed measuring unit numbers into the site file.
class CProgramDeviceEvents : public qrn::CDeviceEvents {
public:
    explicit CProgramDeviceEvents(qrn::CQRNViewGCApp& app) : m_app(app) {}
    void setSite(qrn::CSiteStore* site) { m_site = site; }
    // Each device's configuration check and reference file.
    void setParamHelpers(qrn::CDeviceParamHelpers* helpers) { m_params = helpers; }

    void Warning(const qrn::CDevice& device, const std::string& text) override;
    qrn::EMesswerkChoice AskUnexpectedMesswerkNr(qrn::CDevice& device, std::uint32_t expected,
                                                 std::uint32_t reported) override;
    void Information(const qrn::CDevice& device, const std::string& text) override;
    void MesswerkNrChanged(qrn::CDevice& device, bool numberChanged) override;
    void History(const qrn::CDevice& device, const std::string& line) override;
    void MatrixVersionChanged(qrn::CDevice& device) override;
    void ResetReferenceDatabase(qrn::CDevice& device) override;

private:
    qrn::CQRNViewGCApp& m_app;
    qrn::CSiteStore* m_site = nullptr;
    qrn::CDeviceParamHelpers* m_params = nullptr;
};

// Everything the running program owns besides the application object: the variable matrix, the
// value model, the site with its devices, the login state, and the windows. It fills the
// application's start-up steps, so the start-up order stays the application object's.
class CProgram : public QObject {
    Q_OBJECT
public:
    explicit CProgram(qrn::CQRNViewGCApp& app);
    ~CProgram() override;

    qrn::CVariableMatrix& matrix() { return m_matrix; }
    qrn::CSiteStore* site() { return m_site.get(); }
    qrn::CAccessControl& access() { return boundAccess().Access(); }
    CWindowManager* windows() { return m_windows.get(); }

private:
    qrn::CBoundAccessControl& boundAccess();
    void bindSteps();
    bool loadMatrix();
    void exportMatrix();
    void createSite();
    bool openCommandLineDevice(const std::string& siteFile);
    bool loadSite(const std::string& siteFile);
    std::optional<std::string> chooseSite(const std::string& preselected);
    bool completeDevices();
    void registerScreens();
    bool askMissingValues();
    void waitForDevices();
    void setLiveValueService(bool on);
    void openMainWindow();
    void deviceHousekeeping();
    void createPlots();
    void rememberDeviceOrder();
    // Site plots name devices by place: after a move they follow their devices.
    void followMovedDevices();
    void stopDevices();
    void stopParamHelpers();

    qrn::CQRNViewGCApp& m_app;
    CQtTranslation m_qtTranslation;
    qrn::CVariableMatrix m_matrix;
    std::unique_ptr<qrn::CValueModel> m_model;
    CProgramDeviceEvents m_events;
    std::unique_ptr<qrn::CSiteStore> m_site;
    // Configuration checks and reference files of the site's devices (stopped before the devices go).
    std::unique_ptr<qrn::CDeviceParamHelpers> m_paramHelpers;
    // The custom value lists; the site store reads and writes the site's lists through them.
    std::unique_ptr<qrn::CCustomLists> m_lists;
    std::unique_ptr<CListsNotifier> m_listsNotifier;
    std::unique_ptr<CLiveValueService> m_liveValues; // while the setting "enable_ddeserver" is on
    std::unique_ptr<qrn::CBoundAccessControl> m_access;
    std::unique_ptr<CSiteDeviceList> m_deviceList;
    std::unique_ptr<CShellContext> m_shell;
    std::unique_ptr<CWindowManager> m_windows;
    std::unique_ptr<CWindowConfiguration> m_windowConfiguration;
    std::string m_windowConfigurationFile; // given with --zqw
    CStatusBitsWindows* m_statusBits = nullptr;
    CWorkflowWindows* m_workflows = nullptr; // owned by the shell context
    qrn::CErrorTable m_errorTable;
    sValueScreenServices m_valueServices;
    sListScreenServices m_listServices;
    sErrorScreenServices m_errorServices;
    sLogScreenServices m_logServices;
    sRawDataServices m_rawDataServices;
    sOverviewServices m_overviewServices;
    sRemoteServices m_remoteServices;
    sSiteServices m_siteServices;
    sParamServices m_paramServices;
    sReportServices m_reportServices;
    std::unique_ptr<CReportLayouts> m_reportLayouts;
    std::unique_ptr<qrn::CPlotStore> m_plots;
    sPlotScreenServices m_plotServices;
    std::vector<const qrn::CDevice*> m_deviceOrder; // the site's devices as last told, for the removed one's index
    QTimer m_timer;
};

} // namespace qrn::ui
