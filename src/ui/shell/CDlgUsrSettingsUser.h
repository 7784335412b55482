#pragma once

#include "core/app/CAppSettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qrn::ui {

// First page of the user settings: user data folder, start screen, language and the switches of
// the value list, the DDE service and the default site.
class CDlgUsrSettingsUser : public QWidget {
    Q_OBJECT
public:
    explicit CDlgUsrSettingsUser(const qrn::sSettings& settings, QWidget* parent = nullptr);

    // Copies the page's choices (all but the folder, which the dialog applies by its own rule).
    void store(qrn::sSettings& settings) const;
    QString folderText() const;
    bool defaultSiteChecked() const;

    QLineEdit* folderEdit() const { return m_folder; }
    QComboBox* startScreenCombo() const { return m_startScreen; }
    QComboBox* languageCombo() const { return m_language; }
    QCheckBox* rememberLastBox() const { return m_rememberLast; }
    QCheckBox* tooltipsBox() const { return m_tooltips; }
    QCheckBox* modbusColumnBox() const { return m_modbusColumn; }
    QCheckBox* advancedModeBox() const { return m_advancedMode; }
    QCheckBox* macroFilterBox() const { return m_macroFilter; }
    QCheckBox* ddeServerBox() const { return m_ddeServer; }
    QCheckBox* defaultSiteBox() const { return m_defaultSite; }

    // Screen indexes of the start-screen entries, in list order.
    static const int kStartScreens[9];

private:
    void chooseFolder();

    QLineEdit* m_folder;
    QPushButton* m_folderButton;
    QCheckBox* m_rememberLast;
    QComboBox* m_startScreen;
    QComboBox* m_language;
    QCheckBox* m_tooltips;
    QCheckBox* m_modbusColumn;
    QCheckBox* m_advancedMode;
    QCheckBox* m_macroFilter;
    QCheckBox* m_ddeServer;
    QCheckBox* m_defaultSite;
};

} // namespace qrn::ui
