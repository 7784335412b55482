/*
 * Runs the program's start and end around front-end callbacks in ui and subsystem callbacks in
 * steps, skipping any that are unset. InitInstance parses the command line and sets up folders,
 * crash reporting, settings, language and history. It loads the variable matrix (stopping there in
 * export mode), secures the user data folder, picks and locks a site or command-line device, then
 * calls the device, window, DDE, timer and login steps in order. ExitInstance stops the
 * subsystems, saves the settings and releases the instance lock.
 */
#include "core/app/CQRNViewGCApp.h"

#include "core/app/CrashReport.h"
#include "core/base/Texts.h"

#include <cstdio>
#include <sys/stat.h>

namespace qrn {

CQRNViewGCApp::CQRNViewGCApp(EnvLookup env, std::string executablePath)
    : m_env(std::move(env)), m_executablePath(std::move(executablePath))
{
}

CQRNViewGCApp::~CQRNViewGCApp() = default;

void CQRNViewGCApp::warn(const std::string& text) const
{
    // Without a front-end message box the text goes to standard error.
    if (ui.warn)
        ui.warn(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

const std::string& CQRNViewGCApp::UserDataFolder() const
{
    // A static empty string keeps the returned reference valid before the settings object exists.
    static const std::string kNone;
    return m_settings ? m_settings->Values().UserDataDir : kNone;
}

StartResult CQRNViewGCApp::InitInstance(const std::vector<std::string>& args)
{
    m_commandLine = {};
    // Usage is always printed to standard error, and is also shown by the front end when it can
    // show a message.
    if (!ParseCommandLine(args, m_commandLine)) {
        const std::string usage = CommandLineUsage(args.empty() ? std::string() : args.front());
        std::fprintf(stderr, "%s", usage.c_str());
        if (ui.warn)
            ui.warn(usage);
        return StartResult::CommandLineError;
    }

    struct stat st {};
    // If stat fails, the program file time stays 0.
    if (::stat(m_executablePath.c_str(), &st) == 0)
        m_programFileTime = st.st_mtime;

    m_folders = MakeAppFolders(m_env, m_executablePath);
    m_language = std::make_unique<CLanguage>(m_folders.ProgramFolder + "/lang");
    m_language->onChanged = [this] { Broadcast(kMsgLanguageChanged); };
    if (!CreateFolderTree(m_folders.AppDataFolder, 0700))
        warn(FillText(LoadText(1021), {m_folders.AppDataFolder}));

    // Written first with no site, so a crash during start-up still has a report description; it is
    // rewritten with the site once one is chosen.
    WriteCrashReportIni(m_folders.AppDataFolder, m_folders.SettingsFile, {}, {});
    ArmCrashHandler(m_folders.AppDataFolder);

    m_ini = std::make_unique<CIni>(m_folders.SettingsFile);
    std::vector<std::string> problems = m_ini->Load();
    if (!problems.empty()) {
        std::string text;
        for (const auto& p : problems)
            text += p + "\n";
        warn(text);
    }
    m_settings = std::make_unique<CAppSettings>(*m_ini);
    m_history = std::make_unique<CHistoryLog>(m_folders.AppDataFolder, std::string());

    CreateFolderTree(m_folders.TempFolder, 0700);

    // Export mode loads the matrix, exports and ends before settings are loaded or any site or
    // instance lock is taken.
    const bool exportMode = !m_commandLine.exportFile.empty();
    if (!exportMode && !m_commandLine.deviceOnCommandLine && ui.showSplash)
        ui.showSplash();
    // Tracing is on for any non-empty value other than "0"; otherwise m_startupTimes has no stream
    // and Mark prints nothing.
    if (const auto trace = m_env("QRN_STARTUP_TIMES"); trace && !trace->empty() && *trace != "0")
        m_startupTimes = CStartupTimes(stderr);
    m_startupTimes.Start();

    if (steps.loadMatrix && !steps.loadMatrix(*this))
        return StartResult::End;
    m_startupTimes.Mark("matrix loaded");
    if (exportMode) {
        if (steps.exportMatrix)
            steps.exportMatrix(*this);
        else
            warn("The matrix export is not available in this program.");
        return StartResult::End;
    }

    // Settings get the locale- or machine-derived language as their default, and the monitor list,
    // which is empty when the front end has none.
    m_settings->Load(DefaultLanguageIndex(m_env, m_folders.MachineSettingsFile),
                     ui.monitors ? ui.monitors() : std::vector<sScreenRect>{});
    if (std::string error = SetLanguage(m_settings->Values().Sprache); !error.empty())
        warn(error);

    if (!ensureUserDataFolder())
        return StartResult::End;
    // The history log learns the folder only after ensureUserDataFolder has created it or replaced
    // it.
    m_history->SetUserDataFolder(UserDataFolder());

    if (!chooseSite())
        return StartResult::End;
    m_startupTimes.Mark("site loaded");

    // ExitInstance saves settings only when this flag is set, so a start that ended earlier never
    // calls Save.
    m_settingsLoaded = true;
    WriteCrashReportIni(m_folders.AppDataFolder, m_folders.SettingsFile, m_siteName, m_siteFilePath);

    if (steps.completeDevices && !steps.completeDevices(*this))
        return StartResult::End;
    if (steps.waitForDevices)
        steps.waitForDevices(*this);
    m_startupTimes.Mark("devices identified");
    if (!m_commandLine.zqwFile.empty() && steps.openWindowConfiguration)
        steps.openWindowConfiguration(*this, m_commandLine.zqwFile);
    if (steps.openMainWindow)
        steps.openMainWindow(*this);
    m_startupTimes.Mark("main window opened");
    if (steps.setDdeServer)
        steps.setDdeServer(*this, m_settings->Values().enable_ddeserver);
    if (steps.installMessageHook)
        steps.installMessageHook(*this);
    if (steps.startTimer)
        steps.startTimer(*this);
    if (!m_commandLine.levelName.empty() && steps.logIn)
        steps.logIn(*this, m_commandLine.levelName, m_commandLine.password);
    return StartResult::Run;
}

bool CQRNViewGCApp::ensureUserDataFolder()
{
    std::string folder = m_settings->Values().UserDataDir;
    if (folder.empty())
        folder = DefaultUserDataFolder(m_env);
    // Each round first tries to create the folder; on failure the user confirms and picks another.
    // Cancelling or lacking either dialog ends the start, and a chooser that returns nothing
    // retries the same folder.
    while (!IsFolder(folder)) {
        if (CreateFolderTree(folder))
            break;
        if (!ui.askOkCancel || !ui.askOkCancel(FillText(LoadText(1021), {folder})))
            return false;
        if (!ui.chooseFolder)
            return false;
        if (auto chosen = ui.chooseFolder(LoadText(52), folder)) {
            folder = *chosen;
            // A trailing slash is dropped except from "/" itself: "/data/" becomes "/data".
            if (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
        }
    }
    m_settings->Values().UserDataDir = folder;
    return true;
}

bool CQRNViewGCApp::chooseSite()
{
    // The site name comes from --sitename, while the site file and the instance lock both use
    // --devicename.
    if (m_commandLine.deviceOnCommandLine) {
        m_siteName = m_commandLine.siteName;
        m_siteFilePath = GetSiteFilePath(m_commandLine.deviceName);
        if (!AcquireInstanceMutex(m_commandLine.deviceName))
            return false;
        return !steps.openCommandLineDevice || steps.openCommandLineDevice(*this, m_siteFilePath);
    }
    const std::string& defaultSite = m_settings->Values().DefaultSite;
    std::string site;
    // A default site is used only when its file exists; otherwise the chooser starts at the last
    // selected site, and its choice is remembered.
    if (!defaultSite.empty() && IsFile(GetSiteFilePath(defaultSite))) {
        site = defaultSite;
    } else if (steps.chooseSite) {
        auto chosen = steps.chooseSite(*this, m_settings->LastSelectedSite());
        if (!chosen)
            return false;
        site = *chosen;
        m_settings->SetLastSelectedSite(site);
    }
    m_siteName = site;
    m_siteFilePath = GetSiteFilePath(site);
    if (!AcquireInstanceMutex(site))
        return false;
    // A site without a file yet is accepted unloaded; in both modes the lock is taken before
    // anything is loaded.
    if (IsFile(m_siteFilePath) && steps.loadSite)
        return steps.loadSite(*this, m_siteFilePath);
    return true;
}

bool CQRNViewGCApp::AcquireInstanceMutex(const std::string& name)
{
    std::string error;
    switch (m_instanceLock.Acquire(m_folders.RuntimeFolder, name, &error)) {
    case CInstanceLock::Result::Acquired:
        return true;
    case CInstanceLock::Result::HeldElsewhere:
        warn(InstanceRunningMessage(name, m_commandLine.deviceOnCommandLine));
        return false;
    case CInstanceLock::Result::Failed:
        warn(error);
        return false;
    }
    return false;
}

std::string CQRNViewGCApp::GetSiteFilePath(const std::string& name) const
{
    return qrn::GetSiteFilePath(m_folders.AppDataFolder, name);
}

std::string CQRNViewGCApp::SetLanguage(int index)
{
    std::string error = m_language->SetLanguage(index);
    // The stored value follows Current(), which changes even when the catalog failed to load.
    if (m_settings)
        m_settings->Values().Sprache = m_language->Current();
    return error;
}

void CQRNViewGCApp::Broadcast(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (steps.broadcast)
        steps.broadcast(message, wParam, lParam);
}

void CQRNViewGCApp::TimerStep()
{
    // A message box shown below runs a nested event loop, in which the timer fires again.
    if (m_inTimerStep)
        return;
    m_inTimerStep = true;
    if (steps.deviceHousekeeping)
        steps.deviceHousekeeping();
    // The first callback broadcasts a message-list change; the second shows one entry as a warning
    // labelled with text 756 and its device.
    m_messageLists.TimerStep([this] { Broadcast(kMsgMessageListChanged); },
                             [this](const sMessageEntry& e) {
                                 warn(formatPrintf("%s %s:\n%s", LoadText(756).c_str(), e.device.c_str(), e.text.c_str()));
                             });
    m_inTimerStep = false;
}

void CQRNViewGCApp::ExitInstance()
{
    if (m_exited)
        return;
    // Setting the flag first makes any later call return at once, so shut-down runs only once.
    m_exited = true;
    if (steps.closeOtherWindows)
        steps.closeOtherWindows();
    if (steps.stopDevices)
        steps.stopDevices();
    if (steps.stopWindowsServices)
        steps.stopWindowsServices();
    if (m_settings && m_settingsLoaded) {
        // The language is read back just before Save, so a switch made after start is stored.
        if (m_language)
            m_settings->Values().Sprache = m_language->Current();
        if (std::string error = m_settings->Save(); !error.empty())
            std::fprintf(stderr, "cannot save the settings: %s\n", error.c_str());
    }
    if (m_language)
        m_language->Unload();
    if (steps.deleteDevices)
        steps.deleteDevices();
    m_messageLists.Clear();
    // Releasing last keeps the instance lock held until the devices have been deleted.
    m_instanceLock.Release();
}

} // namespace qrn
