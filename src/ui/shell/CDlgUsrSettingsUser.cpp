/*
 * Builds the first user settings page on a three-column grid and fills it from the settings. A
 * folder can be picked through a directory dialog. The owning dialog reads the page back through
 * store, folderText and defaultSiteChecked. store writes neither the folder nor the default site;
 * the dialog applies both itself.
 */
#include "ui/shell/CDlgUsrSettingsUser.h"

#include "core/base/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrn::ui {

namespace {
QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}
} // namespace

// Start screen entries: site overview, dashboard, values, lists, plots, raw data, logs, errors,
// remote control (their tab texts).
const int CDlgUsrSettingsUser::kStartScreens[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

CDlgUsrSettingsUser::CDlgUsrSettingsUser(const qrn::sSettings& s, QWidget* parent)
    : QWidget(parent)
    , m_folder(new QLineEdit(QString::fromStdString(s.UserDataDir), this))
    , m_folderButton(new QPushButton(QStringLiteral("…"), this))
    , m_rememberLast(new QCheckBox(this))
    , m_startScreen(new QComboBox(this))
    , m_language(new QComboBox(this))
    , m_tooltips(new QCheckBox(this))
    , m_modbusColumn(new QCheckBox(this))
    , m_advancedMode(new QCheckBox(this))
    , m_macroFilter(new QCheckBox(this))
    , m_ddeServer(new QCheckBox(this))
    , m_defaultSite(new QCheckBox(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    // label does not advance the row, so the caller can put the folder button in column 2 of the
    // same row before incrementing.
    auto label = [&](int id, QWidget* field, int span = 1) {
        auto* l = new QLabel(text(id), this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1, 1, span);
    };
    // box advances the row itself. The check sits right-aligned in column 0, and its text spans
    // columns 1 and 2.
    auto box = [&](int id, QCheckBox* check, bool value) {
        // The label stands apart from its box, as in the other dialogs of the program.
        check->setChecked(value);
        auto* l = new QLabel(text(id), this);
        l->setBuddy(check);
        grid->addWidget(check, row, 0, Qt::AlignRight);
        grid->addWidget(l, row, 1, 1, 2);
        ++row;
    };
    m_folderButton->setFixedWidth(36);
    m_folderButton->setStyleSheet(QStringLiteral("min-width: 20px; padding: 4px;"));
    label(54, m_folder);
    grid->addWidget(m_folderButton, row, 2);
    ++row;
    box(738, m_rememberLast, s.RememberUdLast);
    // An empty row at least 8 pixels high separates the groups.
    grid->setRowMinimumHeight(row++, 8);

    // Text ids of the start-screen entries, in the same order as kStartScreens.
    static constexpr int kStartTexts[9] = {851, 846, 822, 847, 850, 7, 848, 95, 1735};
    for (int i = 0; i < 9; ++i)
        m_startScreen->addItem(text(kStartTexts[i]), kStartScreens[i]);
    const int start = m_startScreen->findData(s.Startmaske);
    // A stored start screen that is not in the table selects the second entry, index 1.
    m_startScreen->setCurrentIndex(start >= 0 ? start : 1);
    label(58, m_startScreen, 2);
    ++row;
    m_language->addItems({QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("русский")});
    // Only 0 and 2 are shown as stored; any other value, e.g. 5, selects index 1. store writes the
    // index back, so Sprache ends up 0..2.
    m_language->setCurrentIndex(s.Sprache == 0 || s.Sprache == 2 ? s.Sprache : 1);
    label(56, m_language, 2);
    ++row;
    grid->setRowMinimumHeight(row++, 8);
    box(57, m_tooltips, s.Tooltips);
    box(1093, m_modbusColumn, s.ModbusColumn);
    box(1022, m_advancedMode, s.AdvancedMode);
    box(933, m_macroFilter, s.UseMacroForFiltering);
    box(1131, m_ddeServer, s.enable_ddeserver);
    // Checked whenever a default site name is stored; the name itself is not shown.
    box(944, m_defaultSite, !s.DefaultSite.empty());
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(m_folderButton, &QPushButton::clicked, this, &CDlgUsrSettingsUser::chooseFolder);
}

void CDlgUsrSettingsUser::chooseFolder()
{
    QString start = m_folder->text();
    // An empty field starts the directory dialog at the file system root.
    if (start.isEmpty())
        start = QDir::rootPath();
    const QString chosen = QFileDialog::getExistingDirectory(this, text(52), start);
    // A cancelled dialog returns an empty string and leaves the field unchanged. A chosen path is
    // shown with native separators.
    if (!chosen.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(chosen));
}

void CDlgUsrSettingsUser::store(qrn::sSettings& s) const
{
    s.Startmaske = m_startScreen->currentData().toInt();
    s.Sprache = m_language->currentIndex();
    s.Tooltips = m_tooltips->isChecked();
    s.ModbusColumn = m_modbusColumn->isChecked();
    s.AdvancedMode = m_advancedMode->isChecked();
    s.UseMacroForFiltering = m_macroFilter->isChecked();
    s.RememberUdLast = m_rememberLast->isChecked();
    s.enable_ddeserver = m_ddeServer->isChecked();
}

QString CDlgUsrSettingsUser::folderText() const
{
    return m_folder->text();
}

bool CDlgUsrSettingsUser::defaultSiteChecked() const
{
    return m_defaultSite->isChecked();
}

} // namespace qrn::ui
