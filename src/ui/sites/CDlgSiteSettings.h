#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qrn {
class CAppSettings;
class CSiteStore;
} // namespace qrn

namespace qrn::ui {

// What the site settings need from the program.
struct sSiteSettingsServices {
    qrn::CSiteStore* site = nullptr;
    QString appDataFolder;                  // "sites.xml" and the site files
    qrn::CAppSettings* settings = nullptr;  // "LastSelectedSite"
    // After a rename of the current site: the program takes the new name (its site name and
    // site file path, the crash-report description file).
    std::function<void(const QString& newName)> siteRenamed;
    // After OK: the site-settings-changed notification.
    std::function<void()> siteSettingsChanged;
};

// The shipped country names (each in its own language and script), in the shipped order.
QStringList CountryNames();

// The site settings dialog: name, location, client, country and the picture for reports of the
// current site. OK renames the site when the name changed and saves the site file.
class CDlgSiteSettings : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSiteSettings(sSiteSettingsServices services, QWidget* parent = nullptr);

    // Moves the current site file to the new name, follows it in "sites.xml" and in
    // "LastSelectedSite". Returns an empty text on success, else why nothing changed.
    static QString renameCurrentSite(const sSiteSettingsServices& services, const QString& newName);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* locationField() const { return m_location; }
    QLineEdit* clientField() const { return m_client; }
    QComboBox* countryField() const { return m_country; }
    QLineEdit* pictureField() const { return m_picture; }

    void accept() override;

private:
    void choosePicture();

    sSiteSettingsServices m_services;
    QLineEdit* m_name;
    QLineEdit* m_location;
    QLineEdit* m_client;
    QComboBox* m_country;
    QLineEdit* m_picture;
    QPushButton* m_browse;
};

} // namespace qrn::ui
