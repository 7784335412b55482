#pragma once

#include "core/plots/sPlotList.h"

#include <QDialog>
#include <optional>

class QRadioButton;

namespace qrn::ui {

// "neuen Plot definieren": which devices the new plot's values come from.
class CDlgAddPlot : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAddPlot(QWidget* parent = nullptr);
    qrn::EPlotDeviceMode mode() const;
    QRadioButton& choice(int mode) const { return *m_choices[mode]; }
    // Runs the dialog; none when cancelled.
    static std::optional<qrn::EPlotDeviceMode> ask(QWidget* parent);

private:
    QRadioButton* m_choices[3] = {};
};

} // namespace qrn::ui
