/*
 * Wires the site, device, password and login dialogs into the shell's command table, and gives the
 * start-up code its entry points. registerSiteDialogs stores lambdas that capture a copy of
 * sSiteServices and a pointer to the shell context. Each command builds its dialog when it is
 * invoked and runs it modally, so the shell must outlive the command table. deviceServices narrows
 * sSiteServices to what the device dialog takes; the access level is passed as a function, so the
 * menu command can read it live while start-up passes a fixed number. Passwords are read key by
 * key from the settings section, and saved by clearing that section and rewriting it inside a
 * batch.
 */
#include "ui/sites/SiteDialogs.h"

#include "core/access/CAccessControl.h"
#include "core/app/CAppSettings.h"
#include "core/app/CIni.h"
#include "core/sites/CSiteStore.h"
#include "ui/access/CDlgLogin.h"
#include "ui/access/CDlgManagePasswords.h"
#include "ui/controls/CMessageBox.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/ShellTypes.h"
#include "ui/sites/CDlgDeviceSettings.h"
#include "ui/sites/CDlgSiteSelector.h"
#include "ui/sites/CDlgSiteSettings.h"

namespace qrn::ui {

namespace {

sDeviceSettingsServices deviceServices(const sSiteServices& services, std::function<int()> level, QString userData)
{
    sDeviceSettingsServices d;
    d.site = services.site;
    // The device dialog calls this function whenever it needs the level, instead of being given a
    // number once.
    d.accessLevel = std::move(level);
    d.userDataFolder = std::move(userData);
    d.appDataFolder = services.appDataFolder;
    d.mayRemoveDevice = services.mayRemoveDevice;
    return d;
}

} // namespace

std::vector<qrn::sJbPw> ReadPasswordList(const qrn::CIni& store)
{
    // Each key of the section becomes a key/value pair, with an empty string as the default value,
    // and CPasswordList::FromSection turns the pairs into entries.
    qrn::CPasswordList::SectionEntries section;
    for (const std::string& key : store.ListKeys(qrn::kPasswordsSection))
        section.emplace_back(key, store.ReadString(qrn::kPasswordsSection, key, ""));
    return qrn::CPasswordList::FromSection(section);
}

std::string SavePasswordList(qrn::CIni& store, const std::vector<qrn::sJbPw>& entries)
{
    // The batch groups the clear and all the writes; Finish returns a message that is empty when
    // nothing went wrong, and the manage-passwords command shows any other message as a warning.
    qrn::CIni::Batch batch(store);
    // Clearing first drops the keys of entries deleted in the dialog, because only the remaining
    // entries are written back.
    store.ClearSection(qrn::kPasswordsSection);
    for (const auto& [key, value] : qrn::CPasswordList::ToSection(entries))
        store.WriteString(qrn::kPasswordsSection, key, value);
    return batch.Finish();
}

void registerSiteDialogs(CShellContext& shell, const sSiteServices& services)
{
    CCommandTable& commands = shell.commands();
    // The lambdas keep a pointer to the shell, not a copy, so the context must stay alive as long
    // as the commands do.
    CShellContext* context = &shell;

    commands.setCommand(cmd::kSiteSettings, [services, context](CMainFrame& frame) {
        sSiteSettingsServices s;
        s.site = services.site;
        s.appDataFolder = services.appDataFolder;
        s.settings = services.settings;
        s.siteRenamed = services.siteRenamed;
        // Re-applies the site under its current, possibly renamed, name and keeps the site mode
        // that is in force.
        s.siteSettingsChanged = [services, context] {
            context->setSite(QString::fromStdString(services.site->siteName), context->siteMode());
        };
        CDlgSiteSettings dialog(s, &frame);
        dialog.exec();
    });

    commands.setCommand(cmd::kDeviceSettings, [services, context](CMainFrame& frame) {
        // The level is read through the context each time the dialog asks, so a level change while
        // the dialog is open is seen.
        CDlgDeviceSettings dialog(deviceServices(services, [context] { return context->accessLevel(); },
                                                 context->folders().userData),
                                  nullptr, &frame);
        dialog.exec();
    });

    // The password command exists only when a settings store was provided; without one the command
    // is not set.
    if (services.settingsStore)
        commands.setCommand(
            cmd::kManagePasswords,
            [services](CMainFrame& frame) {
                qrn::CIni& store = *services.settingsStore;
                // The save callback captures the store and the frame by reference, which holds
                // because both outlive the modal exec below.
                CDlgManagePasswords dialog(ReadPasswordList(store), [&store, &frame](const std::vector<qrn::sJbPw>& entries) {
                    const std::string problem = SavePasswordList(store, entries);
                    if (!problem.empty())
                        CMessageBox::warning(&frame, QString::fromStdString(problem));
                }, &frame);
                dialog.exec();
            },
            3);

    // The login command is set only when access control was provided.
    if (services.access)
        commands.setCommand(cmd::kLogin, [services](CMainFrame& frame) { showLogin(&frame, *services.access); });
}

std::optional<QString> chooseSiteAtStart(QWidget* parent, const QString& appDataFolder, const QString& preselected)
{
    return CDlgSiteSelector::chooseSite(parent, appDataFolder, preselected);
}

bool completeDevicesAtStart(QWidget* parent, const sSiteServices& services, int accessLevel)
{
    // At start-up the level is fixed to the number given, and the user-data folder is left empty.
    return CDlgDeviceSettings::completeDevices(
        parent, deviceServices(services, [accessLevel] { return accessLevel; }, QString()));
}

void showLogin(QWidget* parent, qrn::CAccessControl& access)
{
    CDlgLogin dialog(access, parent);
    dialog.exec();
}

} // namespace qrn::ui
