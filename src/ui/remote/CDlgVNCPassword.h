#pragma once

#include <QDialog>

class QLineEdit;

namespace qrn::ui {

// Asks for the front panel's password: one password field, focused at start; OK takes its text.
class CDlgVNCPassword : public QDialog {
    Q_OBJECT
public:
    explicit CDlgVNCPassword(QWidget* parent = nullptr);
    ~CDlgVNCPassword() override;

    QString password() const;
    QLineEdit* passwordField() const { return m_password; }

private:
    QLineEdit* m_password;
};

} // namespace qrn::ui
