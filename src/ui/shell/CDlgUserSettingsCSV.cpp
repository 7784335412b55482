/*
 * Provides the CSV page of the user settings. The constructor fills the combos and checks from the
 * settings and lists the desktop programs found by csvApplications. store writes the widgets back.
 * Separator, decimal point and code page are stored as combo indexes, so the item order is the
 * stored encoding.
 */
#include "ui/shell/CDlgUserSettingsCSV.h"

#include "core/base/Texts.h"
#include "ui/shell/DesktopEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <langinfo.h>

namespace qrn::ui {

namespace {

QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}

} // namespace

// Scans every *.desktop file in the standard application folders, parsing at most 256 KiB of each.
// It keeps entries that are not hidden, have a command, and open text/csv or text/plain. The
// result is deduplicated by command and sorted by name with a locale-aware comparison.
QList<QPair<QString, QString>> CDlgUserSettingsCSV::csvApplications()
{
    QList<QPair<QString, QString>> apps;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files)) {
            QFile file(info.filePath());
            // Files that cannot be opened are skipped without notice.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.read(256 * 1024);
            const sDesktopEntry entry = parseDesktopEntry(std::string_view(bytes.constData(), bytes.size()));
            if (entry.hidden || entry.command.empty() || !(entry.opens("text/csv") || entry.opens("text/plain")))
                continue;
            const QString command = QString::fromStdString(entry.command);
            // Two entries with the same command keep only the first found, in the order of the
            // folders and their listings.
            if (std::none_of(apps.begin(), apps.end(), [&](const auto& a) { return a.second == command; }))
                apps.append({entry.name.empty() ? command : QString::fromStdString(entry.name), command});
        }
    }
    std::sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) {
        return a.first.localeAwareCompare(b.first) < 0;
    });
    return apps;
}

CDlgUserSettingsCSV::CDlgUserSettingsCSV(const qrn::sSettings& s, QWidget* parent)
    : QWidget(parent)
    , m_separator(new QComboBox(this))
    , m_decimal(new QComboBox(this))
    , m_app(new QComboBox(this))
    , m_quote(new QCheckBox(this))
    , m_codePage(new QComboBox(this))
    , m_number(new QCheckBox(this))
    , m_header(new QLineEdit(QString::fromStdString(s.AufzHeader), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* group = new QGroupBox(text(1749), this);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    auto add = [&](int id, QWidget* field) {
        auto* l = new QLabel(text(id), group);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    m_separator->addItems({QStringLiteral(";"), QStringLiteral("TAB")});
    // Only the value 1 selects TAB; any other stored value shows ";". store writes the index back,
    // so the result is 0 or 1.
    m_separator->setCurrentIndex(s.csvTrennzeichen == 1 ? 1 : 0);
    add(135, m_separator);
    m_decimal->addItems({QStringLiteral("."), QStringLiteral(",")});
    m_decimal->setCurrentIndex(s.csvDezimalpunkt == 1 ? 1 : 0);
    add(136, m_decimal);

    m_app->setEditable(true);
    // The first item has empty text and empty data and stands for no program chosen.
    m_app->addItem(QString(), QString());
    for (const auto& [name, command] : csvApplications())
        m_app->addItem(name, command);
    const QString current = QString::fromStdString(s.csvApp);
    // Items are matched by their command data. A stored command that is not listed, e.g. one typed
    // earlier, is appended as its own item so it is shown and kept.
    int appIndex = m_app->findData(current);
    if (appIndex < 0 && !current.isEmpty()) {
        m_app->addItem(current, current);
        appIndex = m_app->count() - 1;
    }
    // When nothing matches, the index -1 becomes 0, the blank item.
    m_app->setCurrentIndex(std::max(0, appIndex));
    add(1743, m_app);
    m_quote->setChecked(s.AufzAsMinitab);
    add(1742, m_quote);

    // nl_langinfo(CODESET) gives the character set name of the current locale. It appears only in
    // the text of the third code page item.
    const QString codeset = QString::fromLatin1(nl_langinfo(CODESET));
    m_codePage->addItems({QStringLiteral("UTF8"), QStringLiteral("ASCII"),
                          QStringLiteral("%1 (%2)").arg(text(1025), codeset)});
    // Values outside 0..2 fall back to index 0, UTF8.
    m_codePage->setCurrentIndex(s.AufzCp >= 0 && s.AufzCp <= 2 ? s.AufzCp : 0);
    add(1745, m_codePage);
    m_number->setChecked(s.AufzMitNr);
    add(1747, m_number);
    add(1746, m_header);
    auto* help = new QLabel(text(1748), group);
    help->setStyleSheet(QStringLiteral("color: #5a6770;"));
    grid->addWidget(help, row, 1);
    grid->setColumnStretch(1, 1);
    outer->addStretch(1);
}

void CDlgUserSettingsCSV::store(qrn::sSettings& s) const
{
    s.csvTrennzeichen = m_separator->currentIndex();
    s.csvDezimalpunkt = m_decimal->currentIndex();
    // A typed program counts as chosen; a listed one stores its command.
    const int index = m_app->currentIndex();
    // In the editable combo, typed text differs from the text of the current item. For example,
    // choosing an item named Editor with the command "editor %F" stores "editor %F". Typing
    // "myprog" stores "myprog".
    const bool listed = index >= 0 && m_app->itemText(index) == m_app->currentText();
    // Trimmed, so spaces around a typed program name are not stored.
    s.csvApp = (listed ? m_app->itemData(index).toString() : m_app->currentText()).trimmed().toStdString();
    s.AufzAsMinitab = m_quote->isChecked();
    s.AufzCp = m_codePage->currentIndex();
    s.AufzMitNr = m_number->isChecked();
    s.AufzHeader = m_header->text().toStdString();
}

} // namespace qrn::ui
