#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace qrn::ui {

// "Passwort für Archive": asks for the password of a device's archives after the device refused
// the stored one.
class CDlgHttpPassword : public QDialog {
    Q_OBJECT
public:
    explicit CDlgHttpPassword(QWidget* parent = nullptr);
    QString password() const;

    // The entered password; nullopt when the user cancels.
    static std::optional<std::string> ask(QWidget* parent);

private:
    QLineEdit* m_edit;
};

} // namespace qrn::ui
