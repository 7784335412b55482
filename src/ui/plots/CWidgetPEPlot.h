#pragma once

#include "core/comm/CMbId.h"
#include "core/plots/CPlotTimeline.h"
#include "core/plots/PlotCsvExport.h"
#include "core/plots/sPlotList.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QTableWidget;

namespace qrn {
class CDevice;
}

namespace qrn::ui {

class CChart;

// One curve of the live plot, built from a plot entry for one device.
struct sSubs {
    qrn::CDevice* device = nullptr;
    const qrn::CDeviceValue* value = nullptr;
    double wmin = 0;
    double wmax = 1;
    std::uint32_t color = 0;
    int lineType = 1;
    // Same device and variable: the same curve (colours and ranges may differ).
    bool sameCurve(const sSubs& other) const { return device == other.device && value == other.value; }
};
using CSubsArray = std::vector<sSubs>;

// The live plot: a chart that takes one point per curve and second from the devices' current
// values in a time window (10 minutes, 1 hour or 4 hours) and a legend table with the value at
// the cursor. On a new curve set the window is filled at once from the device status tables'
// history for the variables they keep. Two markers on the time axis (right-click) add the
// difference, minimum, maximum and average of each curve between them to the legend.
class CWidgetPEPlot : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>; // seconds since 1970, UTC

    explicit CWidgetPEPlot(QWidget* parent = nullptr);
    ~CWidgetPEPlot() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Takes a curve set: the same curves keep their points (colours and ranges updated), other
    // curves start afresh.
    void setCurves(CSubsArray curves, bool autoscale);
    const CSubsArray& curves() const { return m_subs; }
    // The window width in seconds (600, 3600, 14400); a change starts afresh with look-back.
    void setSpan(int seconds);
    int span() const { return m_timeline.Points(); }

    // One second of the plot (the timer calls it; tests call it with their own clock).
    void tick();

    void setMarker(int which, std::optional<double> time);
    std::optional<double> marker(int which) const { return m_markers[std::size_t(which)]; }

    // The export's columns and text.
    std::string csvText(const qrn::sPlotCsvOptions& options, bool decimalComma) const;

    CChart& chart() const { return *m_chart; }
    QTableWidget& legend() const { return *m_legend; }
    QComboBox& spanChoice() const { return *m_span; }
    const qrn::CPlotTimeline& timeline() const { return m_timeline; }
    void retranslate();

signals:
    void zoomChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    void fillFromHistory();
    void rebuildChart();
    void appendNewPoints();
    void updateAxis();
    void rebuildLegend();
    void updateLegend();
    void showReadout(std::optional<double> time);
    std::string valueText(int curve, double value) const;
    std::string unitOf(int curve) const;

    CChart* m_chart = nullptr;
    QTableWidget* m_legend = nullptr;
    QComboBox* m_span = nullptr;
    QTimer m_timer;
    Clock m_clock;
    qrn::CPlotTimeline m_timeline;
    CSubsArray m_subs;
    bool m_autoscale = false;
    qrn::CMbId m_subscriber;
    int m_appended = 0; // points handed to the chart so far, per curve
    bool m_lastPercent = false;
    bool m_mouseOver = false;
    std::optional<double> m_mouseTime;
    std::array<std::optional<double>, 2> m_markers;
};

} // namespace qrn::ui
