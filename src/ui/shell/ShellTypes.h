#pragma once

#include <QtGlobal>

namespace qrn::ui {

// Opaque key of one device of the site (the program binds it to its device objects); it stays
// the same while the device exists. kNoDevice stands for "all devices" on the error screen.
using DeviceHandle = quintptr;
inline constexpr DeviceHandle kNoDevice = 0;

// Screen indexes of the tab bar.
enum ScreenIndex : int {
    kScreenSite = 0,
    kScreenDashboard = 1,
    kScreenValues = 2,
    kScreenLists = 3,
    kScreenPlots = 4,
    kScreenRawData = 5,
    kScreenLogs = 6,
    kScreenErrors = 7,
    kScreenRemoteControl = 8,
};
inline constexpr int kScreenCount = 9;

// A start screen outside 0..8 means the dashboard.
inline int clampStartScreen(int screen)
{
    return screen >= 0 && screen < kScreenCount ? screen : kScreenDashboard;
}

// Show commands of a window placement.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximized = 3;

// Menu command ids.
namespace cmd {
inline constexpr int kNewWindow = 8001;
inline constexpr int kCloseWindow = 8002;
inline constexpr int kSaveWorkspace = 8003;
inline constexpr int kRestoreWorkspace = 8004;
inline constexpr int kOpenUserDataFolder = 8005;
inline constexpr int kOpenAppDataFolder = 8006;
inline constexpr int kExit = 8007;
inline constexpr int kParameterReport = 8008;
inline constexpr int kParameterReportVersions = 8009;
inline constexpr int kChooseReportLayout = 8010;
inline constexpr int kReportEditor = 8011;
inline constexpr int kSiteSettings = 8012;
inline constexpr int kDeviceSettings = 8013;
inline constexpr int kUserSettings = 8014;
inline constexpr int kManagePasswords = 8015;
inline constexpr int kDeviceErrorLog = 8017;
inline constexpr int kParameterWriter = 8018;
inline constexpr int kUserModbusList = 8019;
inline constexpr int kStatusBits = 8020;
inline constexpr int kDocumentation = 8021;
inline constexpr int kWebSite = 8022;
inline constexpr int kAbout = 8023;
inline constexpr int kNewWindowPicture = 8024;
inline constexpr int kLogin = 8025; // the login dialog (access level)
inline constexpr int kSaveConfigurationReference = 8040; // the configuration check's stored file
inline constexpr int kFirstReportLayout = 8100;
inline constexpr int kFirstWorkflow = 8200;
} // namespace cmd

} // namespace qrn::ui
