#pragma once

#include "ui/rawdata/RawDataScreens.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QTableWidget;

namespace qrn::ui {

// "Farbe,Linienstärke": one row per shown curve with its name, its colour (the word "Farbe" on
// the colour; a double-click opens the colour dialog) and its line width 1..6. OK writes the
// rows back in order.
class CDlgRawAttribs : public QDialog {
    Q_OBJECT
public:
    CDlgRawAttribs(std::vector<sRawCurveAttribs> curves, QWidget* parent = nullptr);

    const std::vector<sRawCurveAttribs>& curves() const { return m_curves; }
    QTableWidget& grid() { return *m_grid; }
    QComboBox& widthBox(int row);
    void setColour(int row, const QColor& colour);

    // The dialog modal; true and `curves` changed on OK.
    static bool ask(QWidget* parent, std::vector<sRawCurveAttribs>& curves);

public slots:
    void accept() override;

private:
    void chooseColour(int row, int column);

    std::vector<sRawCurveAttribs> m_curves;
    QTableWidget* m_grid;
};

} // namespace qrn::ui
