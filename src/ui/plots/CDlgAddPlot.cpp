/*
 * A small modal dialog with three radio buttons, one for each EPlotDeviceMode, that chooses which
 * devices a new plot's values come from. ask() builds the dialog, runs it and returns the checked
 * mode, or nothing when cancelled.
 */
#include "ui/plots/CDlgAddPlot.h"

#include "core/base/Texts.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {
// Texts may hold a literal backslash-n sequence; it is turned into a real line break.
QString text(int id) { return QString::fromStdString(qrn::LoadText(id)).replace(QStringLiteral("\\n"), QStringLiteral("\n")); }
constexpr int kTextTitle = 884; // "neuen Plot definieren"
constexpr int kTextChoices[3] = {948, 949, 950};
constexpr int kTextOk = 815;
constexpr int kTextCancel = 954;
} // namespace

CDlgAddPlot::CDlgAddPlot(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(text(kTextTitle));
    auto* layout = new QVBoxLayout(this);
    // Button i stands for mode value i, because mode() casts the index straight to
    // EPlotDeviceMode.
    for (int i = 0; i < 3; ++i) {
        m_choices[i] = new QRadioButton(text(kTextChoices[i]), this);
        layout->addWidget(m_choices[i]);
    }
    // The first choice starts checked, so a mode is selected from the start.
    m_choices[0]->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(kTextOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(kTextCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

qrn::EPlotDeviceMode CDlgAddPlot::mode() const
{
    for (int i = 0; i < 3; ++i)
        if (m_choices[i]->isChecked())
            return static_cast<qrn::EPlotDeviceMode>(i);
    // Reached only if no button is checked.
    return qrn::EPlotDeviceMode::Selected;
}

std::optional<qrn::EPlotDeviceMode> CDlgAddPlot::ask(QWidget* parent)
{
    CDlgAddPlot dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.mode();
}

} // namespace qrn::ui
