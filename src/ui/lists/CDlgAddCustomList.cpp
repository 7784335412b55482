/*
 * Builds the dialog that chooses a new list's type: four radio buttons for the mode and two combo
 * boxes listing every version number of the matrix. The older combo is preset to the newest
 * version and the newer combo to the first device's version. Callers read the choice back through
 * mode, olderVersion and newerVersion after the dialog closes. Each combo item stores its version
 * number as item data, so the results are version numbers, not row positions.
 */
#include "ui/lists/CDlgAddCustomList.h"

#include "core/base/Texts.h"
#include "core/matrix/CVariableMatrix.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {

QString text(int number)
{
    // Stored texts carry a literal backslash-n pair, which is turned into a real line break so a
    // text can span several lines.
    return QString::fromStdString(qrn::LoadText(number)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QComboBox* versionCombo(const qrn::CVariableMatrix& matrix, int preset, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (std::size_t i = 0; i < matrix.versionCount(); ++i) {
        const int number = matrix.versionAt(i).versionNumber;
        combo->addItem(QString::number(number), number);
    }
    // A preset that is not among the versions, such as -1 when there is no device, leaves the
    // combo on its first item.
    const int at = combo->findData(preset);
    if (at >= 0)
        combo->setCurrentIndex(at);
    return combo;
}

} // namespace

CDlgAddCustomList::CDlgAddCustomList(const qrn::CVariableMatrix& matrix, int firstDeviceVersion, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(text(3309));
    auto* layout = new QVBoxLayout(this);
    const int texts[4] = {948, 949, 950, 3308};
    for (int i = 0; i < 4; ++i) {
        m_modes[i] = new QRadioButton(text(texts[i]), this);
        layout->addWidget(m_modes[i]);
    }
    m_modes[0]->setChecked(true);
    // newest starts at -1, so a matrix without versions presets the combo to a number that no item
    // has.
    int newest = -1;
    for (std::size_t i = 0; i < matrix.versionCount(); ++i)
        newest = std::max(newest, matrix.versionAt(i).versionNumber);
    auto* group = new QGroupBox(this);
    auto* form = new QFormLayout(group);
    m_older = versionCombo(matrix, newest, group);
    m_newer = versionCombo(matrix, firstDeviceVersion, group);
    form->addRow(text(3310), m_older);
    form->addRow(text(3311), m_newer);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(text(1), QDialogButtonBox::AcceptRole);
    buttons->addButton(text(2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_older->setFocus();
}

int CDlgAddCustomList::mode() const
{
    for (int i = 0; i < 4; ++i)
        if (m_modes[i]->isChecked())
            return i;
    // When no button is checked, the answer is mode 0.
    return 0;
}

void CDlgAddCustomList::setMode(int mode)
{
    // Modes outside 0 to 3 are ignored and leave the current choice unchanged.
    if (mode >= 0 && mode < 4)
        m_modes[mode]->setChecked(true);
}

int CDlgAddCustomList::olderVersion() const
{
    // An empty combo yields an invalid QVariant, which toInt turns into 0.
    return m_older->currentData().toInt();
}

int CDlgAddCustomList::newerVersion() const
{
    return m_newer->currentData().toInt();
}

} // namespace qrn::ui
