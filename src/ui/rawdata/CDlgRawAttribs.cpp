/*
 * Edits the colour and line width of each curve in a table. The constructor fills one row per
 * entry of its own copy of the curves, and setColour keeps each colour in the colour cell's user
 * data. accept copies colour and width from every row back into that copy before closing, and ask
 * runs the dialog modally and writes the copy out only on OK.
 */
#include "ui/rawdata/CDlgRawAttribs.h"

#include "core/base/Texts.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {
QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}
} // namespace

// Width combo entries are 1..6, so entry index is width minus 1, and a width outside that range
// selects 1. The dialog grows 26 pixels per row for up to ten rows.
CDlgRawAttribs::CDlgRawAttribs(std::vector<sRawCurveAttribs> curves, QWidget* parent)
    : QDialog(parent), m_curves(std::move(curves)), m_grid(new QTableWidget(this))
{
    setWindowTitle(text(212));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({text(22), text(61), text(154)});
    m_grid->setColumnWidth(0, 200);
    m_grid->verticalHeader()->hide();
    m_grid->setRowCount(static_cast<int>(m_curves.size()));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const sRawCurveAttribs& c = m_curves[static_cast<std::size_t>(row)];
        m_grid->setItem(row, 0, new QTableWidgetItem(c.name));
        m_grid->setItem(row, 1, new QTableWidgetItem(text(61)));
        setColour(row, c.colour);
        auto* width = new QComboBox(m_grid);
        for (int w = 1; w <= 6; ++w)
            width->addItem(QString::number(w));
        width->setCurrentIndex(c.width >= 1 && c.width <= 6 ? c.width - 1 : 0);
        m_grid->setCellWidget(row, 2, width);
    }
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &CDlgRawAttribs::chooseColour);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text(815));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(954));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRawAttribs::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgRawAttribs::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(440, 120 + 26 * std::min<int>(10, m_grid->rowCount()));
}

QComboBox& CDlgRawAttribs::widthBox(int row)
{
    return *static_cast<QComboBox*>(m_grid->cellWidget(row, 2));
}

// Returns quietly for a row without a colour cell. The colour is kept under Qt::UserRole so accept
// and chooseColour read it back rather than the background brush.
void CDlgRawAttribs::setColour(int row, const QColor& colour)
{
    QTableWidgetItem* item = m_grid->item(row, 1);
    if (!item)
        return;
    item->setData(Qt::UserRole, colour);
    item->setBackground(colour);
    // The word stays readable on dark and light colours.
    item->setForeground(colour.lightness() < 128 ? Qt::white : Qt::black);
}

// Only double-clicks on the colour column open the dialog; a cancelled dialog gives an invalid
// colour and the cell keeps its old one.
void CDlgRawAttribs::chooseColour(int row, int column)
{
    if (column != 1)
        return;
    const QColor current = m_grid->item(row, 1)->data(Qt::UserRole).value<QColor>();
    const QColor chosen = QColorDialog::getColor(current, this, text(61));
    if (chosen.isValid())
        setColour(row, chosen);
}

// Rows map to m_curves by index, which holds because the rows were created from it in order. A
// width that does not parse or lies outside 1..6 falls back to 1.
void CDlgRawAttribs::accept()
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        sRawCurveAttribs& c = m_curves[static_cast<std::size_t>(row)];
        c.colour = m_grid->item(row, 1)->data(Qt::UserRole).value<QColor>();
        bool ok = false;
        const int width = widthBox(row).currentText().toInt(&ok);
        c.width = ok && width >= 1 && width <= 6 ? width : 1;
    }
    QDialog::accept();
}

bool CDlgRawAttribs::ask(QWidget* parent, std::vector<sRawCurveAttribs>& curves)
{
    CDlgRawAttribs dialog(curves, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    curves = dialog.curves();
    return true;
}

} // namespace qrn::ui
