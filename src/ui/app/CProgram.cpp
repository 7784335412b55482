/*
 * Connects the start-up steps of the application core to the Qt interface. CProgram fills the
 * app's step hooks with lambdas that load the matrix, build the site store, open devices from the
 * command line or from a chosen site, wait for the readers, and open the main window with its
 * screens. CProgramDeviceEvents passes device events on to popup messages, the history log, the
 * site store and the parameter helpers, each of which CProgram hands it once that object exists.
 * The lambdas share CProgram's members, so step order matters: the model must exist before a site
 * is made, and the shell before any screen registers. Teardown runs the other way: windows and
 * services go before the devices.
 */
#include "ui/app/CProgram.h"

#include "core/access/CPasswordList.h"
#include "core/app/AppFolders.h"
#include "core/app/CQRNViewGCApp.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/MatrixExport.h"
#include "core/plots/CPlotStore.h"
#include "core/sites/CSiteStore.h"
#include "core/errors/ArchiveRegisters.h"
#include "core/errors/CDeviceErrorMonitor.h"
#include "core/params/CDeviceParamHelpers.h"
#include "core/app/FreedesktopTrash.h"
#include "ui/chrom/CRawData_Selector.h"
#include "ui/controls/CMessageBox.h"
#include "ui/devices/CSiteDeviceList.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/live/CLiveValueService.h"
#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/overview/RegisterOverview.h"
#include "ui/plots/PlotScreens.h"
#include "ui/remote/RegisterRemote.h"
#include "ui/sites/CDlgMesswerkNrUnexpected.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CWindowConfiguration.h"
#include "ui/shell/CWindowManager.h"
#include "ui/shell/StartupUi.h"
#include "ui/usermodbus/UserModbusCommand.h"
#include "ui/workflows/CWorkflowWindows.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace qrn::ui {

namespace {

// Dialogs need a screen; under the offscreen or minimal platform (tests, scripts) the program
// takes the defaults a program without windows takes.
bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    // Every other platform name counts as having a display, so dialogs are shown.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

// The callback runs at most once. Its parent is the watched window, so it is deleted with that
// window if no paint ever arrives.
CFirstPaintReport::CFirstPaintReport(QObject* parent, std::function<void()> report)
    : QObject(parent), m_report(std::move(report))
{
}

bool CFirstPaintReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_report) {
        // std::exchange empties m_report before the call, so a paint that arrives during the
        // report cannot run it a second time.
        std::exchange(m_report, {})();
        watched->removeEventFilter(this);
        deleteLater();
    }
    // Returning false lets the paint event reach the widget; the filter only observes.
    return false;
}

qrn::EMesswerkChoice CProgramDeviceEvents::AskUnexpectedMesswerkNr(qrn::CDevice& device, std::uint32_t expected,
                                                                  std::uint32_t reported)
{
    // Without a display, the base class's answer is used instead of asking the user.
    if (!hasDisplay())
        return qrn::CDeviceEvents::AskUnexpectedMesswerkNr(device, expected, reported);
    return CDlgMesswerkNrUnexpected::ask(QApplication::activeWindow(), device, expected, reported);
}

void CProgramDeviceEvents::Warning(const qrn::CDevice& device, const std::string& text)
{
    // The device text goes in as the argument of a "%s" format, so a percent sign in it is printed
    // as it is.
    m_app.MessageLists().AddPopupMessage(device.Name(), "%s", text.c_str());
}

void CProgramDeviceEvents::Information(const qrn::CDevice& device, const std::string& text)
{
    m_app.MessageLists().AddPopupMessage(device.Name(), "%s", text.c_str());
}

void CProgramDeviceEvents::MesswerkNrChanged(qrn::CDevice& device, bool numberChanged)
{
    // The site is marked changed on every call. The parameter helpers hear of it only when the
    // number itself changed.
    if (m_site)
        m_site->SiteDataChanged();
    if (numberChanged && m_params)
        m_params->MesswerkNrChanged(device, false);
}

void CProgramDeviceEvents::ResetReferenceDatabase(qrn::CDevice& device)
{
    // Uses the same helper call as MesswerkNrChanged, but with true.
    if (m_params)
        m_params->MesswerkNrChanged(device, true);
}

void CProgramDeviceEvents::MatrixVersionChanged(qrn::CDevice& device)
{
    // The device's identity is known: its configuration check starts (once per device).
    if (m_params)
        m_params->IdentityKnown(device);
}

void CProgramDeviceEvents::History(const qrn::CDevice& device, const std::string& line)
{
    // History lines are filed under the device's name.
    m_app.History().AddLine(device.Name(), line);
}

