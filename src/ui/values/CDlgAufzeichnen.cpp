/*
 * Builds the recording dialog: a path field with a browse button, an interval field and OK/Cancel
 * buttons. Browse fills the path field from a save dialog. Accept checks the path first, then the
 * interval, through the core recording checks, and stores both and closes only when both pass.
 */
#include "ui/values/CDlgAufzeichnen.h"

#include "core/base/Texts.h"
#include "core/plots/CCsvRecorder.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrn::ui {

namespace {

// Turns a numbered entry of the program's text table into a QString.
QString text(int number)
{
    return QString::fromStdString(LoadText(number));
}

} // namespace

// The fields start with the given path and interval, and userDataFolder is only passed to the path
// check on OK.
CDlgAufzeichnen::CDlgAufzeichnen(const QString& path, int interval, const QString& userDataFolder, QWidget* parent)
    : QDialog(parent)
    , m_pathEdit(new QLineEdit(path, this))
    , m_intervalEdit(new QLineEdit(QString::number(interval), this))
    , m_userDataFolder(userDataFolder)
{
    setWindowTitle(text(2310));
    auto* layout = new QGridLayout(this);
    auto* browseButton = new QPushButton(QStringLiteral("..."), this);
    browseButton->setFixedWidth(32);
    layout->addWidget(new QLabel(text(133), this), 0, 0);
    layout->addWidget(m_pathEdit, 0, 1, 1, 2);
    layout->addWidget(browseButton, 0, 3);
    layout->addWidget(new QLabel(text(238), this), 1, 0);
    m_intervalEdit->setMaximumWidth(80);
    layout->addWidget(m_intervalEdit, 1, 1);
    layout->addWidget(new QLabel(text(1104), this), 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(text(1), QDialogButtonBox::AcceptRole);
    buttons->addButton(text(2), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons, 2, 0, 1, 4);
    // Only column 1 stretches, so a wider dialog widens the path field, which spans columns 1 and
    // 2, rather than the labels or the button.
    layout->setColumnStretch(1, 1);
    m_pathEdit->setMinimumWidth(420);
    connect(browseButton, &QPushButton::clicked, this, &CDlgAufzeichnen::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAufzeichnen::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAufzeichnen::reject);
}

void CDlgAufzeichnen::browse()
{
    QFileDialog dialog(this, text(2310), m_pathEdit->text(),
                       QStringLiteral("csv-%1 (*.csv)").arg(text(12)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Preselects the current path so the dialog opens on it; a cancelled dialog leaves the field
    // as it was.
    dialog.selectFile(m_pathEdit->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_pathEdit->setText(dialog.selectedFiles().first());
}

void CDlgAufzeichnen::accept()
{
    // The trimmed text is checked, and path() later returns check.path, not the typed text.
    const qrn::sRecordingPathCheck check =
        qrn::CheckRecordingPath(m_pathEdit->text().trimmed().toStdString(), m_userDataFolder.toStdString());
    if (!check.ok) {
        m_pathEdit->setFocus();
        return;
    }
    // The interval is parsed only after the path has passed, so focus lands on the first wrong
    // field.
    const std::optional<int> interval = qrn::ParseRecordingInterval(m_intervalEdit->text().trimmed().toStdString());
    if (!interval) {
        m_intervalEdit->setFocus();
        return;
    }
    // m_path and m_interval are set only here, so until an accepted OK path() is empty and
    // interval() is 1, whatever the constructor was given.
    m_path = QString::fromStdString(check.path);
    m_interval = *interval;
    QDialog::accept();
}

} // namespace qrn::ui
