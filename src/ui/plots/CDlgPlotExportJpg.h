#pragma once

#include <QDialog>

class QSpinBox;

namespace qrn::ui {

// Asks for the width and height in pixels of a JPEG export, preset to the chart's size.
class CDlgPlotExportJpg : public QDialog {
    Q_OBJECT
public:
    CDlgPlotExportJpg(const QSize& size, QWidget* parent = nullptr);
    QSize chosenSize() const;
    static bool ask(QWidget* parent, QSize& size);

private:
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
};

} // namespace qrn::ui