CProgram::CProgram(qrn::CQRNViewGCApp& app) : m_app(app), m_events(app)
{
    // No window manager exists yet, so the start-up UI is bound without one. openMainWindow binds
    // it again once the manager exists.
    bindStartupUi(m_app.ui, nullptr);
    bindSteps();
}

qrn::CBoundAccessControl& CProgram::boundAccess()
{
    // The settings store and the history log exist only once start-up has opened them, after
    // this object was made: the binding is made on first use, which comes later.
    if (!m_access) {
        m_access = std::make_unique<qrn::CBoundAccessControl>(m_app.SettingsStore(), m_app.History());
        // Every level change, whatever its arguments, becomes one app-wide broadcast.
        m_access->Access().AddObserver([this](int, const std::string&) { m_app.Broadcast(qrn::kMsgAccessLevelChanged); });
    }
    return *m_access;
}

CProgram::~CProgram()
{
    // Windows and the live-value service first (they read devices), then the devices with their
    // workers.
    m_liveValues.reset();
    m_windowConfiguration.reset();
    m_windows.reset();
    m_workflows = nullptr; // goes with the shell context
    m_reportLayouts.reset();
    m_shell.reset();
    m_deviceList.reset();
    // This clears the events' pointer before the helpers are destroyed, so a device event cannot
    // reach freed helpers.
    stopParamHelpers();
    // The site goes last, since everything above may still reach its devices.
    m_site.reset();
}

void CProgram::stopParamHelpers()
{
    // The pointer is cleared first, then the helpers are freed.
    m_events.setParamHelpers(nullptr);
    m_paramHelpers.reset();
}

void CProgram::bindSteps()
{
    // Every hook captures this, so the app must not run a step after this object is destroyed.
    qrn::sStartupSteps& s = m_app.steps;
    s.loadMatrix = [this](qrn::CQRNViewGCApp&) {
        // From here on the program's boxes may ask: Qt's buttons speak the user's language.
        m_qtTranslation.apply(m_app.Language().Current());
        return loadMatrix();
    };
    // The DDE setting switches the D-Bus live-value service.
    s.setDdeServer = [this](qrn::CQRNViewGCApp&, bool on) { setLiveValueService(on); };
    s.exportMatrix = [this](qrn::CQRNViewGCApp&) { exportMatrix(); };
    s.openCommandLineDevice = [this](qrn::CQRNViewGCApp&, const std::string& file) { return openCommandLineDevice(file); };
    s.chooseSite = [this](qrn::CQRNViewGCApp&, const std::string& preselected) { return chooseSite(preselected); };
    s.loadSite = [this](qrn::CQRNViewGCApp&, const std::string& file) { return loadSite(file); };
    s.completeDevices = [this](qrn::CQRNViewGCApp&) { return completeDevices(); };
    s.waitForDevices = [this](qrn::CQRNViewGCApp&) { waitForDevices(); };
    s.openWindowConfiguration = [this](qrn::CQRNViewGCApp&, const std::string& file) {
        // The file is only stored here. openMainWindow reads it after the screens, and with them
        // the window configuration, exist.
        m_windowConfigurationFile = file; // opened with the first main window
    };
    s.openMainWindow = [this](qrn::CQRNViewGCApp&) { openMainWindow(); };
    s.installMessageHook = [this](qrn::CQRNViewGCApp&) {
        // The key router needs the window manager, which exists only after openMainWindow.
        if (m_windows)
            m_windows->installKeyRouter();
    };
    s.startTimer = [this](qrn::CQRNViewGCApp& app) {
        // app is captured by reference and TimerStep runs once per 1000 ms tick.
        QObject::connect(&m_timer, &QTimer::timeout, this, [&app] { app.TimerStep(); });
        m_timer.start(1000);
    };
    s.logIn = [this](qrn::CQRNViewGCApp&, const std::string& level, const std::string& password) {
        // The digests are reloaded before the login, so the command-line password is checked
        // against the installation's stored values.
        boundAccess().ReloadMasterDigests(); // the installation's digests, now that the settings are loaded
        boundAccess().Access().LoginFromCommandLine(level, password);
    };
    s.deviceUnits = [this] {
        // Before a site exists the list is empty. Otherwise each device adds its matrix version
        // number and its messwerknr.
        std::vector<qrn::sDeviceUnitInfo> units;
        if (m_site)
            for (const auto& d : m_site->Devices())
                units.push_back({d->Identity().matrixVersionNumber, d->messwerknr});
        return units;
    };
    s.deviceHousekeeping = [this] { deviceHousekeeping(); };
    s.broadcast = [this](unsigned message, std::uintptr_t, std::intptr_t) {
        // The matrix and the Qt translations switch before the shell hears the broadcast, so its
        // screens redraw with the new texts.
        if (message == qrn::kMsgLanguageChanged) {
            m_matrix.setLanguage(m_app.Language().Current());
            m_qtTranslation.apply(m_app.Language().Current());
        }
        if (m_shell)
            dispatchBroadcast(*m_shell, message, m_app.Language().Current());
    };
    s.closeOtherWindows = [this] {
        // Each window group is closed only if it has been created, so this step may run before the
        // main window opens.
        if (m_statusBits)
            m_statusBits->closeAll();
        if (m_windows)
            m_windows->closeToolWindows();
        if (m_workflows)
            m_workflows->closeAll();
    };
    s.stopDevices = [this] { stopDevices(); };
    s.stopWindowsServices = [this] {
        // The key router is removed before the timer stops. This mirrors installMessageHook and
        // startTimer.
        if (m_windows)
            m_windows->removeKeyRouter();
        m_timer.stop();
    };
    s.deleteDevices = [this] {
        // Same order as the destructor, but the live-value service and the window configuration
        // are kept.
        m_windows.reset();
        m_workflows = nullptr; // goes with the shell context
        m_reportLayouts.reset();
        m_shell.reset();
        m_deviceList.reset();
        stopParamHelpers();
        m_site.reset();
    };
}

