/*
 * Site settings dialog that edits the name, location, client, country and report picture of the
 * current CSiteStore; the file also supplies the shipped country list. sSiteSettingsServices
 * provides the site, the app data folder, the app settings and two optional callbacks. Without a
 * site the fields stay empty and OK just closes. On OK, a changed name must pass the site name
 * rules and renameCurrentSite before the other fields are written into the store and the site file
 * is saved.
 */
#include "ui/sites/CDlgSiteSettings.h"

#include "core/app/CAppSettings.h"
#include "core/sites/CSiteStore.h"
#include "core/sites/CSiteTree.h"
#include "core/sites/SiteFile.h"
#include "ui/controls/CMessageBox.h"
#include "ui/controls/Theme.h"
#include "ui/sites/SiteTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace qrn::ui {

QStringList CountryNames()
{
    // The list is read from the Qt resource on the first call only. Each line is trimmed, and
    // blank lines and lines starting with '#' are skipped.
    static const QStringList names = [] {
        QStringList out;
        QFile file(QStringLiteral(":/sites/countries.txt"));
        // If the resource cannot be opened, the list stays empty for the whole run and the combo
        // box has no entries.
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                out << line;
        }
        return out;
    }();
    return names;
}

CDlgSiteSettings::CDlgSiteSettings(sSiteSettingsServices services, QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
    , m_name(new QLineEdit(this))
    , m_location(new QLineEdit(this))
    , m_client(new QLineEdit(this))
    , m_country(new QComboBox(this))
    , m_picture(new QLineEdit(this))
    , m_browse(new QPushButton(QStringLiteral("..."), this))
{
    setObjectName(QStringLiteral("CDlgSiteSettings"));
    setWindowTitle(text(836));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(text(836), this);
    title->setFont(theme::titleFont());
    layout->addWidget(title);

    auto* form = new QFormLayout;
    form->addRow(text(22), m_name);
    form->addRow(text(922), m_location);
    form->addRow(text(921), m_client);
    // The country row has no label; the placeholder set below names it.
    form->addRow(QString(), m_country);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_picture, 1);
    pictureRow->addWidget(m_browse);
    form->addRow(text(1190), pictureRow);
    layout->addLayout(form);

    m_location->setPlaceholderText(QStringLiteral("-- %1 --").arg(text(930)));
    m_country->setEditable(true);
    m_country->setMaxVisibleItems(10);
    // Typed text is never added as an item, so any country text can be entered while the list
    // stays as shipped.
    m_country->setInsertPolicy(QComboBox::NoInsert);
    m_country->addItems(CountryNames());
    m_country->lineEdit()->setPlaceholderText(QStringLiteral("-- %1 --").arg(text(931)));
    m_browse->setStyleSheet(QStringLiteral("QPushButton { min-width: 0px; padding: 4px 8px; }"));

    if (const qrn::CSiteStore* site = m_services.site) {
        m_name->setText(QString::fromStdString(site->siteName));
        m_location->setText(QString::fromStdString(site->location));
        m_client->setText(QString::fromStdString(site->client));
        // Index -1 comes first so the stored country shows as free text, even when it is empty or
        // not in the list, rather than as the first entry.
        m_country->setCurrentIndex(-1);
        m_country->setEditText(QString::fromStdString(site->country));
        m_picture->setText(QString::fromStdString(site->image_for_reports));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(815));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(954));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSiteSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSiteSettings::reject);
    connect(m_browse, &QPushButton::clicked, this, &CDlgSiteSettings::choosePicture);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

void CDlgSiteSettings::choosePicture()
{
    const QString start = m_picture->text();
    // Starts at the current picture path. Cancelling returns an empty string, which keeps the old
    // path.
    const QString chosen = QFileDialog::getOpenFileName(this, text(1190), start,
                                                        QStringLiteral("jpg-Files (*.jpg)"));
    if (!chosen.isEmpty())
        m_picture->setText(chosen);
}

QString CDlgSiteSettings::renameCurrentSite(const sSiteSettingsServices& services, const QString& newName)
{
    // Needs a non-null services.site; accept calls this only when a site exists.
    qrn::CSiteStore& site = *services.site;
    const std::string oldName = site.siteName;
    const std::string name = newName.toStdString();
    const std::string from = site.GetSiteFilePath(oldName);
    const std::string to = site.GetSiteFilePath(name);
    std::error_code ec;
    // A missing site file is no error: the rename then changes only the tree, the settings and the
    // store. An error from exists also counts as missing.
    if (std::filesystem::exists(from, ec)) {
        std::filesystem::rename(from, to, ec);
        // Only a failed file move stops the rename, and at that point nothing else has changed.
        if (ec)
            return QString::fromStdString(ec.message());
    }
    const std::string treeFile = (services.appDataFolder + QStringLiteral("/sites.xml")).toStdString();
    // sites.xml is loaded afresh here, on its own.
    qrn::CSiteTree tree = qrn::CSiteTree::Load(treeFile);
    // The tree entry is renamed only when the old name is found and the new name is not already in
    // the tree; otherwise sites.xml is left untouched.
    if (qrn::sSiteTreeItem* item = tree.Find(oldName); item && !tree.Find(name)) {
        tree.Rename(item, name);
        tree.Save(treeFile);
    }
    // The store takes the new name only after the file has moved.
    site.siteName = name;
    if (services.settings)
        services.settings->SetLastSelectedSite(name);
    // Both callbacks are optional; an empty std::function is skipped.
    if (services.siteRenamed)
        services.siteRenamed(newName);
    return {};
}

void CDlgSiteSettings::accept()
{
    qrn::CSiteStore* site = m_services.site;
    // Without a site there is nothing to write.
    if (!site) {
        QDialog::accept();
        return;
    }
    const QString typed = m_name->text();
    // The raw field text is compared, so any difference, even added blanks, goes through the name
    // rules and the rename.
    if (typed.toStdString() != site->siteName) {
        // The callback tells the rules whether a site file for a candidate name already exists.
        const std::string problem = qrn::CheckSiteName(typed.toStdString(), [site](const std::string& n) {
            std::error_code ec;
            return std::filesystem::exists(site->GetSiteFilePath(n), ec);
        });
        if (!problem.empty()) {
            CMessageBox::warning(this, QString::fromStdString(problem));
            m_name->setFocus();
            return;
        }
        // On a failed rename the dialog stays open and the other fields are not written yet.
        const QString failure = renameCurrentSite(m_services, typed);
        if (!failure.isEmpty()) {
            CMessageBox::warning(this, failure);
            m_name->setFocus();
            return;
        }
    }
    // The other fields are written only after the name part has passed. The country is the combo's
    // current text, which may be any typed text.
    site->location = m_location->text().toStdString();
    site->client = m_client->text().toStdString();
    site->country = m_country->currentText().toStdString();
    site->image_for_reports = m_picture->text().toStdString();
    // A save failure is warned about, but the notification still fires and the dialog still
    // closes.
    const std::string saved = site->SaveSite();
    if (!saved.empty())
        CMessageBox::warning(this, QString::fromStdString(saved));
    if (m_services.siteSettingsChanged)
        m_services.siteSettingsChanged();
    QDialog::accept();
}

} // namespace qrn::ui
