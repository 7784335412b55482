#pragma once

#include <QDialog>

class QPrinter;
class QSpinBox;

namespace qrn::ui {

// Where on the page the chart is printed, in millimetres ("PEPrint..." settings).
struct sPrintArea {
    int width = 200;
    int height = 100;
    int top = 0;
    int left = 0;
    int orientation = 0; // 0 portrait, 1 landscape
};

// The print area fields ("Druckbereich"): width and height whole numbers from 1, the margins
// whole numbers from 0. The printer itself is chosen in the system print dialog afterwards.
class CDlgPrintArea : public QDialog {
    Q_OBJECT
public:
    CDlgPrintArea(QPrinter& printer, const sPrintArea& area, QWidget* parent = nullptr);
    sPrintArea area() const;

private:
    QSpinBox* m_fields[4] = {};
    sPrintArea m_area;
};

} // namespace qrn::ui