bool CProgram::loadMatrix()
{
    // The handler is set before load, so warnings raised during loading reach the popup list.
    m_matrix.setWarningHandler([this](const std::string& text) { m_app.MessageLists().AddPopupMessage("", "%s", text.c_str()); });
    try {
        m_matrix.load({m_app.Folders().ProgramFolder, m_app.Folders().AppDataFolder});
    } catch (const qrn::CMatrixLoadError& error) {
        // On a load error the user is warned through the app's hook and the step fails. No model
        // is made.
        if (m_app.ui.warn)
            m_app.ui.warn(error.what());
        return false;
    }
    // Mended problems of the matrix files are shown once, as one message that lists them all.
    if (!m_matrix.loadWarnings().empty()) {
        // A heading from the program's text table comes first, then each warning on its own line.
        std::string text = qrn::LoadText(2911);
        for (const std::string& warning : m_matrix.loadWarnings())
            text += "\n" + warning;
        m_app.MessageLists().AddPopupMessage("", "%s", text.c_str());
    }
    // The model exists only after a successful load. createSite and registerScreens dereference
    // it.
    m_model = std::make_unique<qrn::CValueModel>(m_matrix);
    return true;
}

void CProgram::exportMatrix()
{
    const qrn::sCommandLine& cl = m_app.CommandLine();
    const std::string message = qrn::exportTranslationFile(m_matrix, cl.exportFile, cl.exportMatrixVersion,
                                                           cl.exportLanguage, cl.exportDefaultLanguage);
    // An empty message means the export worked, and nothing is shown.
    if (m_app.ui.warn && !message.empty())
        m_app.ui.warn(message);
}

