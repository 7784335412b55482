#pragma once

#include "core/access/CPasswordList.h"
#include "ui/sites/CDlgDeviceSettings.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace qrn {
class CAccessControl;
class CAppSettings;
class CDevice;
class CIni;
class CSiteStore;
} // namespace qrn

namespace qrn::ui {

class CShellContext;

// What the site, device and access dialogs need from the program. The objects must live as long
// as the shell that the dialogs are registered with.
struct sSiteServices {
    qrn::CSiteStore* site = nullptr;
    qrn::CAccessControl* access = nullptr;
    qrn::CAppSettings* settings = nullptr; // "LastSelectedSite"
    qrn::CIni* settingsStore = nullptr;    // section "passwords"
    QString appDataFolder;                 // "sites.xml" and the site files
    // After the site settings renamed the current site (the program's site name and file path,
    // the crash-report description file).
    std::function<void(const QString& newName)> siteRenamed;
    // Asked before a device is deleted (views that use it may refuse); unset: allowed.
    std::function<bool(qrn::CDevice& device)> mayRemoveDevice;
};

// Sets the menu commands: 8012 site settings, 8013 device settings, 8015 password list (level 3)
// and 8025 login.
void registerSiteDialogs(CShellContext& shell, const sSiteServices& services);

// Start-up, site mode: the site selector on the tree in `appDataFolder`; nothing when cancelled.
std::optional<QString> chooseSiteAtStart(QWidget* parent, const QString& appDataFolder, const QString& preselected);

// Start-up: the device settings for a site without devices or with a device lacking its address.
// False when cancelled or when the site still has no device (the program ends).
bool completeDevicesAtStart(QWidget* parent, const sSiteServices& services, int accessLevel);

// The login dialog on the program's access control.
void showLogin(QWidget* parent, qrn::CAccessControl& access);

// The password list in the settings section "passwords".
std::vector<qrn::sJbPw> ReadPasswordList(const qrn::CIni& store);
std::string SavePasswordList(qrn::CIni& store, const std::vector<qrn::sJbPw>& entries);

} // namespace qrn::ui
