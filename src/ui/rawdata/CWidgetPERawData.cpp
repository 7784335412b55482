/*
 * Wraps a CChart and keeps one curve per subset index in the chart's model. Each edit changes the
 * model and then goes through changed(), which rebuilds the chart and emits curvesChanged. Hidden
 * curves keep their slot with every y set to kNoValue, so subset indexes stay stable. The chart
 * title holds the empty-state title while no curve has a value and is cleared once any value
 * exists.
 */
#include "ui/rawdata/CWidgetPERawData.h"

#include "ui/charts/CChart.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace qrn::ui {

namespace {
// Keeps the low 24 bits (red, green, blue) and drops alpha.
chart::Rgb rgbOf(const QColor& colour)
{
    return static_cast<chart::Rgb>(colour.rgb() & 0xFFFFFF);
}
} // namespace

// Zoom changes of the inner chart are passed on as this widget's own signal.
CWidgetPERawData::CWidgetPERawData(QWidget* parent) : QWidget(parent), m_chart(new CChart(this))
{
    connect(m_chart, &CChart::zoomChanged, this, &CWidgetPERawData::zoomChanged);
    setupChart();
}

void CWidgetPERawData::resizeEvent(QResizeEvent*)
{
    m_chart->setGeometry(rect());
}

// reset() empties the model. The axis labels are carried over from the old model, while the
// document title, print table and curves all start empty.
void CWidgetPERawData::setupChart(const QString& title)
{
    const chart::sChartModel old = m_chart->model();
    m_chart->reset();
    chart::sChartModel& m = m_chart->model();
    m.noValue = kNoValue;
    m.showLegend = false;
    m.xLabel = old.xLabel;
    m.yLabel = old.yLabel;
    m_chart->setRightButtonPans(false);
    m_emptyTitle = title;
    m_documentTitle.clear();
    m_printTable = {};
    m.title = title.toStdString();
    changed();
}

void CWidgetPERawData::setXAxis(const QString& label, bool seconds)
{
    // With seconds set, an empty label becomes "s".
    m_chart->model().xLabel = (seconds && label.isEmpty() ? QStringLiteral("s") : label).toStdString();
    m_chart->rebuild();
}

void CWidgetPERawData::setYAxis(const QString& label)
{
    m_chart->model().yLabel = label.toStdString();
    m_chart->rebuild();
}

// Example: with two slots and subset 5, slots 2 to 5 are added, each with width 1.
void CWidgetPERawData::ensureSlot(int subset)
{
    auto& curves = m_chart->model().curves;
    if (static_cast<std::size_t>(subset) >= curves.size()) {
        const std::size_t from = curves.size();
        curves.resize(static_cast<std::size_t>(subset) + 1);
        // A slot made only to reach a higher one has no points and stays invisible.
        for (std::size_t i = from; i < curves.size(); ++i)
            curves[i].width = 1;
    }
}

// x runs from x0 in steps of step: x0 0 and step 1 give 0, 1, 2, …
void CWidgetPERawData::setCurve(int subset, std::span<const double> y, double step, double x0)
{
    if (!validSubset(subset))
        return;
    std::vector<double> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = x0 + static_cast<double>(i) * step;
    setCurveXY(subset, x, y);
}

void CWidgetPERawData::setCurveXY(int subset, std::span<const double> x, std::span<const double> y)
{
    if (!validSubset(subset))
        return;
    ensureSlot(subset);
    chart::sCurve& c = m_chart->model().curves[static_cast<std::size_t>(subset)];
    // Points beyond the shorter of x and y are dropped.
    const std::size_t n = std::min(x.size(), y.size());
    c.x.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    c.y.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    // The first value clears the empty-state title so it does not overlay the curve.
    if (hasAnyValues())
        m_chart->model().title.clear();
    changed();
}

// x and the point count stay and only y becomes kNoValue, so pointCount() is unchanged. A subset
// without a slot is left alone.
void CWidgetPERawData::clearCurve(int subset)
{
    if (!validSubset(subset) || static_cast<std::size_t>(subset) >= m_chart->model().curves.size())
        return;
    chart::sCurve& c = m_chart->model().curves[static_cast<std::size_t>(subset)];
    std::fill(c.y.begin(), c.y.end(), kNoValue);
    // When the last curve with values is cleared, the empty-state title comes back.
    if (!hasAnyValues())
        m_chart->model().title = m_emptyTitle.toStdString();
    changed();
}

void CWidgetPERawData::setCurveStyle(int subset, const QColor& colour, int width)
{
    if (!validSubset(subset))
        return;
    ensureSlot(subset);
    chart::sCurve& c = m_chart->model().curves[static_cast<std::size_t>(subset)];
    c.color = rgbOf(colour);
    // Widths outside 1 to 6 fall back to 1.
    c.width = width >= 1 && width <= 6 ? width : 1;
    changed();
}

