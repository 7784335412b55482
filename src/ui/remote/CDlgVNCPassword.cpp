/*
 * Shows a modal password prompt: a masked line edit with OK and Cancel wired to accept and reject.
 * password() reads the field's text, and the destructor empties the field.
 */
#include "ui/remote/CDlgVNCPassword.h"

#include "core/base/Texts.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qrn::ui {

CDlgVNCPassword::CDlgVNCPassword(QWidget* parent)
    : QDialog(parent)
    , m_password(new QLineEdit(this))
{
    setWindowTitle(QString::fromStdString(qrn::LoadText(1719)));
    m_password->setObjectName(QStringLiteral("1602"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(260);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    // Focus goes to the field so typing can start at once.
    m_password->setFocus();
}

CDlgVNCPassword::~CDlgVNCPassword()
{
    // The field's text is a password: leave nothing of it behind.
    QString text = m_password->text();
    // The copy is overwritten with zero characters before the field is cleared.
    text.fill(QChar(u'\0'));
    m_password->clear();
}

QString CDlgVNCPassword::password() const
{
    return m_password->text();
}

} // namespace qrn::ui
