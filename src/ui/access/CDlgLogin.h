#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace qrn {
class CAccessControl;
}

namespace qrn::ui {

// The login dialog: one option per access level and the password. A wrong password clears the
// box, shows "Falsches Passwort" in red and keeps the dialog open.
class CDlgLogin : public QDialog {
    Q_OBJECT
public:
    explicit CDlgLogin(qrn::CAccessControl& access, QWidget* parent = nullptr);

    QRadioButton* levelOption(int level) const { return m_options.at(level); }
    QLineEdit* passwordField() const { return m_password; }
    QLabel* passwordLabel() const { return m_label; }

    void accept() override;

private:
    int selectedLevel() const;
    void optionChosen();

    qrn::CAccessControl& m_access;
    std::array<QRadioButton*, 4> m_options{};
    QLineEdit* m_password;
    QLabel* m_label;
    bool m_changed = false;
};

} // namespace qrn::ui
