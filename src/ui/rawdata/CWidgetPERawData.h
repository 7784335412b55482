#pragma once

#include "ui/charts/ChartHit.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <span>
#include <vector>

class QPainter;

namespace qrn::ui {

class CChart;

// The chart of the raw-data screen, shared by its two feeders: the path selector of an
// ultrasonic meter (16 curves: path p, direction d is subset 2p + d; x is the sample index) and
// the chromatogram selector of a gas chromatograph (up to six curves; x is the time in seconds,
// with peak marks). It wraps the program's chart component (CChart).
//
// Curves live in slots addressed by their subset index (0..kMaxSubsets-1); a slot exists once
// something was set on it. The value -99999 (kNoValue) marks a point without a value: it is
// never drawn and a line never bridges it. Line widths are 1..6 pixels (anything else gives 1).
// Every change of curves emits curvesChanged() (the screen repaints its header then) and is
// shown at once.
//
//   setupChart(title)          all curves, marks and the zoom history gone; `title` is the
//                              main title until the first curve has points (empty: none)
//   setXAxis(label, seconds)   axis label; `seconds` labels the axis as a time in seconds
//   setCurve(subset, y, step, x0)   points (x0 + i*step, y[i])
//   setCurveXY(subset, x, y)   points with their own x values (x must not fall)
//   clearCurve(subset)         every point of the slot becomes kNoValue (the curve disappears,
//                              its colour and width stay)
//   setCurveStyle(subset, colour, width), setCurveName(subset, name)
//   setPeakMarks(marks)        marker lines at start/stop and a label at the retention time
//   resetZoom(), undoZoom(), isZoomed()   zoomChanged() on every change
//   exportImage(path, size)    JPEG or PNG by the extension; render() for print and PDF
//   setLegendTable(rows, colours)   a table of one row per curve in the plot's corner, each row
//                              in its curve's colour (the chromatogram legend with its read-out)
//   setDocumentTitle(title), setPrintTable(table)   what a print or PDF of the chart is titled
//                              and the table printed below it (the peak tables)
class CWidgetPERawData : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSubsets = 16;
    static constexpr double kNoValue = -99999.0;

    struct sPeakMark {
        double start = 0;     // x of the start marker
        double stop = 0;      // x of the stop marker
        double retention = 0; // x of the label
        double value = 0;     // y of the label
        QString name;
    };

    // A table printed below the chart.
    struct sPrintTable {
        QStringList header;
        std::vector<QStringList> rows;
        bool operator==(const sPrintTable&) const = default;
    };

    explicit CWidgetPERawData(QWidget* parent = nullptr);

    void setupChart(const QString& title = {});
    void setXAxis(const QString& label, bool seconds);
    void setYAxis(const QString& label);

    void setCurve(int subset, std::span<const double> y, double step = 1.0, double x0 = 0.0);
    void setCurveXY(int subset, std::span<const double> x, std::span<const double> y);
    void clearCurve(int subset);
    void setCurveStyle(int subset, const QColor& colour, int width);
    void setCurveName(int subset, const QString& name);
    void setPeakMarks(const std::vector<sPeakMark>& marks);
    // Shown at once without curvesChanged(): the read-out changes with every mouse move.
    void setLegendTable(const std::vector<QStringList>& rows, const std::vector<QColor>& colours);
    std::vector<QStringList> legendTable() const;
    // The legend row a hit of the chart names, or -1.
    static int legendRowOf(const chart::sChartHit& hit);

    void setDocumentTitle(const QString& title) { m_documentTitle = title; }
    QString documentTitle() const { return m_documentTitle; }
    void setPrintTable(sPrintTable table) { m_printTable = std::move(table); }
    const sPrintTable& printTable() const { return m_printTable; }

    // Whether a slot holds at least one point with a value.
    bool hasValues(int subset) const;
    bool hasAnyValues() const;
    QColor curveColour(int subset) const;
    int curveWidth(int subset) const;
    int pointCount(int subset) const;

    void setTitle(const QString& title);
    QString title() const;

    bool isZoomed() const;
    void resetZoom();
    bool undoZoom();

    bool exportImage(const QString& path, const QSize& size) const;
    void render(QPainter& painter, const QRect& target) const;
    CChart& chart() { return *m_chart; }

signals:
    void curvesChanged();
    void zoomChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool validSubset(int subset) const { return subset >= 0 && subset < kMaxSubsets; }
    void ensureSlot(int subset);
    void changed();

    CChart* m_chart;
    QString m_emptyTitle;
    QString m_documentTitle;
    sPrintTable m_printTable;
};

} // namespace qrn::ui
