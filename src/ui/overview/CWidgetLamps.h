#pragma once

#include "ui/overview/DashboardLamps.h"

#include <QStringList>
#include <QWidget>

namespace qrn::ui {

// The dashboard's lamp column: power, connect, warning and alarm (or, in the gateway form, the
// gateway's connection lamp too), then the calibration switch and code-word indicators.
class CWidgetLamps : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowStep = 26;
    static constexpr int kLampSize = 16;
    static constexpr int kLabelOffset = 26;

    explicit CWidgetLamps(QWidget* parent = nullptr);

    void setGatewayForm(bool gateway);
    void setLamps(const sLamps& lamps);
    const sLamps& lamps() const { return m_lamps; }
    static QColor lampColor(int image, bool* lit = nullptr);

    QSize sizeHint() const override;
    // Every label the widget may show in the language in force.
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_gateway = false;
    sLamps m_lamps;
};

} // namespace qrn::ui