void CProgram::createSite()
{
    // Later calls do nothing, so the command-line, site-load and completion steps can each call
    // this.
    if (m_site)
        return;
    m_site = std::make_unique<qrn::CSiteStore>(m_app.Folders().AppDataFolder, *m_model, m_app.MessageLists(), m_events);
    m_site->siteName = m_app.SiteName();
    m_site->commandLineDeviceMode = m_app.CommandLine().deviceOnCommandLine;
    // From here on, device events reach the site store, for example to mark site data changed.
    m_events.setSite(m_site.get());
    qrn::CConfigCheck::sOptions checkOptions;
    checkOptions.appDataFolder = m_app.Folders().AppDataFolder;
    checkOptions.tempFolder = m_app.Folders().TempFolder;
    checkOptions.separator = m_app.Settings().SeparatorChar();
    checkOptions.decimal = m_app.Settings().DecimalChar();
    // The configuration checks write their files with the separator and decimal characters from
    // the settings.
    m_paramHelpers = std::make_unique<qrn::CDeviceParamHelpers>(*m_model, m_app.MessageLists(), checkOptions);
    m_events.setParamHelpers(m_paramHelpers.get());
    m_lists = std::make_unique<qrn::CCustomLists>(m_matrix);
    // Each call reads the site's current device list, so later additions and removals are seen.
    m_lists->SetDevices([this] {
        std::vector<qrn::CDevice*> devices;
        for (const auto& device : m_site->Devices())
            devices.push_back(device.get());
        return devices;
    });
    m_lists->SetDefaultListSetting(&m_app.Settings().Values().DefaultList);
    m_lists->SetSiteSaver([this] { return m_site->SaveSite(); });
    m_listsNotifier = std::make_unique<CListsNotifier>(*m_lists);
    // The site store reads and writes its list elements through the custom lists, which own their
    // content.
    m_site->SetSiteListHooks([this](const std::vector<std::string>& elements) { m_lists->ReadSiteLists(elements); },
                             [this] { return m_lists->BuildSiteLists(); });
    // On a removal the lists, parameter checks, live values and plots are cleaned up in that
    // order. The device is still valid here, and m_deviceOrder still holds the order from before
    // the removal.
    m_site->AddObserver([this](qrn::ESiteChange change, qrn::CDevice* device, const std::string&) {
        if (change == qrn::ESiteChange::DeviceRemoving && device)
            m_lists->DeviceRemoved(*device);
        // The check stops before the device goes; the reference file follows a new name.
        if (change == qrn::ESiteChange::DeviceRemoving && device && m_paramHelpers)
            m_paramHelpers->Removing(*device);
        if (change == qrn::ESiteChange::DeviceRenamed && device && m_paramHelpers)
            m_paramHelpers->Renamed(*device);
        if (change == qrn::ESiteChange::DeviceRemoving && device && m_liveValues)
            m_liveValues->removeDevice(*device);
        // Site plots name devices by their place in the list: the removed device's entries go.
        if (change == qrn::ESiteChange::DeviceRemoving && device && m_plots) {
            const auto it = std::find(m_deviceOrder.begin(), m_deviceOrder.end(), device);
            if (it != m_deviceOrder.end())
                m_plots->RemoveSiteDevice(static_cast<int>(it - m_deviceOrder.begin()));
        }
        if (change == qrn::ESiteChange::DeviceList) {
            // This must run before rememberDeviceOrder, because it compares the new list with the
            // old snapshot.
            followMovedDevices();
            rememberDeviceOrder();
            m_app.Broadcast(qrn::kMsgDeviceListChanged);
        }
    });
}

bool CProgram::openCommandLineDevice(const std::string& siteFile)
{
    createSite();
    const qrn::sCommandLine& cl = m_app.CommandLine();
    // An existing site file is loaded first, so a device saved there keeps its settings.
    if (qrn::IsFile(siteFile)) {
        const std::string error = m_site->LoadSite(siteFile, false);
        if (!error.empty() && m_app.ui.warn)
            m_app.ui.warn(error);
        // A command-line run handles one device. A file with several devices is refused after a
        // warning.
        if (m_site->Devices().size() > 1) {
            if (m_app.ui.warn)
                m_app.ui.warn(qrn::FillText(qrn::LoadText(1112), {siteFile}));
            return false;
        }
    }
    if (m_site->Devices().empty()) {
        // With no stored device, one is built from the command line's address fields alone.
        qrn::sDeviceRecord record;
        record.mbisip = cl.mbisip;
        record.ipadresse = cl.ip;
        record.comport = cl.comPort;
        if (cl.tcpPort)
            record.ipport = *cl.tcpPort;
        m_site->AddDevice(record, cl.deviceName, 0, 0, true);
        return true;
    }
    // The stored device keeps its settings; only its name and address come from the command line.
    qrn::CDevice& device = *m_site->Devices().front();
    qrn::sDeviceRecord record = qrn::CSiteStore::RecordFromDevice(device);
    record.mbisip = cl.mbisip;
    // Only the chosen transport's fields are overwritten. For TCP that is the address, and the
    // port when given; for serial it is the COM port. The other transport's stored values stay.
    if (cl.mbisip) {
        record.ipadresse = cl.ip;
        if (cl.tcpPort)
            record.ipport = *cl.tcpPort;
    } else {
        record.comport = cl.comPort;
    }
    if (device.Name() != cl.deviceName)
        m_site->RenameDevice(device, cl.deviceName);
    m_site->UpdateDevice(device, record);
    return true;
}

bool CProgram::loadSite(const std::string& siteFile)
{
    createSite();
    const std::string error = m_site->LoadSite(siteFile, false);
    if (!error.empty() && m_app.ui.warn)
        m_app.ui.warn(error);
    // Load errors are shown but never stop start-up; completeDevices decides whether devices are
    // present.
    return true;
}

