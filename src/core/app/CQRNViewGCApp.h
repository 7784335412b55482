#pragma once

#include "core/app/AppFolders.h"
#include "core/app/CAppSettings.h"
#include "core/app/CHistoryLog.h"
#include "core/app/CIni.h"
#include "core/app/CInstanceLock.h"
#include "core/app/CLanguage.h"
#include "core/base/CMessageLists.h"
#include "core/app/CommandLine.h"
#include "core/app/CStartupTimes.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class CQRNViewGCApp;

// Application messages (WM_APP based values, kept for the window configuration and tools).
enum AppMessage : unsigned {
    kMsgDeviceListChanged = 0x801B,
    kMsgSiteSettingsChanged = 0x801C,
    kMsgLanguageChanged = 0x801E,
    kMsgAccessLevelChanged = 0x801F,
    kMsgUserSettingsChanged = 0x8020,
    kMsgStreamMaskChanged = 0x8022,
    kMsgMessageListChanged = 0x802C,
};

// What the front end provides to the start-up: message boxes, the splash screen, the monitors.
// An unset function means the front end has no such thing (no display): the step is skipped
// and a question counts as cancelled.
struct sStartupUi {
    std::function<void(const std::string& text)> warn;
    std::function<bool(const std::string& text)> askOkCancel;
    std::function<std::optional<std::string>(const std::string& title, const std::string& start)> chooseFolder;
    std::function<void()> showSplash;
    std::function<std::vector<sScreenRect>()> monitors; // primary first
};

// Start-up and shut-down steps that belong to other subsystems (variable matrix, sites and
// devices, windows, DDE, login). Each is called at its place in InitInstance/ExitInstance when
// set; a step that is not set is left out.
struct sStartupSteps {
    std::function<bool(CQRNViewGCApp&)> loadMatrix;                    // false ends the start
    std::function<void(CQRNViewGCApp&)> exportMatrix;                  // "--wfile"; shows its own result
    // Command-line device, after its instance lock: loads its one-device site file (text 1112
    // and false when the file holds more than one device) or creates it.
    std::function<bool(CQRNViewGCApp&, const std::string& siteFile)> openCommandLineDevice;
    // Site mode: the site selector; nothing when cancelled.
    std::function<std::optional<std::string>(CQRNViewGCApp&, const std::string& preselected)> chooseSite;
    std::function<bool(CQRNViewGCApp&, const std::string& siteFile)> loadSite;
    // Devices without an address get the device settings dialog; false ends (cancelled, or
    // still no device).
    std::function<bool(CQRNViewGCApp&)> completeDevices;
    std::function<void(CQRNViewGCApp&)> waitForDevices;
    std::function<void(CQRNViewGCApp&, const std::string& file)> openWindowConfiguration;
    std::function<void(CQRNViewGCApp&)> openMainWindow;
    std::function<void(CQRNViewGCApp&, bool enabled)> setDdeServer;
    std::function<void(CQRNViewGCApp&)> installMessageHook;
    std::function<void(CQRNViewGCApp&)> startTimer; // the front end's 1 s timer calls TimerStep
    std::function<void(CQRNViewGCApp&, const std::string& level, const std::string& password)> logIn;
    std::function<std::vector<sDeviceUnitInfo>()> deviceUnits;
    std::function<void()> deviceHousekeeping;        // timer: each device reader's pending work
    std::function<void(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)> broadcast;
    // Shut-down, in this order.
    std::function<void()> closeOtherWindows;
    std::function<void()> stopDevices;
    std::function<void()> stopWindowsServices; // message hook, DDE server, timer
    std::function<void()> deleteDevices;
};

enum class StartResult { Run, End, CommandLineError };

// The application object: folders, settings, language, message lists, history log and the
// instance lock, and the order in which the program starts and ends.
class CQRNViewGCApp {
public:
    CQRNViewGCApp(EnvLookup env, std::string executablePath);
    ~CQRNViewGCApp();
    CQRNViewGCApp(const CQRNViewGCApp&) = delete;
    CQRNViewGCApp& operator=(const CQRNViewGCApp&) = delete;

    sStartupUi ui;
    sStartupSteps steps;

    StartResult InitInstance(const std::vector<std::string>& args);
    void ExitInstance();
    // The one-second timer: device housekeeping, then the message lists' pop-ups.
    void TimerStep();

    bool AcquireInstanceMutex(const std::string& name);
    std::string GetSiteFilePath(const std::string& name) const;
    std::string SetLanguage(int index);
    void Broadcast(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    const sCommandLine& CommandLine() const { return m_commandLine; }
    const sAppFolders& Folders() const { return m_folders; }
    // The setting "UserDataDir", made to exist at start (the settings dialog may change it).
    const std::string& UserDataFolder() const;
    CAppSettings& Settings() { return *m_settings; }
    CIni& SettingsStore() { return *m_ini; }
    CMessageLists& MessageLists() { return m_messageLists; }
    CHistoryLog& History() { return *m_history; }
    CLanguage& Language() { return *m_language; }
    const std::string& SiteName() const { return m_siteName; }
    const std::string& SiteFilePath() const { return m_siteFilePath; }
    std::time_t ProgramFileTime() const { return m_programFileTime; }
    const EnvLookup& Environment() const { return m_env; }
    // Phase times of the start (printed only when QRN_STARTUP_TIMES is set).
    CStartupTimes& StartupTimes() { return m_startupTimes; }

private:
    void warn(const std::string& text) const;
    bool ensureUserDataFolder();
    bool chooseSite();

    EnvLookup m_env;
    std::string m_executablePath;
    sCommandLine m_commandLine;
    sAppFolders m_folders;
    std::unique_ptr<CIni> m_ini;
    std::unique_ptr<CAppSettings> m_settings;
    std::unique_ptr<CLanguage> m_language;
    std::unique_ptr<CHistoryLog> m_history;
    CMessageLists m_messageLists;
    CInstanceLock m_instanceLock;
    std::string m_siteName;
    std::string m_siteFilePath;
    std::time_t m_programFileTime = 0;
    CStartupTimes m_startupTimes;
    bool m_settingsLoaded = false;
    bool m_inTimerStep = false;
    bool m_exited = false;
};

} // namespace qrn
