#pragma once

#include "core/app/CAppSettings.h"
#include "ui/shell/CCommandTable.h"
#include "ui/shell/IDeviceList.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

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
    // Switches the texts (the application's SetLanguage) and then calls the context's
    // setLanguage; unset: only the context's setLanguage.
    std::function<void(int language)> setLanguage;
    std::function<void(bool on)> setDdeServer;                      // starts or stops the DDE service
    std::function<std::vector<qrn::sDeviceUnitInfo>()> deviceUnits; // for the user data folder rule
};

// Everything the windows share with the rest of the program: the device list, the site, the
// folders, language and access level, the settings (with "Winpos"), the screens and menu
// commands that exist. Its signals are the program-wide notifications every window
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

    // The program's settings; the user settings dialog needs them. "Winpos" lives there once
    // they are set.
    void setSettings(qrn::CAppSettings* settings) { m_settings = settings; }
    qrn::CAppSettings* settings() const { return m_settings; }
    qrn::sWindowPlacement& winpos() { return m_settings ? m_settings->Values().Winpos : m_winpos; }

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
    qrn::CAppSettings* m_settings = nullptr;
    qrn::sWindowPlacement m_winpos;
    sUserSettingsHooks m_hooks;
};

} // namespace qrn::ui
