#pragma once

#include "core/chrom/CChromRetrieval.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QMenu;
class QFileSystemWatcher;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qrn::ui {

class CChromShifter;
class CChromTreeGridCtrl;
class CWidgetPERawData;

// The user-facing steps of the chromatogram selector; tests replace them.
struct sChromSelectorServices {
    // Yes/No/Cancel question: 1 yes, 0 no, -1 cancel.
    std::function<int(QWidget*, const QString&)> askYesNoCancel;
    std::function<bool(QWidget*, const QString&)> askYesNo;
    std::function<void(QWidget*, const QString&)> warn;
    // Moves a file to the desktop trash: empty text on success, else the reason.
    std::function<std::string(const std::string& path)> trash;
    std::function<void(const QString& folder)> openFolder;
    // Where to export: a save dialog; empty when cancelled.
    std::function<QString(QWidget*, const QString& proposedName)> saveFileName;
    // The colour dialog (any colour); an invalid colour when cancelled.
    std::function<QColor(QWidget*, const QColor& initial)> chooseColour;
};
void completeChromSelectorServices(sChromSelectorServices& services);

// The chromatogram selector of the raw-data screen: above, the chromatograms the device offers
// (by date; "Aktualisieren" lists them, "Kopieren" copies the marked ones into the local
// archive folder); below, those in the archive folder, which a folder watch keeps current. The
// chromatograms switched on are drawn in the screen's chart, up to six curves, with their peaks
// and names, or the difference of two of them.
class CRawData_Selector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCurves = 6;

    CRawData_Selector(CWidgetPERawData& chart, qrn::sChromDeviceAddress device, std::string pcFolder,
                      sChromSelectorServices services, QWidget* parent = nullptr);
    ~CRawData_Selector() override;

    // Commands (buttons, menus) and their state.
    void refresh();
    void copyOrCancel();
    void scanPcFolder();
    bool setShown(const std::shared_ptr<qrn::CChrom>& chrom, bool on);
    void showAlone(const std::shared_ptr<qrn::CChrom>& chrom);
    bool setMinuend(const std::shared_ptr<qrn::CChrom>& chrom);
    bool setSubtrahend(const std::shared_ptr<qrn::CChrom>& chrom);
    void hideDifference();
    void deleteMarked();
    // The time shifter for one curve at a screen position.
    CChromShifter* openShifter(const std::shared_ptr<qrn::CChrom>& chrom, int channel, const QPoint& at);
    // Writes a chromatogram: "<name>.csv" (traces) with "<name>_peaks.csv" (peak table with
    // area %), or "<name>.cdf" (AIA/ANDI netCDF of channel 1). Empty text on success.
    std::string exportChromatogram(const qrn::CChrom& chrom, const QString& path);
    // The legend's commands for the curve of one row.
    void chooseCurveColour(int row);
    void hideChromatogramOf(int row);
    void hideAll();
    // The legend row's context menu: "X-Shift", "Farbe", "<date> ausblenden", "alle ausblenden".
    void fillLegendMenu(QMenu& menu, int row, const QPoint& globalPos);
    // The cursor read-out at a time of the chart (none: the read-out columns are emptied).
    void setCursorTime(std::optional<double> t);
    void retranslate();
    void setCurveBox(int channel, bool on);
    void setPeaksShown(bool on);
    void setMultiple(bool on);
    // Waits for nothing: takes a finished transfer if there is one (the timer and the worker's
    // wake-up call it).
    void pump();

    qrn::CChromRetrieval& retrieval() { return *m_retrieval; }
    CChromTreeGridCtrl& deviceGrid() { return *m_gridGc; }
    CChromTreeGridCtrl& pcGrid() { return *m_gridPc; }
    QString copyButtonText() const;
    bool copyEnabled() const;
    QString statusText() const;
    QString chartTitle() const;
    // The curves in the chart: chromatogram and channel per slot.
    struct sCurve {
        std::shared_ptr<qrn::CChrom> chrom;
        int channel = 0;
    };
    const std::vector<sCurve>& curves() const { return m_curves; }
    const std::shared_ptr<qrn::CChrom>& difference() const { return m_difference; }

signals:
    void listsChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateLegend();
    void updatePrintTable();
    double timeAxisMaximum() const;
    int checkedBoxes() const;
    int plottedChromatograms() const;
    bool roomForOneMore() const;
    void refreshCurves();
    void updateControls();
    void dropFromDisplay(const std::vector<std::shared_ptr<qrn::CChrom>>& dropped);
    void pcContextMenu(const QPoint& at);


    CWidgetPERawData& m_chart;
    sChromSelectorServices m_services;
    std::unique_ptr<qrn::CChromRetrieval> m_retrieval;
    CChromTreeGridCtrl* m_gridGc;
    CChromTreeGridCtrl* m_gridPc;
    QLabel* m_filesLabel;
    QPushButton* m_refresh;
    QPushButton* m_copy;
    QPushButton* m_openFolder;
    QProgressBar* m_progress;
    QLabel* m_status;
    QLabel* m_directory;
    std::array<QCheckBox*, 3> m_curveBoxes{};
    QCheckBox* m_peaks;
    QCheckBox* m_multiple;
    QTimer* m_timer;
    QFileSystemWatcher* m_watcher;

    // What is shown: the view holds its chromatograms, so a rescan that drops one from the
    // list does not free what the chart, the difference or a shifter still uses.
    std::vector<std::shared_ptr<qrn::CChrom>> m_shown;
    std::shared_ptr<qrn::CChrom> m_minuend;
    std::shared_ptr<qrn::CChrom> m_subtrahend;
    std::shared_ptr<qrn::CChrom> m_difference;
    std::vector<sCurve> m_curves;
    std::size_t m_colourIndex = 0;
    std::optional<double> m_cursorTime;
};

} // namespace qrn::ui
