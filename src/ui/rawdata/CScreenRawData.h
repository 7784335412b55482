#pragma once

#include "core/plots/RawDataAutosave.h"
#include "core/plots/RawPathRecord.h"
#include "ui/rawdata/RawDataScreens.h"
#include "ui/shell/CScreen.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>

class QLabel;

class QToolButton;

namespace qrn::ui {

class CShellContext;
class CWidgetPERawData;
class CWidgetRawDataSelector;

// One acoustic path of the screen: what is shown of it, its curves' look and its last record.
struct CRaw {
    int path = 0;
    std::array<bool, 2> show{};           // Up, Down
    bool valid = false;
    std::array<QColor, 2> colour;
    std::array<int, 2> width{1, 1};
    std::array<std::vector<double>, 2> samples;
    std::string record;                   // the 6584 bytes as read
    std::optional<qrn::sRawPathRecord> parsed;
};

// "Rohdaten": left, a selector host (the path selector of an ultrasonic meter; a gas
// chromatograph's chromatogram selector takes its place through setSelector()), right, the
// chart both feed. For a meter it reads one raw record per path over the device's raw path
// channel and shows the Up and Down signals as curves (subset 2p + d), the records' header
// values in a text window, and exports, prints and records them.
class CScreenRawData : public CScreen {
    Q_OBJECT
public:
    enum EButton {
        kAttribs, kJpeg, kImport, kPdf, kHeader, kZoomReset, kZoomUndo, kPrint, kExport, kAutosave, kButtonCount
    };

    CScreenRawData(CShellContext& shell, const sRawDataServices& services, DeviceHandle device,
                   QWidget* parent = nullptr);
    ~CScreenRawData() override;

    QString className() const override { return QStringLiteral("CScreenRawData"); }
    void layoutChildren() override;
    void deviceChosen(DeviceHandle device) override;
    void deviceListChanged() override;
    void retranslate() override;
    void accessLevelChanged() override;

    // The left part: the widget given replaces the one there (the screen owns it); null puts
    // the path selector back.
    void setSelector(QWidget* selector);
    QWidget* selectorHost() const { return m_host; }
    CWidgetRawDataSelector& pathSelector() { return *m_selector; }
    CWidgetPERawData& chart() { return *m_chart; }

    // What the header buttons and the selector do (also for tests).
    void readPath(int path);
    void setDirectionShown(int path, int direction, bool on);
    void chooseAttribs();
    void exportJpeg();
    void importRecord();
    bool importRecordFile(const QString& path); // false (with a message) for a bad file
    void showHeaderWindow();
    void exportPdf();
    std::string writePdf(const QString& path); // empty on success, else the PDF writer's message
    void print();
    void toggleAutosave();

    const CRaw& raw(int path) const { return m_raws[static_cast<std::size_t>(path)]; }
    bool autosaveRunning() const { return m_autosave.Running(); }
    int autosaveCount() const { return m_autosave.Saved(); }
    QString lastAutosaveError() const { return m_autosaveError; }
    bool anyShownValid() const;
    QString chartTitle() const;
    QString reportText() const;
    QPlainTextEdit* headerWindow() const { return m_headerWindow; }
    QToolButton& button(EButton b) { return *m_buttons[b]; }
    DeviceHandle device() const { return m_device; }
    int pendingRequests() const;

signals:
    // A request's answer was taken in (a record, a failure or the path count).
    void answered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void requestPathCount();
    void onAnswer(const qrn::sRawPathAnswer& answer, unsigned generation);
    void takeRecord(int path, const std::string& bytes, std::int64_t time);
    void drawPath(int path);
    void setupCurves();
    void updateButtons();
    void updateReport();
    QString deviceName() const;
    std::shared_ptr<qrn::CRawPathChannel> channel();

    CShellContext& m_shell;
    sRawDataServices m_services;
    DeviceHandle m_device;
    unsigned m_generation = 0; // answers for an earlier device (or channel) are dropped
    // Requests sent and not yet answered: the path count, and each path's record (a path is
    // asked for once at a time).
    bool m_countAsked = false;
    std::array<bool, 8> m_recordAsked{};
    std::array<CRaw, 8> m_raws;

    QWidget* m_host;
    CWidgetRawDataSelector* m_selector;
    QWidget* m_foreignSelector = nullptr;
    CWidgetPERawData* m_chart;
    std::array<QToolButton*, kButtonCount> m_buttons{};
    QLabel* m_countLabel;
    QPointer<QPlainTextEdit> m_headerWindow;
    qrn::CRawDataAutosave m_autosave;
    QString m_autosaveError;
    std::shared_ptr<qrn::CRawPathChannel> m_channel;
};

} // namespace qrn::ui