void CWidgetPERawData::setCurveName(int subset, const QString& name)
{
    if (!validSubset(subset))
        return;
    ensureSlot(subset);
    m_chart->model().curves[static_cast<std::size_t>(subset)].name = name.toStdString();
    changed();
}

// Replaces all marks: each gives one line at its start, one at its stop, and its name as text at
// (retention, value).
void CWidgetPERawData::setPeakMarks(const std::vector<sPeakMark>& marks)
{
    chart::sChartModel& m = m_chart->model();
    m.lines.clear();
    m.texts.clear();
    for (const sPeakMark& mark : marks) {
        m.lines.push_back({mark.start, std::string(), 0x646464});
        m.lines.push_back({mark.stop, std::string(), 0x646464});
        m.texts.push_back({mark.retention, mark.value, mark.name.toStdString()});
    }
    changed();
}

// Replaces any table with one at the top right; a row gets a colour only if colours has an entry
// at its index. No curvesChanged is emitted.
void CWidgetPERawData::setLegendTable(const std::vector<QStringList>& rows, const std::vector<QColor>& colours)
{
    chart::sChartModel& m = m_chart->model();
    m.tables.clear();
    if (!rows.empty()) {
        chart::sTableAnnotation table;
        table.corner = chart::sTableAnnotation::TopRight;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::vector<std::string> cells;
            for (const QString& cell : rows[r])
                cells.push_back(cell.toStdString());
            table.rows.push_back(std::move(cells));
            if (r < colours.size())
                table.rowColors.push_back(rgbOf(colours[r]));
        }
        m.tables.push_back(std::move(table));
    }
    m_chart->refreshAnnotations();
}

// Reads the first table only, which setLegendTable() makes the only one.
std::vector<QStringList> CWidgetPERawData::legendTable() const
{
    std::vector<QStringList> rows;
    const auto& tables = m_chart->model().tables;
    if (tables.empty())
        return rows;
    for (const auto& row : tables.front().rows) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << QString::fromStdString(cell);
        rows.push_back(cells);
    }
    return rows;
}

int CWidgetPERawData::legendRowOf(const chart::sChartHit& hit)
{
    // The legend is the chart's only table.
    return hit.kind == chart::HitKind::TableRow && hit.index == 0 ? hit.row : -1;
}

// A point counts unless it is the no-value marker.
bool CWidgetPERawData::hasValues(int subset) const
{
    const auto& curves = m_chart->model().curves;
    if (!validSubset(subset) || static_cast<std::size_t>(subset) >= curves.size())
        return false;
    const auto& y = curves[static_cast<std::size_t>(subset)].y;
    return std::any_of(y.begin(), y.end(), [](double v) { return !chart::isNoValue(v, kNoValue); });
}

// Checks subsets 0 to kMaxSubsets − 1.
bool CWidgetPERawData::hasAnyValues() const
{
    for (int s = 0; s < kMaxSubsets; ++s)
        if (hasValues(s))
            return true;
    return false;
}

// Unknown subsets give an invalid colour, width 1 and 0 points in these getters.
QColor CWidgetPERawData::curveColour(int subset) const
{
    const auto& curves = m_chart->model().curves;
    if (!validSubset(subset) || static_cast<std::size_t>(subset) >= curves.size())
        return {};
    return QColor::fromRgb(curves[static_cast<std::size_t>(subset)].color);
}

int CWidgetPERawData::curveWidth(int subset) const
{
    const auto& curves = m_chart->model().curves;
    if (!validSubset(subset) || static_cast<std::size_t>(subset) >= curves.size())
        return 1;
    return curves[static_cast<std::size_t>(subset)].width;
}

int CWidgetPERawData::pointCount(int subset) const
{
    const auto& curves = m_chart->model().curves;
    if (!validSubset(subset) || static_cast<std::size_t>(subset) >= curves.size())
        return 0;
    return static_cast<int>(curves[static_cast<std::size_t>(subset)].y.size());
}

// Also becomes the empty-state title, so a later clearCurve() of the last curve restores it.
void CWidgetPERawData::setTitle(const QString& title)
{
    m_emptyTitle = title;
    m_chart->model().title = title.toStdString();
    m_chart->rebuild();
}

QString CWidgetPERawData::title() const
{
    return QString::fromStdString(m_chart->model().title);
}

bool CWidgetPERawData::isZoomed() const
{
    return m_chart->isZoomed();
}

void CWidgetPERawData::resetZoom()
{
    m_chart->resetZoom();
}

bool CWidgetPERawData::undoZoom()
{
    return m_chart->undoZoom();
}

bool CWidgetPERawData::exportImage(const QString& path, const QSize& size) const
{
    return m_chart->exportImage(path, size);
}

void CWidgetPERawData::render(QPainter& painter, const QRect& target) const
{
    m_chart->render(painter, target);
}

// The single path every model edit takes to the screen and to curvesChanged listeners.
void CWidgetPERawData::changed()
{
    m_chart->rebuild();
    emit curvesChanged();
}

} // namespace qrn::ui
