#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QSlider;

namespace qrn::ui {

// A small popup with a slider that slides one curve along the time axis, to compare peaks that
// lie slightly apart. The slider runs from -100 to +100 in steps of 10 ms, so the shift is
// position / 100 seconds (±1 s); the read-out shows it in seconds. The shift lasts while the
// popup is open: when it loses activation the shift goes back to 0 and it closes itself.
class CChromShifter : public QDialog {
    Q_OBJECT
public:
    // `apply` gets the new shift in seconds.
    CChromShifter(std::function<void(double seconds)> apply, QWidget* parent = nullptr);

    void setPosition(int position);
    QString readout() const;

protected:
    bool event(QEvent* event) override;

private:
    void moved(int position);

    std::function<void(double)> m_apply;
    QSlider* m_slider;
    QLabel* m_readout;
    bool m_closed = false;
};

} // namespace qrn::ui
