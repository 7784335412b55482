#pragma once

#include <QDialog>

class QTabWidget;

namespace qrn {
class CAppSettings;
}

namespace qrn::ui {

class CDlgUserSettingsCSV;
class CDlgUsrSettingsUser;
class CShellContext;

// The user settings dialog: the user interface page and the CSV page. OK is refused (the dialog
// stays open, no message) while the folder field is empty or names no existing folder; otherwise
// the settings are taken in order, the language switched, the DDE service started or stopped,
// and the user-settings-changed notification sent.
class CDlgUserSettings : public QDialog {
    Q_OBJECT
public:
    CDlgUserSettings(CShellContext& context, qrn::CAppSettings& settings, QWidget* parent = nullptr);

    // The OK button: false when the dialog stays open.
    bool tryAccept();

    QTabWidget* tabs() const { return m_tabs; }
    CDlgUsrSettingsUser* userPage() const { return m_user; }
    CDlgUserSettingsCSV* csvPage() const { return m_csv; }

private:
    void renewCaption();

    CShellContext& m_context;
    qrn::CAppSettings& m_settings;
    QTabWidget* m_tabs;
    CDlgUsrSettingsUser* m_user;
    CDlgUserSettingsCSV* m_csv;
};

} // namespace qrn::ui