std::optional<std::string> CProgram::chooseSite(const std::string& preselected)
{
    // Choosing a site needs a dialog. Without a display the user is warned and no site is chosen.
    if (!hasDisplay()) {
        if (m_app.ui.warn)
            m_app.ui.warn(qrn::LoadText(2914));
        return std::nullopt;
    }
    auto chosen = chooseSiteAtStart(nullptr, QString::fromStdString(m_app.Folders().AppDataFolder),
                                    QString::fromStdString(preselected));
    // A cancelled dialog gives nullopt.
    if (!chosen)
        return std::nullopt;
    return chosen->toStdString();
}

bool CProgram::completeDevices()
{
    createSite();
    m_site->siteName = m_app.SiteName();
    m_siteServices.site = m_site.get();
    m_siteServices.access = &boundAccess().Access();
    m_siteServices.settings = &m_app.Settings();
    m_siteServices.settingsStore = &m_app.SettingsStore();
    m_siteServices.appDataFolder = QString::fromStdString(m_app.Folders().AppDataFolder);
    m_siteServices.mayRemoveDevice = [this](qrn::CDevice& device) {
        // Before any window manager exists, every device may be removed. After that, the windows
        // decide.
        return !m_windows || m_windows->mayRemoveDevice(handleOf(&device));
    };
    if (hasDisplay())
        return completeDevicesAtStart(nullptr, m_siteServices, boundAccess().Access().Level()) && !m_site->Devices().empty();
    // Without a display an empty site fails, with a warning that names the site.
    if (m_site->Devices().empty()) {
        if (m_app.ui.warn)
            m_app.ui.warn(qrn::FillText(qrn::LoadText(2915), {m_app.SiteName()}));
        return false;
    }
    return true;
}

void CProgram::setLiveValueService(bool on)
{
    if (!on) {
        m_liveValues.reset(); // unregisters the service; every client's items end
        return;
    }
    // Turning the service on again while it runs, or before the model and site exist, does
    // nothing.
    if (m_liveValues || !m_model || !m_site)
        return;
    // The service reads the device list through this lambda on each call, so it follows the
    // current site.
    auto devices = [this] {
        std::vector<qrn::CDevice*> list;
        for (const auto& device : m_site->Devices())
            list.push_back(device.get());
        return list;
    };
    m_liveValues = std::make_unique<CLiveValueService>(*m_model, devices, QDBusConnection::sessionBus());
    // Without a session bus the program runs on; the service just is not there.
    if (!m_liveValues->start())
        m_app.MessageLists().AddDeviceMessage("", "%s", "live-value service: no session D-Bus or name taken");
}

