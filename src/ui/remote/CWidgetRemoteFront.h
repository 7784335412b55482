#pragma once

#include "ui/overview/DashboardLamps.h"

#include <QSvgRenderer>
#include <QWidget>

namespace qrn::ui {

// The picture of the analyser's front that the remote-control screen scrolls: the front drawing
// at (20, 20), the four lamps beside the display, and the round front key, whose clicks it
// reports. The display window and the status line are its children, so that they scroll with it.
class CWidgetRemoteFront : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{945, 630};
    static constexpr QPoint kPictureAt{20, 20};
    static constexpr QPoint kDisplayAt{176, 104};
    static constexpr QRect kFrontKey{734, 429, 92, 97}; // the box (734, 429)-(826, 526)
    static constexpr int kLampX = 72;
    static constexpr int kLampY[4] = {126, 168, 210, 252};
    static constexpr int kLampSize = 16;
    static constexpr QPoint kStatusAt{20, 590};
    static constexpr int kStatusWidth = 925;

    explicit CWidgetRemoteFront(QWidget* parent = nullptr);

    void setLamps(const sLamps& lamps);
    const sLamps& lamps() const { return m_lamps; }
    static bool insideFrontKey(QPoint at);

signals:
    void frontKeyClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSvgRenderer m_picture;
    sLamps m_lamps;
};

} // namespace qrn::ui
