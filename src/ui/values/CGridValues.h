#pragma once

#include "core/comm/CMbId.h"
#include "core/plots/CCsvRecorder.h"
#include "ui/values/CGridValuesModel.h"

#include <QTableView>
#include <QTimer>
#include <ctime>
#include <functional>

namespace qrn {
class CAppSettings;
class CDevice;
struct CTreeItem;
} // namespace qrn

namespace qrn::ui {

// Settings the grid follows, read when they change.
struct sGridSettings {
    bool tooltips = true;
    bool modbusColumn = false;
    char separator = ';';
    bool operator==(const sGridSettings&) const = default;
};
// The grid's part of the user settings (the defaults without settings).
sGridSettings GridSettingsOf(const qrn::CAppSettings* settings);

// The value grid: rows of device variables, their values refreshed every second from the
// register cache through the grid's own subscriber, editing behind the write gate, and the CSV
// recording of what it shows.
class CGridValues : public QTableView {
    Q_OBJECT
public:
    explicit CGridValues(QWidget* parent = nullptr);
    ~CGridValues() override;

    CGridValuesModel& model() { return m_model; }
    void setAccessLevelSource(std::function<int()> level) { m_model.setAccessLevelSource(std::move(level)); }
    void applySettings(const sGridSettings& settings);
    // The device column (hidden where every row belongs to one device, as in a workflow window).
    void setDeviceColumnShown(bool shown);
    // Clocks: the recording's time stamps, and whether the grid runs its own one-second timer.
    void setClock(std::function<std::time_t()> now) { m_now = std::move(now); }
    void setTimerRunning(bool on);
    std::time_t now() const { return m_now(); }

    // Rows of a menu: its variables that the device's version has, except internal ones.
    void fillFromMenu(qrn::CDevice& device, const qrn::CTreeItem& menu, const QString& title,
                      const std::function<bool(const qrn::CDeviceValue&)>& accept = {});
    // Rows of a custom list: each entry a device and a variable, in list order.
    void fillFromVariables(const std::vector<std::pair<qrn::CDevice*, const qrn::CDeviceValue*>>& entries,
                           const QString& title);
    void clearRows();
    QString title() const { return m_title; }

    // One tick of the grid's timer: values, units, and the recording's line when due.
    void refresh();
    void applyEditRules() { m_model.applyEditRules(); }
    void retranslate();

    // ---- CSV recording
    bool recording() const { return m_recorder.Recording(); }
    const qrn::CCsvRecorder& recorder() const { return m_recorder; }
    // Starts writing the shown rows; returns an empty text or the text to show.
    QString startRecording(const QString& path, int intervalSeconds, const std::string& codePage = "UTF-8");
    // Asks the stop question (when `ask`) and stops; false when the user keeps recording.
    bool stopRecording(bool ask = true);
    int lastInterval() const { return m_lastInterval; }
    std::time_t recordingStarted() const { return m_recordStart; }
    // The question box (Yes/No) and the warning box; tests answer them.
    std::function<bool(const QString&)> askYesNo;
    std::function<void(const QString&)> showWarning;
    // The start command of the context menu (the screen opens its dialog); unset: not offered.
    std::function<void()> startRecordingCommand;

    // Every row's value in its file form (plain number, decimal mark of the settings).
    std::vector<std::string> fileValues() const;
    QString selectionAsText() const;

signals:
    void recordingChanged(bool recording);
    void writeMessage(const QString& text, bool failed);
    void writeStarted();
    void writeRefusedByDevice(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::vector<qrn::sRecordedColumn> recordedColumns() const;
    void fitColumns();

    CGridValuesModel m_model;
    qrn::CMbId m_subscriber;
    QTimer m_timer;
    QString m_title;
    sGridSettings m_settings;
    bool m_userSized = false;
    bool m_fitting = false;
    qrn::CCsvRecorder m_recorder;
    std::vector<qrn::sRecordedColumn> m_recordedHeader;
    int m_lastInterval = 1;
    std::time_t m_recordStart = 0;
    std::function<std::time_t()> m_now = [] { return std::time(nullptr); };
};

} // namespace qrn::ui
