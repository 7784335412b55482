/*
 * Lets the user set the printed chart's width, height, top margin and left margin in millimetres.
 * The constructor fills four spin boxes from a given sPrintArea. area() returns a copy of that
 * area with the four values replaced, so its orientation passes through unchanged. The printer
 * argument is not read here.
 */
#include "ui/plots/CDlgPrintArea.h"

#include "core/base/Texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {
QString text(int id) { return QString::fromStdString(qrn::LoadText(id)); }
constexpr int kTextTitle = 253;    // "Drucken"
constexpr int kTextArea = 3422;    // "Druckbereich"
constexpr int kTextMm = 3427;
constexpr int kTextLabels[4] = {3423, 3424, 3425, 3426}; // "Breite", "Höhe", "Rand oben", "Rand links"
constexpr int kMaxMm = 2000;
} // namespace

CDlgPrintArea::CDlgPrintArea(QPrinter&, const sPrintArea& area, QWidget* parent) : QDialog(parent), m_area(area)
{
    setWindowTitle(text(kTextTitle));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(text(kTextArea), this);
    auto* form = new QFormLayout(group);
    // The order here (width, height, top, left) must match kTextLabels and the indices that area()
    // reads back.
    const int values[4] = {area.width, area.height, area.top, area.left};
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new QSpinBox(group);
        // Width and height start at 1 and the margins at 0. setValue clamps a stored value outside
        // this range, so a saved width of 0 shows as 1.
        m_fields[i]->setRange(i < 2 ? 1 : 0, kMaxMm);
        m_fields[i]->setSuffix(QStringLiteral(" ") + text(kTextMm));
        m_fields[i]->setValue(values[i]);
        form->addRow(text(kTextLabels[i]), m_fields[i]);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

sPrintArea CDlgPrintArea::area() const
{
    sPrintArea a = m_area;
    a.width = m_fields[0]->value();
    a.height = m_fields[1]->value();
    a.top = m_fields[2]->value();
    a.left = m_fields[3]->value();
    return a;
}

} // namespace qrn::ui