void CProgram::waitForDevices()
{
    // Up to about a second for the readers to identify their devices before the first window.
    // Every reader is stepped in every round, and the wait runs the event loop, so the splash
    // screen keeps painting meanwhile.
    QEventLoop loop;
    QTimer tick;
    int round = 0;
    // A round is counted only when some reader is not ready. With a 100 ms tick, ten rounds end
    // the wait at about 1000 ms; if every reader is ready on the third tick, the loop quits after
    // about 300 ms. m_site must exist here.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        bool allReady = true;
        for (const auto& device : m_site->Devices()) {
            device->Reader().Step();
            allReady = allReady && device->Reader().Ready();
        }
        if (allReady || ++round >= 10)
            loop.quit();
    });
    tick.start(100);
    // User input stays queued during the wait, so no click or key reaches a window early.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CProgram::openMainWindow()
{
    // The site must exist. completeDevices has made it by this step.
    m_deviceList = std::make_unique<CSiteDeviceList>(*m_site);
    m_shell = std::make_unique<CShellContext>(*m_deviceList);
    m_shell->setSettings(&m_app.Settings());
    m_shell->setFolders({QString::fromStdString(m_app.Folders().ProgramFolder),
                         QString::fromStdString(m_app.Folders().AppDataFolder),
                         QString::fromStdString(m_app.UserDataFolder())});
    m_shell->setLanguage(m_app.Language().Current());
    m_shell->setSite(QString::fromStdString(m_app.SiteName()), !m_app.CommandLine().deviceOnCommandLine);
    // The shell asks for the access level each time it needs it, so later logins are seen.
    m_shell->setAccessLevelSource([this] { return boundAccess().Access().Level(); });
    m_shell->userSettingsHooks().setLanguage = [this](int language) { m_app.SetLanguage(language); };
    m_shell->userSettingsHooks().deviceUnits = m_app.steps.deviceUnits;
    m_shell->userSettingsHooks().setDdeServer = [this](bool on) { setLiveValueService(on); };
    // The digests are loaded again now that the settings store is open.
    boundAccess().ReloadMasterDigests();
    m_matrix.setLanguage(m_app.Language().Current());

    m_windows = std::make_unique<CWindowManager>(*m_shell);
    // Closing the last window ends the application.
    QObject::connect(m_windows.get(), &CWindowManager::lastWindowClosed, qApp, &QCoreApplication::quit);
    bindStartupUi(m_app.ui, m_windows.get());
    registerScreens();
    if (!askMissingValues()) {
        // The quit is queued, so the event loop delivers it once it runs, instead of during this
        // start-up step.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // A window configuration given on the command line opens its windows; without a main window
    // among them (or when it cannot be read) the default main window opens as well.
    int opened = 0;
    if (!m_windowConfigurationFile.empty()) {
        const sParsedWindowConfiguration configuration =
            ParseWindowConfiguration(QString::fromStdString(m_windowConfigurationFile));
        if (!configuration.error.isEmpty() && m_app.ui.warn)
            m_app.ui.warn(configuration.error.toStdString());
        // m_windowConfiguration is made by registerScreens above. open returns the number of
        // windows it opened.
        opened = m_windowConfiguration->open(configuration);
    }
    // Zero opened windows, whether from no file, a bad file or no match, opens the default main
    // window with the start screen from the settings.
    if (opened == 0)
        m_windows->openMainWindow(0, m_app.Settings().Values().Startmaske);
    if (m_app.StartupTimes().Enabled())
        if (QWidget* window = m_windows->mainWindow())
            window->installEventFilter(new CFirstPaintReport(window, [this] { m_app.StartupTimes().Mark("main window shown"); }));
}

void CProgram::registerScreens()
{
    // The value grid writes CSV numbers with the decimal mark of the settings.
    m_model->csvDecimalComma = m_app.Settings().DecimalChar() == ',';

    // The global error table is loaded only when the site has devices. A site without devices
    // loads no table.
    if (!m_site->Devices().empty()) {
        const qrn::sErrorTableLoad load =
            qrn::LoadGlobalErrorTable(m_errorTable, m_app.Folders().ProgramFolder);
        // One box for the whole file, however many of its lines are bad.
        if (!load.problems.empty())
            m_app.MessageLists().AddPopupMessage("", "%s", load.Report().c_str());
    }
    m_errorServices.table = &m_errorTable;
    registerValueScreens(*m_shell, m_valueServices);
    // createPlots fills m_plotServices.store, so it must run before the plot screens register.
    createPlots();
    registerPlotScreens(*m_shell, m_plotServices);
    registerErrorScreens(*m_shell, m_errorServices);
    if (m_lists)
        for (const std::string& message : m_lists->Load(m_app.Folders().ProgramFolder, m_app.Folders().AppDataFolder))
            m_app.MessageLists().AddPopupMessage("", "%s", message.c_str());
    m_listServices.notifier = m_listsNotifier.get();
    registerListScreens(*m_shell, m_listServices);

    m_logServices.readHistory = [this] { return m_app.History().Read(); };
    m_logServices.deleteHistory = [this] { return m_app.History().Delete(qrn::SystemEnvironment()); };
    m_logServices.readMessages = [this] { return m_app.MessageLists().ReadDeviceMessages(); };
    m_logServices.archiveSource = [](DeviceHandle handle) {
        const qrn::CDevice* device = deviceOf(handle);
        // An unknown handle gives an empty source.
        if (!device)
            return qrn::sArchiveSource{};
        const qrn::sModbusSettings settings = device->Master().Settings();
        // A serial device has no web server: no address, no download.
        return qrn::sArchiveSource{settings.useTcp ? settings.ipAddress : std::string(), device->httpPort,
                                   device->httpPassword};
    };
    m_logServices.registerLookup = [this](DeviceHandle handle) {
        const qrn::CDevice* device = deviceOf(handle);
        // With no device the lookup gets no matrix version, only the current language.
        return qrn::ArchiveRegisterLookup(device ? device->Identity().matrixVersion : nullptr, m_app.Language().Current());
    };
    registerLogScreens(*m_shell, m_logServices);

    m_rawDataServices.settings = &m_app.Settings();
    // Like archiveSource, a serial device gives an empty address, so no path can be fetched.
    m_rawDataServices.rawPathSource = [](DeviceHandle handle) {
        const qrn::CDevice* device = deviceOf(handle);
        if (!device)
            return qrn::sRawPathSource{};
        const qrn::sModbusSettings settings = device->Master().Settings();
        return qrn::sRawPathSource{settings.useTcp ? settings.ipAddress : std::string(), device->httpPort};
    };
    // A gas chromatograph's raw data are its chromatograms; a gateway keeps the path selector.
    m_rawDataServices.chromSelector = [this](CWidgetPERawData& chart, DeviceHandle handle, QWidget* parent) -> QWidget* {
        const qrn::CDevice* device = deviceOf(handle);
        if (!device || device->Identity().alternateAccess)
            return nullptr;
        const qrn::sModbusSettings settings = device->Master().Settings();
        sChromSelectorServices services;
        // Chromatogram files that are deleted go to the desktop trash instead of being removed
        // outright.
        services.trash = [](const std::string& path) { return qrn::MoveToTrash(path, qrn::SystemEnvironment()); };
        // Chromatograms are kept under the user data folder in "Chrom".
        return new CRawData_Selector(chart, {settings.useTcp ? settings.ipAddress : std::string(), device->httpPort},
                                     m_app.UserDataFolder() + "/Chrom", std::move(services), parent);
    };
    registerRawDataScreens(*m_shell, m_rawDataServices);

    m_overviewServices.devices = m_deviceList.get();
    m_overviewServices.siteTexts = [this] {
        return sSiteTexts{QString::fromStdString(m_site->siteName), QString::fromStdString(m_site->client),
                          QString::fromStdString(m_site->location), QString::fromStdString(m_site->country)};
    };
    m_overviewServices.errorTablePath = m_app.Folders().AppDataFolder + "/gcfeh.csv";
    m_overviewServices.warn = [](QWidget* parent, const QString& text) { CMessageBox::warning(parent, text); };
    // The pointer is kept for closeOtherWindows and for the window configuration below.
    m_statusBits = &registerOverviewScreens(*m_shell, m_overviewServices);
    m_windowConfiguration = std::make_unique<CWindowConfiguration>(*m_shell, *m_windows);
    // A window kind is a name plus three functions: list the open windows, save one into an XML
    // element, and restore from an element.
    m_windowConfiguration->addWindowKind(
        {QStringLiteral("dlgdevicestatusbits"),
         [this] {
             QList<QWidget*> list;
             for (CDlgDeviceStatusBits* window : m_statusBits->windows())
                 list.append(window);
             return list;
         },
         [](QWidget* window, xmlNodePtr element) {
             CStatusBitsWindows::save(*static_cast<CDlgDeviceStatusBits*>(window), element);
         },
         [this](xmlNodePtr element) { m_statusBits->restore(element); }});
    m_remoteServices.devices = m_deviceList.get();
    registerRemoteScreen(*m_shell, m_remoteServices);

    m_paramServices.settings = &m_app.Settings();
    m_paramServices.lists = m_lists.get();
    m_paramServices.history = [this](const std::string& device, const std::string& line) {
        m_app.History().AddLine(device, line);
    };
    m_reportServices.settings = &m_app.Settings();
    m_reportServices.matrix = &m_matrix;
    // Without a site, reports get an empty picture path.
    m_reportServices.sitePicture = [this] { return m_site ? m_site->image_for_reports : std::string(); };
    m_paramServices.renderProtocol = [this](QWidget* parent, qrn::CDevice& device, qrn::CParReader& readSet,
                                            EParProtFormat format, const std::string& path) {
        // m_reportServices is filled above, before this lambda can run.
        return renderProtocol(*m_shell, m_reportServices, parent, device, readSet, format, path);
    };
    registerParamCommands(*m_shell, m_paramServices);
    sWorkflowServices workflowServices;
    workflowServices.warn = [](QWidget* parent, const QString& text) { CMessageBox::warning(parent, text); };
    // The shell context is the Qt parent and owns this object. That is why teardown only clears
    // the pointer.
    m_workflows = new CWorkflowWindows(*m_shell, workflowServices, m_shell.get());
    registerWorkflows(*m_shell, *m_workflows);
    m_windowConfiguration->addWindowKind(
        {QStringLiteral("dlgworkflow"),
         [this] {
             QList<QWidget*> list;
             for (CDlgWorkflow* window : m_workflows->windows())
                 list.append(window);
             return list;
         },
         [](QWidget* window, xmlNodePtr element) { CWorkflowWindows::save(*static_cast<CDlgWorkflow*>(window), element); },
         [this](xmlNodePtr element) { m_workflows->restore(element); }});
    m_reportLayouts = std::make_unique<CReportLayouts>(*m_shell);
    registerReportCommands(*m_shell, m_reportServices, *m_reportLayouts);

    // A renamed site updates the store and the shell's title together.
    m_siteServices.siteRenamed = [this](const QString& name) {
        m_site->siteName = name.toStdString();
        m_shell->setSite(name, !m_app.CommandLine().deviceOnCommandLine);
    };
    registerSiteDialogs(*m_shell, m_siteServices);

    sUserModbusServices userModbus;
    userModbus.deviceAccess = [](DeviceHandle handle) {
        const qrn::CDevice* device = deviceOf(handle);
        if (!device)
            return sUsrMblDeviceAccess{};
        const qrn::sModbusSettings settings = device->Master().Settings();
        // The matrix and the device's matrix entry come with the TCP address and HTTP port. A
        // serial device gets an empty address.
        return sUsrMblDeviceAccess{&device->Model().Matrix(), device->MatrixDevice(),
                                   settings.useTcp ? settings.ipAddress : std::string(), device->httpPort};
    };
    registerUserModbusCommand(*m_shell, std::move(userModbus));
}

void CProgram::rememberDeviceOrder()
{
    // A snapshot of the site's device pointers in list order. Plot entries refer to devices by
    // their index in it.
    m_deviceOrder.clear();
    if (m_site)
        for (const auto& device : m_site->Devices())
            m_deviceOrder.push_back(device.get());
}

void CProgram::followMovedDevices()
{
    if (!m_site || !m_plots)
        return;
    const auto& devices = m_site->Devices();
    // Only a pure reordering is handled here. Additions and removals change the count and are left
    // alone.
    if (devices.size() != m_deviceOrder.size())
        return; // an addition or a removal; a removal has already shifted the plots' entries
    std::vector<int> newPlace(m_deviceOrder.size(), -1);
    for (std::size_t now = 0; now < devices.size(); ++now) {
        const auto it = std::find(m_deviceOrder.begin(), m_deviceOrder.end(), devices[now].get());
        if (it == m_deviceOrder.end())
            return; // not the same devices: nothing moved
        // newPlace maps each old index to the new one. Old [A,B,C] becoming [C,A,B] gives [1,2,0].
        newPlace[static_cast<std::size_t>(it - m_deviceOrder.begin())] = static_cast<int>(now);
    }
    m_plots->MoveSiteDevices(newPlace);
}

void CProgram::createPlots()
{
    if (!m_site)
        return;
    // The order is recorded before loading, so plot indexes and m_deviceOrder agree from the
    // start.
    rememberDeviceOrder();
    qrn::sPlotStoreSetup setup;
    setup.programFolder = m_app.Folders().ProgramFolder;
    setup.userDataFolder = m_app.UserDataFolder();
    setup.lookup = [this](std::string_view macro) { return m_matrix.find(nullptr, macro); };
    setup.saveSitePlots = [this](const std::string& element) {
        // Saving plots replaces the site's kept plot element with this single one, then saves the
        // whole site.
        m_site->KeptElements().usrplot = {element};
        return m_site->SaveSite();
    };
    m_plots = std::make_unique<qrn::CPlotStore>(std::move(setup));
    m_plots->SetDefaultPlotName(&m_app.Settings().Values().DefaultPlot);
    const int devices = static_cast<int>(m_site->Devices().size());
    std::string messages = m_plots->Load(devices);
    // Site plots are read from the kept element. The file name built from the site name comes with
    // it, and the device count bounds the device indexes.
    messages += m_plots->LoadSitePlots(m_site->KeptElements().usrplot, m_site->siteName + ".xml", devices);
    // Everything that could not be read, in one box after loading.
    if (!messages.empty())
        m_app.MessageLists().AddPopupMessage("", "%s", messages.c_str());
    m_plotServices.store = m_plots.get();
}

bool CProgram::askMissingValues()
{
    const std::string question = qrn::MissingValuesQuestion(m_matrix);
    // With nothing missing, or with no display to ask on, start-up goes on.
    if (question.empty() || !hasDisplay())
        return true;
    return ui::askMissingValues(nullptr, question);
}

void CProgram::deviceHousekeeping()
{
    if (!m_site)
        return;
    // Each call steps every reader once, so after start-up the readers keep running between timer
    // ticks.
    for (const auto& device : m_site->Devices())
        device->Reader().Step();
}

void CProgram::stopDevices()
{
    stopParamHelpers(); // the checks read through the devices' masters
    // The helpers are stopped even when there is no site. Devices are only stopped here and stay
    // until deleteDevices.
    if (!m_site)
        return;
    for (const auto& device : m_site->Devices())
        device->Master().Stop();
}

} // namespace qrn::ui
