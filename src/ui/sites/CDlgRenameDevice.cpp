/*
 * Dialog that asks for a new device name. The line edit starts with the current name. OK hands the
 * current name, the typed name and the other names to CheckDeviceRename, and its outcome decides
 * whether the dialog rejects, warns and stays open, or accepts. Only the accepted name is kept for
 * newName(); the dialog renames nothing itself.
 */
#include "ui/sites/CDlgRenameDevice.h"

#include "core/sites/CSiteStore.h"
#include "ui/controls/CMessageBox.h"
#include "ui/sites/SiteTexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrn::ui {

CDlgRenameDevice::CDlgRenameDevice(const QString& currentName, const QStringList& otherNames, QWidget* parent)
    : QDialog(parent)
    , m_current(currentName)
    , m_others(otherNames)
    , m_edit(new QLineEdit(currentName, this))
{
    setObjectName(QStringLiteral("CDlgRenameDevice"));
    setWindowTitle(text(804) + QLatin1Char(' ') + currentName);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text(1182), this);
    label->setBuddy(m_edit);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(1));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRenameDevice::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgRenameDevice::reject);
    layout->addWidget(buttons);
    // Preselects the prefilled name so that typing replaces it at once.
    m_edit->selectAll();
    setMinimumWidth(320);
}

void CDlgRenameDevice::accept()
{
    // The check works on std::string names, so the other names are converted again on every OK
    // press.
    std::vector<std::string> others;
    for (const QString& n : m_others)
        others.push_back(n.toStdString());
    const sRenameCheck check = CheckDeviceRename(m_current.toStdString(), m_edit->text().toStdString(), others);
    switch (check.outcome) {
    case sRenameCheck::Cancel:
        reject();
        return;
    case sRenameCheck::Refused:
        // The check supplies the text number of its warning, and focus returns to the field for
        // another try.
        CMessageBox::warning(this, text(check.textNumber));
        m_edit->setFocus();
        return;
    case sRenameCheck::Accepted:
        // The name stored is the one the check returned, not the raw field text.
        m_newName = QString::fromStdString(check.name);
        QDialog::accept();
        return;
    }
}

} // namespace qrn::ui
