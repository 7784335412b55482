#include "ui/shell/CDlgUserSettings.h"

#include "core/app/Texts.h"
#include "ui/shell/CDlgUserSettingsCSV.h"
#include "ui/shell/CDlgUsrSettingsUser.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/UserDataFolderRule.h"

#include <QDialogButtonBox>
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

CDlgUserSettings::CDlgUserSettings(CShellContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_tabs(new QTabWidget(this))
    , m_user(new CDlgUsrSettingsUser(context.userSettings(), m_tabs))
    , m_csv(new CDlgUserSettingsCSV(context.userSettings(), m_tabs))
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
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    sUserSettings& s = m_context.userSettings();
    sUserSettingsHooks& hooks = m_context.userSettingsHooks();
    const std::string unit = hooks.newestUnitNumber ? hooks.newestUnitNumber() : std::string();
    const auto newFolder = applyUserDataFolder(s.userDataFolder, folder.toStdString(), unit);
    if (!newFolder)
        return false;
    s.userDataFolder = *newFolder;
    sFolders folders = m_context.folders();
    folders.userData = QString::fromStdString(s.userDataFolder);
    m_context.setFolders(folders);

    sUserSettings chosen = s;
    m_user->store(chosen);
    s.startScreen = chosen.startScreen;
    s.language = chosen.language;
    if (hooks.setLanguage)
        hooks.setLanguage(chosen.language);
    else
        m_context.setLanguage(chosen.language);
    s.tooltips = chosen.tooltips;
    s.modbusColumn = chosen.modbusColumn;
    s.advancedMode = chosen.advancedMode;
    s.useMacroForFiltering = chosen.useMacroForFiltering;
    s.rememberUdLast = chosen.rememberUdLast;
    m_csv->store(s);
    s.ddeServer = chosen.ddeServer;
    if (hooks.setDdeServer)
        hooks.setDdeServer(s.ddeServer);
    s.defaultSite = m_user->defaultSiteChecked() ? m_context.siteName().toStdString() : std::string();
    m_context.notifyUserSettingsChanged();
    accept();
    return true;
}

} // namespace qrn::ui
