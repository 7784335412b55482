#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qrn {
class CDevice;
class CParReader;
} // namespace qrn

namespace qrn::ui {

// "lese Parameter": the read-out of all variables of a class from one device. The device's master
// reads the subscribed blocks in the background; once a second the bar shows how many of them
// hold fresh data. The dialog closes with success when all of them do, and with failure on
// "Abbrechen" (the subscriptions are then released).
//
//     std::unique_ptr<CParReader> set = CDlgParReaderProgress::readAll(device, mask, parent);
//     if (!set) return; // cancelled: nothing to write
//
// On success the caller owns the read set and releases it by dropping it once the values are
// written or rendered.
class CDlgParReaderProgress : public QDialog {
    Q_OBJECT
public:
    // Subscribes the variables of `mask` (ParamClass.h) of `device` at once.
    CDlgParReaderProgress(qrn::CDevice& device, int mask, QWidget* parent = nullptr);
    ~CDlgParReaderProgress() override;

    // Shows the dialog modally until the read-out completes or is cancelled. The read set, or
    // null when the user cancelled.
    static std::unique_ptr<qrn::CParReader> readAll(qrn::CDevice& device, int mask, QWidget* parent);

    // After exec(): the read set on success (once), else null.
    std::unique_ptr<qrn::CParReader> takeReadSet();

    int total() const;
    int valid() const;
    QString percentText() const;
    QPushButton* cancelButton() const { return m_cancel; }
    // Tests shorten the one-second tick.
    void setTickInterval(int milliseconds) { m_tick.setInterval(milliseconds); }

    void done(int result) override;

private:
    void tick();

    std::unique_ptr<qrn::CParReader> m_reader;
    QProgressBar* m_bar;
    QLabel* m_percent;
    QPushButton* m_cancel;
    QTimer m_tick;
};

} // namespace qrn::ui
