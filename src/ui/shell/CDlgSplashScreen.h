#pragma once

#include <QDialog>
#include <QTimer>

namespace qrn::ui {

// The start picture shown while the program starts: closes by itself after 4000 ms or at the
// first key press or mouse click in it.
class CDlgSplashScreen : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowMs = 4000;

    explicit CDlgSplashScreen(QWidget* parent = nullptr, int showMs = kShowMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTimer m_timer;
};

} // namespace qrn::ui
