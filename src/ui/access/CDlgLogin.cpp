/*
 * Implements the login dialog. The constructor builds one radio option per level 0 to 3,
 * preselects the level CAccessControl reports, and enables the password box only above level 0.
 * m_changed records whether the user has clicked an option or edited the password, and accept uses
 * it: with nothing changed it only closes; level 0 is set with no password and no user; any other
 * level is set only after CheckPassword confirms the password.
 */
#include "ui/access/CDlgLogin.h"

#include "core/access/CAccessControl.h"
#include "core/base/Texts.h"
#include "ui/access/AccessTexts.h"
#include "ui/controls/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qrn::ui {

CDlgLogin::CDlgLogin(qrn::CAccessControl& access, QWidget* parent)
    : QDialog(parent)
    , m_access(access)
    , m_password(new QLineEdit(this))
    , m_label(new QLabel(accessText(kTextPassword), this))
{
    setObjectName(QStringLiteral("CDlgLogin"));
    setWindowTitle(accessText(kTextPasswordEntry));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    // Each button id equals its level, and m_options is indexed the same way.
    for (int level = 0; level < 4; ++level) {
        m_options[level] = new QRadioButton(accessLevelLabel(level), this);
        group->addButton(m_options[level], level);
        options->addWidget(m_options[level]);
    }
    layout->addLayout(options);
    auto* row = new QHBoxLayout;
    m_password->setEchoMode(QLineEdit::Password);
    m_label->setMinimumWidth(120);
    row->addWidget(m_password, 1);
    row->addWidget(m_label);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(LoadText(1)));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(LoadText(2)));
    layout->addWidget(buttons);

    // The clamp keeps the index inside m_options: a reported level of 5 preselects 3, and -1
    // preselects 0.
    const int current = std::clamp(m_access.Level(), 0, 3);
    m_options[current]->setChecked(true);
    m_password->setEnabled(current != 0);
    // The clicked id is ignored; optionChosen reads the checked option again through
    // selectedLevel.
    connect(group, &QButtonGroup::idClicked, this, [this] { optionChosen(); });
    // textEdited fires only on user edits, not on clear() or setText().
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLogin::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgLogin::reject);
    // 262 x 114 dialog units.
    resize(400, 190);
    m_password->setFocus();
}

int CDlgLogin::selectedLevel() const
{
    for (int level = 0; level < 4; ++level)
        if (m_options[level]->isChecked())
            return level;
    // Gives 0 when no option is checked.
    return 0;
}

void CDlgLogin::optionChosen()
{
    m_changed = true;
    m_password->setEnabled(selectedLevel() != 0);
    if (m_password->isEnabled())
        m_password->setFocus();
}

void CDlgLogin::accept()
{
    // With nothing changed, OK closes without checking any password and leaves the access level as
    // it was.
    if (!m_changed) {
        QDialog::accept();
        return;
    }
    const int level = selectedLevel();
    if (level == 0) {
        m_access.SetAccessLevel(0, {});
        QDialog::accept();
        return;
    }
    const qrn::sPasswordCheck check = m_access.CheckPassword(m_password->text().toStdString(), level);
    if (check.ok) {
        m_access.SetAccessLevel(level, check.user);
        QDialog::accept();
        return;
    }
    // The dialog stays open, and m_changed stays true, so the next OK checks the password again.
    m_password->clear();
    m_label->setText(accessText(kTextWrongPassword));
    m_label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(theme::cssColor(theme::stateFault())));
    m_password->setFocus();
}

} // namespace qrn::ui
