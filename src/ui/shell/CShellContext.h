#pragma once

#include "ui/shell/CCommandTable.h"
#include "ui/shell/IDeviceList.h"
#include "ui/shell/UserSettings.h"
#include "ui/shell/WindowPlacement.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <string>

namespace qrn::ui {

class CMainFrame;
class CScreen;

struct sFolders {
    QString program;  // ProgramFolder
    QString appData;  // AppDataFolder
    QString userData; // UserDataFolder
    bool operator==(const sFolders&) const = default;
};

// What the user settings dialog needs from the rest of the program.
struct sUserSettingsHooks {
    std::function<void(int language)> setLanguage;      // switches texts; default: context only
    std::function<void(bool on)> setDdeServer;          // starts or stops the DDE service
    std::function<std::string()> newestUnitNumber;      // measuring unit number of the newest device
};

// Everything the windows share with the rest of the program: the device list, the site, the
// folders, language and access level, the "Winpos" placement, the user settings, the screens
// and menu commands that exist. Its signals are the program-wide notifications every window
// follows.
class CShellContext : public QObject {
    Q_OBJECT
public:
    using ScreenFactory = std::function<CScreen*(CMainFrame& frame, QWidget* parent)>;

    explicit CShellContext(IDeviceList& devices, QObject* parent = nullptr);

    IDeviceList& devices() const { return m_devices; }
    CCommandTable& commands() { return m_commands; }
    const CCommandTable& commands() const { return m_commands; }

    // A screen whose factory is not set shows the "not available" panel.
    void setScreenFactory(int index, ScreenFactory factory);
    const ScreenFactory& screenFactory(int index) const;

    QString siteName() const { return m_siteName; }
    bool siteMode() const { return m_siteMode; }
    void setSite(const QString& name, bool siteMode); // emits siteSettingsChanged

    const sFolders& folders() const { return m_folders; }
    void setFolders(sFolders folders) { m_folders = std::move(folders); }

    int language() const { return m_language; }
    QString languageCode() const; // "de", "en", "ru"
    void setLanguage(int language); // emits languageChanged when it changes

    int accessLevel() const { return m_accessLevel ? m_accessLevel() : m_fixedLevel; }
    void setAccessLevelSource(std::function<int()> source) { m_accessLevel = std::move(source); }
    void setAccessLevel(int level); // for a program without access control; emits the change
    void notifyAccessLevelChanged() { emit accessLevelChanged(); }

    sWindowPlacement& winpos() { return m_winpos; }

    sUserSettings& userSettings() { return m_userSettings; }
    sUserSettingsHooks& userSettingsHooks() { return m_hooks; }
    void notifyUserSettingsChanged() { emit userSettingsChanged(); }
    void notifyMessageListsChanged() { emit messageListsChanged(); }

signals:
    void siteSettingsChanged();
    void languageChanged();
    void accessLevelChanged();
    void userSettingsChanged();
    void messageListsChanged();

private:
    IDeviceList& m_devices;
    CCommandTable m_commands;
    std::array<ScreenFactory, 9> m_screenFactories;
    QString m_siteName;
    bool m_siteMode = true;
    sFolders m_folders;
    int m_language = 0;
    std::function<int()> m_accessLevel;
    int m_fixedLevel = 0;
    sWindowPlacement m_winpos;
    sUserSettings m_userSettings;
    sUserSettingsHooks m_hooks;
};

} // namespace qrn::ui
