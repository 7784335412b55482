/*
 * Asks the user for the pixel size of a JPEG export in a small modal form. The constructor presets
 * two spin boxes from a given size, and chosenSize reads them back. The static ask runs the dialog
 * and writes the choice into the caller's size only when the user confirms.
 */
#include "ui/plots/CDlgPlotExportJpg.h"

#include "core/base/Texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace qrn::ui {

namespace {
QString text(int id) { return QString::fromStdString(qrn::LoadText(id)); }
constexpr int kTextTitle = 885;  // "Plot als jpg-Bild speichern"
constexpr int kTextExport = 2372; // "Exportieren"
constexpr int kTextWidth = 3423;
constexpr int kTextHeight = 3424;
constexpr int kTextPixel = 3428;
constexpr int kTextCancel = 954;
constexpr int kMaxPixels = 10000;
} // namespace

CDlgPlotExportJpg::CDlgPlotExportJpg(const QSize& size, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(text(kTextTitle));
    auto* form = new QFormLayout(this);
    m_width = new QSpinBox(this);
    m_height = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("width"));
    m_height->setObjectName(QStringLiteral("height"));
    // Both boxes allow 1 to kMaxPixels, so a chosen size is never zero and never above 10000 on
    // either side.
    for (QSpinBox* box : {m_width, m_height}) {
        box->setRange(1, kMaxPixels);
        box->setSuffix(QStringLiteral(" ") + text(kTextPixel));
    }
    // A widget that is not laid out yet can report a width or height of 0, so the preset is raised
    // to at least 1 to stay inside the range.
    m_width->setValue(std::max(1, size.width()));
    m_height->setValue(std::max(1, size.height()));
    form->addRow(text(kTextWidth), m_width);
    form->addRow(text(kTextHeight), m_height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(kTextExport));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(kTextCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QSize CDlgPlotExportJpg::chosenSize() const { return {m_width->value(), m_height->value()}; }

bool CDlgPlotExportJpg::ask(QWidget* parent, QSize& size)
{
    CDlgPlotExportJpg dialog(size, parent);
    // On cancel the caller's size is left as it was and false is returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    size = dialog.chosenSize();
    return true;
}

} // namespace qrn::ui
