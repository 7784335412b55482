/*
 * A modal dialog with one masked line edit and localized OK and Cancel buttons. Its ask method
 * runs it and returns the typed text as UTF-8, or nullopt when the dialog is not accepted.
 */
#include "ui/logs/CDlgHttpPassword.h"

#include "core/base/Texts.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrn::ui {

CDlgHttpPassword::CDlgHttpPassword(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(QString::fromStdString(LoadText(1671)));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMinimumWidth(240);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(LoadText(1)));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(LoadText(2)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

QString CDlgHttpPassword::password() const
{
    return m_edit->text();
}

std::optional<std::string> CDlgHttpPassword::ask(QWidget* parent)
{
    CDlgHttpPassword dialog(parent);
    // Any result other than Accepted, including closing the window, counts as cancel. An accepted
    // empty field gives an empty string, not nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Devices compare the password as 8-bit text; UTF-8 is what they get.
    return dialog.password().toStdString();
}

} // namespace qrn::ui
