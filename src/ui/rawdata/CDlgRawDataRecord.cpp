/*
 * Edits the raw-data autosave settings: a folder, typed or picked in a folder browser, a file name
 * pattern and an overwrite flag. accept keeps the dialog open until the folder exists and the
 * pattern passes CheckRawDataPattern for the device name. It offers to create a missing folder
 * first. settings() returns the trimmed folder, the pattern and the flag, and ask copies them out
 * only on OK.
 */
#include "ui/rawdata/CDlgRawDataRecord.h"

#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrn::ui {

namespace {
QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}
// Loads a text and fills its placeholder with arg.
QString filled(int id, const QString& arg)
{
    return QString::fromStdString(FillText(LoadText(id), {arg.toStdString()}));
}
} // namespace

CDlgRawDataRecord::CDlgRawDataRecord(const qrn::sRawAutosaveSettings& settings, QString deviceName, QWidget* parent)
    : QDialog(parent)
    , m_deviceName(std::move(deviceName))
    , m_folder(new QLineEdit(QString::fromStdString(settings.folder), this))
    , m_pattern(new QLineEdit(QString::fromStdString(settings.pattern), this))
    , m_overwrite(new QCheckBox(text(3207), this))
{
    setWindowTitle(text(1079));
    m_overwrite->setChecked(settings.overwrite);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    // A cancelled folder browser returns an empty string, which leaves the edit unchanged.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, text(3206), m_folder->text());
        if (!folder.isEmpty())
            m_folder->setText(folder);
    });
    QStringList help;
    // Five consecutive help texts are shown below the pattern, one per line.
    for (int id = 3208; id <= 3212; ++id)
        help << text(id);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(815));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(954));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRawDataRecord::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgRawDataRecord::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(text(3206), this), 0, 0);
    grid->addWidget(m_folder, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(text(3205), this), 1, 0);
    grid->addWidget(m_pattern, 1, 1, 1, 2);
    grid->addWidget(m_overwrite, 2, 1, 1, 2);
    grid->addWidget(new QLabel(help.join(QLatin1Char('\n')), this), 3, 1, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);
    resize(480, sizeHint().height());
}

qrn::sRawAutosaveSettings CDlgRawDataRecord::settings() const
{
    // Only the folder is trimmed; the pattern is kept exactly as typed.
    return {m_folder->text().trimmed().toStdString(), m_pattern->text().toStdString(), m_overwrite->isChecked()};
}

// An empty or missing folder is created only after the user agrees; an empty name cannot be
// created and gives a warning instead. A failed pattern check shows the pattern label and a reason
// that tells a bad placeholder apart from other failures. Focus then moves to the pattern, and the
// dialog stays open.
void CDlgRawDataRecord::accept()
{
    const QString folder = m_folder->text().trimmed();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        if (!CMessageBox::question(this, filled(3201, folder)))
            return;
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            CMessageBox::warning(this, filled(3202, folder));
            return;
        }
    }
    const qrn::ERawPatternCheck check = qrn::CheckRawDataPattern(m_pattern->text().toStdString(), m_deviceName.toStdString());
    if (check != qrn::ERawPatternCheck::Ok) {
        const QString why = text(check == qrn::ERawPatternCheck::BadPlaceholder ? 3203 : 3204);
        CMessageBox::warning(this, text(3205) + QStringLiteral(":\n") + why);
        m_pattern->setFocus();
        return;
    }
    QDialog::accept();
}

bool CDlgRawDataRecord::ask(QWidget* parent, qrn::sRawAutosaveSettings& settings, const QString& deviceName)
{
    CDlgRawDataRecord dialog(settings, deviceName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

} // namespace qrn::ui
