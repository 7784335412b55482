/*
 * Builds the user settings dialog from two pages that both read the same live settings values. On
 * OK it validates the folder and applies it through the settings object. It then copies the page
 * choices back in a fixed order, calling shell-context hooks where they are set. Last, it notifies
 * listeners and closes.
 */
#include "ui/shell/CDlgUserSettings.h"

#include "core/base/Texts.h"
#include "ui/shell/CDlgUserSettingsCSV.h"
#include "ui/shell/CDlgUsrSettingsUser.h"
#include "ui/shell/CShellContext.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {
QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}
} // namespace

CDlgUserSettings::CDlgUserSettings(CShellContext& context, qrn::CAppSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_settings(settings)
    , m_tabs(new QTabWidget(this))
    , m_user(new CDlgUsrSettingsUser(settings.Values(), m_tabs))
    , m_csv(new CDlgUserSettingsCSV(settings.Values(), m_tabs))
{
    m_tabs->addTab(m_user, text(51));
    m_tabs->addTab(m_csv, text(1741));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text(1), QDialogButtonBox::AcceptRole);
    buttons->addButton(text(2), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgUserSettings::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each tab change rewrites the caption; the direct call below sets it for the first tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CDlgUserSettings::renewCaption);
    renewCaption();
    resize(560, 480);
}

void CDlgUserSettings::renewCaption()
{
    setWindowTitle(text(803) + QStringLiteral(" : ") + m_tabs->tabText(m_tabs->currentIndex()));
}

bool CDlgUserSettings::tryAccept()
{
    const QString folder = m_user->folderText();
    // An empty or non-directory path returns false with no message, so the dialog stays open and
    // nothing has been changed yet.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    sUserSettingsHooks& hooks = m_context.userSettingsHooks();
    // Without a deviceUnits hook, an empty unit list is passed.
    const std::vector<qrn::sDeviceUnitInfo> units = hooks.deviceUnits ? hooks.deviceUnits()
                                                                       : std::vector<qrn::sDeviceUnitInfo>{};
    // If the settings object refuses the folder, no other value is touched and the dialog stays
    // open.
    if (!m_settings.SetUserDataFolder(folder.toStdString(), units))
        return false;
    qrn::sSettings& s = m_settings.Values();
    // The unit number's subfolder is where output goes from now on: made at once so that the
    // first recording or report does not fail on a missing folder.
    QDir().mkdir(QString::fromStdString(s.UserDataDir));
    sFolders folders = m_context.folders();
    folders.userData = QString::fromStdString(s.UserDataDir);
    m_context.setFolders(folders);

    // The user page writes into a scratch copy. Only the fields listed below are taken back, each
    // at its place in this order. For example, the language is switched before the CSV page stores
    // and before listeners are notified.
    qrn::sSettings chosen = s;
    m_user->store(chosen);
    s.Startmaske = chosen.Startmaske;
    s.Sprache = chosen.Sprache;
    // The hook takes precedence; the context's own setLanguage is used only when no hook is set.
    if (hooks.setLanguage)
        hooks.setLanguage(chosen.Sprache);
    else
        m_context.setLanguage(chosen.Sprache);
    s.Tooltips = chosen.Tooltips;
    s.ModbusColumn = chosen.ModbusColumn;
    s.AdvancedMode = chosen.AdvancedMode;
    s.UseMacroForFiltering = chosen.UseMacroForFiltering;
    s.RememberUdLast = chosen.RememberUdLast;
    m_csv->store(s);
    s.enable_ddeserver = chosen.enable_ddeserver;
    if (hooks.setDdeServer)
        hooks.setDdeServer(s.enable_ddeserver);
    // When checked, the current site name is stored; otherwise the default site is cleared to an
    // empty string.
    s.DefaultSite = m_user->defaultSiteChecked() ? m_context.siteName().toStdString() : std::string();
    // Sent only after every value above is written, so listeners see the complete new set.
    m_context.notifyUserSettingsChanged();
    accept();
    return true;
}

} // namespace qrn::ui
