/*
 * Drives a live plot widget: a one-second timer samples each curve's current device value into a
 * CPlotTimeline, which holds the time window, and the widget mirrors that timeline into a CChart
 * and a legend table. A new curve set or span goes through restart. It resubscribes to the
 * devices, resets the timeline, prefills it from the status tables' history and rebuilds chart and
 * legend. Later ticks either append only the new points or rebuild everything when the timeline
 * asks for a full redraw or percent mode flips. m_appended counts the points the chart already
 * holds, so rebuildChart and appendNewPoints must keep it in step with the timeline.
 */
#include "ui/plots/CWidgetPEPlot.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "ui/charts/CChart.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

namespace qrn::ui {

namespace {

// Ids into the text table, read through text() below for combo entries, menu items and legend
// headers.
constexpr int kTextDevice = 756;   // "GC"
constexpr int kTextName = 22;      // "Name"
constexpr int kTextPercent = 65;   // "Prozent"
constexpr int kTextMinimum = 59;   // "Minimum"
constexpr int kTextMaximum = 60;   // "Maximum"
constexpr int kTextTenMinutes = 3410;
constexpr int kTextOneHour = 3411;
constexpr int kTextFourHours = 3412;
constexpr int kTextSpan = 3413;    // "Zeitraum"
constexpr int kTextMarker1 = 3414; // "Marke 1 setzen"
constexpr int kTextMarker2 = 3415; // "Marke 2 setzen"
constexpr int kTextNoMarkers = 3416; // "Marken entfernen"
constexpr int kTextDifference = 3417;
constexpr int kTextAverage = 3418;
constexpr int kTextValue = 3419;
constexpr int kTextRange = 3420;
constexpr int kTextUnit = 3421;
constexpr int kTextZoomReset = 920; // "Zoom zurücksetzen"

// Colour of the vertical marker lines M1 and M2 that rebuildChart adds to the chart model.
constexpr std::uint32_t kMarkerColor = 0x707070;
// Window widths in the order of the span combo entries, so a combo index and a kSpans index name
// the same span; retranslate and setSpan map between them with std::find.
constexpr int kSpans[] = {qrn::CPlotTimeline::kTenMinutes, qrn::CPlotTimeline::kOneHour, qrn::CPlotTimeline::kFourHours};

// Loads a text by id and converts it from std::string to QString.
QString text(int id) { return QString::fromStdString(qrn::LoadText(id)); }

} // namespace

// Builds the layout top to bottom: span row, chart with stretch 3, legend table with stretch 1.
// The default clock reads the system time in whole seconds.
CWidgetPEPlot::CWidgetPEPlot(QWidget* parent)
    : QWidget(parent), m_clock([] { return static_cast<std::int64_t>(std::time(nullptr)); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* spanLabel = new QLabel(this);
    spanLabel->setObjectName(QStringLiteral("spanLabel"));
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("span"));
    top->addWidget(spanLabel);
    top->addWidget(m_span);
    top->addStretch(1);
    layout->addLayout(top);
    m_chart = new CChart(this);
    m_chart->setObjectName(QStringLiteral("plotChart"));
    layout->addWidget(m_chart, 3);
    m_legend = new QTableWidget(this);
    m_legend->setObjectName(QStringLiteral("plotLegend"));
    m_legend->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_legend->setSelectionMode(QAbstractItemView::NoSelection);
    m_legend->verticalHeader()->hide();
    m_legend->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_legend, 1);

    // The chart keeps the fixed axes that updateAxis sets instead of scaling itself, and noValue
    // tells it which y value marks a gap, the same value the timeline uses.
    auto& model = m_chart->model();
    model.noValue = qrn::CPlotTimeline::kNoValue;
    model.xIsTime = true;
    model.autoScaleX = false;
    model.autoScaleY = false;
    model.showLegend = false; // the legend table below names the curves
    model.decimate = true;

    // The bounds check keeps an index outside the three combo entries from reading past kSpans.
    connect(m_span, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(std::size(kSpans)))
            setSpan(kSpans[index]);
    });
    // Hovering pins the value readout to the cursor time; tick keeps showing that time until
    // eventFilter clears m_mouseOver on Leave.
    connect(m_chart, &CChart::mouseMoved, this, [this](double x, double) {
        m_mouseOver = true;
        m_mouseTime = x;
        showReadout(x);
    });
    connect(m_chart, &CChart::zoomChanged, this, &CWidgetPEPlot::zoomChanged);
    // The click is first turned into data coordinates so the marker actions are enabled only when
    // it lies inside the plot area; x is the time the chosen marker gets.
    connect(m_chart, &CChart::rightClicked, this, [this](const QPoint& globalPos, chart::sChartHit) {
        double x = 0, y = 0;
        const bool inside = m_chart->pixelToData(QPointF(m_chart->mapFromGlobal(globalPos)), x, y);
        QMenu menu(this);
        QAction* first = menu.addAction(text(kTextMarker1));
        QAction* second = menu.addAction(text(kTextMarker2));
        QAction* none = menu.addAction(text(kTextNoMarkers));
        first->setEnabled(inside);
        second->setEnabled(inside);
        QAction* chosen = menu.exec(globalPos);
        if (chosen == first || chosen == second)
            setMarker(chosen == first ? 0 : 1, x);
        else if (chosen == none) {
            // Removing clears both markers, and each setMarker call rebuilds legend and chart.
            setMarker(0, std::nullopt);
            setMarker(1, std::nullopt);
        }
    });
    // Lets eventFilter see the chart's Leave event to end the hover readout.
    m_chart->installEventFilter(this);
    // Starts with a ten-minute window and no curves, so retranslate can select the matching combo
    // entry from m_timeline.Points().
    m_timeline.Reset(m_clock(), qrn::CPlotTimeline::kTenMinutes, {}, false, true);
    retranslate();
    // tick runs once a second, giving one point per curve and second.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CWidgetPEPlot::tick);
    m_timer.start();
}

// Drops the device subscriptions held under m_subscriber before the widget goes away.
CWidgetPEPlot::~CWidgetPEPlot() { m_subscriber.ReleaseAll(); }

// Reloads all texts and refills the combo. Its selection comes from the timeline's span when that
// span is one of kSpans, otherwise from the index it had before clearing.
void CWidgetPEPlot::retranslate()
{
    findChild<QLabel*>(QStringLiteral("spanLabel"))->setText(text(kTextSpan));
    // Read before clear(), which leaves no current item (-1); max turns that -1 into 0.
    const int current = std::max(0, m_span->currentIndex());
    m_span->clear();
    for (int id : {kTextTenMinutes, kTextOneHour, kTextFourHours})
        m_span->addItem(text(id));
    const auto* it = std::find(std::begin(kSpans), std::end(kSpans), m_timeline.Points());
    m_span->setCurrentIndex(it != std::end(kSpans) ? static_cast<int>(it - std::begin(kSpans)) : current);
    m_chart->setResetZoomText(text(kTextZoomReset));
    rebuildLegend();
}

// Does nothing when the span is unchanged. Otherwise it selects the matching combo entry, or
// leaves the combo alone for a width outside kSpans, and resets the timeline to the new width.
// restart then rebuilds the setups, resubscribes and refills from history. Example: setSpan(3600)
// during a 600 s window selects entry 1 and starts an hour window.
void CWidgetPEPlot::setSpan(int seconds)
{
    if (seconds == m_timeline.Points())
        return;
    const auto* it = std::find(std::begin(kSpans), std::end(kSpans), seconds);
    if (it != std::end(kSpans))
        m_span->setCurrentIndex(static_cast<int>(it - std::begin(kSpans)));
    m_timeline.Reset(m_clock(), seconds, {}, m_autoscale, true);
    restart();
}

// Compares device and value pair by pair in order. Only the same curves in the same order keep
// their collected points; for them only ranges, autoscale, colours and widths change. Any other
// set goes through restart, including an empty set replacing an empty one.
void CWidgetPEPlot::setCurves(CSubsArray curves, bool autoscale)
{
    const bool same = curves.size() == m_subs.size() &&
                      std::equal(curves.begin(), curves.end(), m_subs.begin(),
                                 [](const sSubs& a, const sSubs& b) { return a.sameCurve(b); });
    if (same && !m_subs.empty()) {
        m_subs = std::move(curves);
        std::vector<qrn::CPlotTimeline::sCurveSetup> setups;
        for (const sSubs& s : m_subs)
            setups.push_back({s.wmin, s.wmax});
        // SetRanges takes one setup per curve, in m_subs order.
        m_timeline.SetRanges(setups, autoscale);
        m_autoscale = autoscale;
        rebuildLegend();
        rebuildChart();
        return;
    }
    m_subs = std::move(curves);
    m_autoscale = autoscale;
    restart();
}

// Order matters: old subscriptions are released before new ones are taken, and the timeline is
// reset with the current span and new setups before history is copied in. Markers are cleared
// because their times belong to the old data. Curves without device or value still get a setup, so
// curve indices stay aligned with m_subs.
void CWidgetPEPlot::restart()
{
    m_subscriber.ReleaseAll();
    std::vector<qrn::CPlotTimeline::sCurveSetup> setups;
    for (const sSubs& s : m_subs) {
        setups.push_back({s.wmin, s.wmax});
        if (s.device && s.value)
            s.device->Model().Subscribe(m_subscriber, s.value, *s.device);
    }
    m_timeline.Reset(m_clock(), m_timeline.Points(), setups, m_autoscale, true);
    m_markers = {};
    fillFromHistory();
    m_chart->resetZoom();
    rebuildLegend();
    rebuildChart();
}

// For each curve with device and value, uses the first status-table slot with the same macro that
// keeps history. It copies as many samples as the smallest of window width, samples taken and
// history fill count allow, e.g. 600, 250 and 400 give 250. The samples are placed ending at the
// table's last sample time, with the table's kNoValue marking gaps.
void CWidgetPEPlot::fillFromHistory()
{
    for (std::size_t c = 0; c < m_subs.size(); ++c) {
        const sSubs& s = m_subs[c];
        if (!s.device || !s.value)
            continue;
        const qrn::CDeviceStatusTable& table = s.device->Reader().Table();
        for (int i = 0; i < qrn::CDeviceStatusTable::kEntryCount; ++i) {
            const qrn::sStatusSlot& slot = table.Slot(i);
            if (slot.macro != s.value->macro || !slot.history)
                continue;
            const int n = std::min({m_timeline.Points(), table.SamplesTaken(), slot.history->FillCount()});
            // With nothing to copy, break leaves this curve without history instead of trying
            // later slots.
            if (n <= 0)
                break;
            std::vector<double> samples(static_cast<std::size_t>(n));
            table.CopyHistory(i, samples);
            m_timeline.Fill(static_cast<int>(c), table.LastSampleTime(), samples, qrn::CDeviceStatusTable::kNoValue);
            break;
        }
    }
}

// Empty when the curve lacks device or value; curve must be a valid index into m_subs.
std::string CWidgetPEPlot::unitOf(int curve) const
{
    const sSubs& s = m_subs[std::size_t(curve)];
    return s.device && s.value ? s.device->Model().UnitText(s.value, *s.device) : std::string();
}

// Formats with the device model's number formatting; a gap (kNoValue) or a curve without device or
// value gives an empty string.
std::string CWidgetPEPlot::valueText(int curve, double value) const
{
    const sSubs& s = m_subs[std::size_t(curve)];
    if (!s.device || !s.value || value == qrn::CPlotTimeline::kNoValue)
        return {};
    return s.device->Model().NumberAsText(s.value, *s.device, value, false);
}

void CWidgetPEPlot::tick()
{
    if (m_subs.empty())
        return;
    qrn::CPlotTimeline::sTickInput input;
    for (const sSubs& s : m_subs) {
        std::optional<double> v;
        std::string shown = "???";
        if (s.device && s.value) {
            const qrn::CValueModel& model = s.device->Model();
            const qrn::CDeviceValue* variant = model.Variant(s.value, *s.device);
            double number = 0;
            if (variant && model.ValueAsNumber(variant, *s.device, number))
                v = number;
            if (variant)
                shown = model.UnitText(variant, *s.device);
        }
        input.values.push_back(v);
        input.shownUnits.push_back(shown);
        input.matrixUnits.push_back(s.value ? s.value->unit : std::string());
    }
    const std::int64_t now = m_clock();
    const auto result = m_timeline.Tick(now, input);
    // A full redraw or a percent-mode change rebuilds the chart. The legend is rebuilt only when
    // percent mode flipped, since that adds or removes the range column. Otherwise only points
    // from m_appended on are pushed to the chart.
    if (result.redrawAll || m_timeline.PercentMode() != m_lastPercent) {
        if (m_timeline.PercentMode() != m_lastPercent)
            rebuildLegend();
        rebuildChart();
    } else {
        appendNewPoints();
    }
    // The range column follows every widened range (autoscale), not only a new legend.
    if (m_timeline.PercentMode() && result.redrawAll)
        updateLegend();
    // Without hover the value column follows the current time.
    if (!m_mouseOver)
        showReadout(static_cast<double>(now));
    else
        showReadout(m_mouseTime);
}

void CWidgetPEPlot::updateAxis()
{
    auto& model = m_chart->model();
    const auto axis = m_timeline.Axis();
    double lo = axis.min, hi = axis.max;
    if (hi <= lo) {
        const double pad = lo == 0 ? 1 : std::abs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    model.fixedY = {lo, hi};
    model.fixedX = {static_cast<double>(m_timeline.WindowStart()),
                    static_cast<double>(m_timeline.WindowStart() + m_timeline.Points())};
    std::string title;
    if (m_timeline.PercentMode())
        title = qrn::LoadText(kTextPercent);
    else if (!m_subs.empty()) {
        title = unitOf(0);
        if (title == "???")
            title.clear();
    }
    model.yLabel = title;
}

// Rebuilds every curve from point 0 to the newest point and stores that count in m_appended for
// appendNewPoints. It also stores the percent mode that tick compares against. Line width is
// lineType clamped to 1..6, and set markers become labelled vertical lines M1 and M2.
void CWidgetPEPlot::rebuildChart()
{
    m_lastPercent = m_timeline.PercentMode();
    auto& model = m_chart->model();
    model.curves.clear();
    model.lines.clear();
    // NewestPoint is empty before the first point; count is then 0 and the curves stay empty.
    const int count = m_timeline.NewestPoint() ? *m_timeline.NewestPoint() + 1 : 0;
    for (std::size_t c = 0; c < m_subs.size(); ++c) {
        chart::sCurve curve;
        curve.color = m_subs[c].color;
        curve.width = std::clamp(m_subs[c].lineType, 1, 6);
        curve.x.reserve(std::size_t(count));
        curve.y.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            curve.x.push_back(static_cast<double>(m_timeline.TimeOf(i)));
            curve.y.push_back(m_timeline.Display(static_cast<int>(c), i));
        }
        model.curves.push_back(std::move(curve));
    }
    m_appended = count;
    for (std::size_t m = 0; m < m_markers.size(); ++m)
        if (m_markers[m])
            model.lines.push_back({*m_markers[m], "M" + std::to_string(m + 1), kMarkerColor});
    updateAxis();
    m_chart->rebuild();
}

// Sends only points m_appended..newest to each curve, sharing one x vector. With m_appended 5 and
// newest 7 it appends points 5, 6 and 7, then sets m_appended to 8. Nothing happens without points
// or when newest is below m_appended.
void CWidgetPEPlot::appendNewPoints()
{
    if (!m_timeline.NewestPoint())
        return;
    const int newest = *m_timeline.NewestPoint();
    if (newest < m_appended)
        return;
    std::vector<double> x, y;
    for (int i = m_appended; i <= newest; ++i)
        x.push_back(static_cast<double>(m_timeline.TimeOf(i)));
    for (std::size_t c = 0; c < m_subs.size(); ++c) {
        y.clear();
        for (int i = m_appended; i <= newest; ++i)
            y.push_back(m_timeline.Display(static_cast<int>(c), i));
        m_chart->appendPoints(static_cast<int>(c), x.data(), y.data(), x.size());
    }
    m_appended = newest + 1;
    // With both markers set, new points can fall between them, so the statistics cells are
    // recomputed.
    if (m_markers[0] && m_markers[1])
        updateLegend();
}

// Indices other than 0 and 1 are ignored, and an empty time removes the marker. The legend is
// rebuilt because its statistics columns exist only while both markers are set.
void CWidgetPEPlot::setMarker(int which, std::optional<double> time)
{
    if (which < 0 || which > 1)
        return;
    m_markers[std::size_t(which)] = time;
    rebuildLegend();
    rebuildChart();
}

// Columns are device, name, value, then range only in percent mode, unit, and difference, minimum,
// maximum and average only with both markers. Every cell gets an item in the curve's colour so
// later setText calls find one. Names come from the value's texts in the first curve device's
// matrix language, 0 without a device.
void CWidgetPEPlot::rebuildLegend()
{
    QStringList header = {text(kTextDevice), text(kTextName), text(kTextValue)};
    if (m_timeline.PercentMode())
        header << text(kTextRange);
    header << text(kTextUnit);
    if (m_markers[0] && m_markers[1])
        header << text(kTextDifference) << text(kTextMinimum) << text(kTextMaximum) << text(kTextAverage);
    m_legend->clear();
    m_legend->setColumnCount(header.size());
    m_legend->setHorizontalHeaderLabels(header);
    m_legend->setRowCount(static_cast<int>(m_subs.size()));
    const int language = m_subs.empty() || !m_subs[0].device ? 0 : m_subs[0].device->Model().Matrix().language();
    for (std::size_t c = 0; c < m_subs.size(); ++c) {
        const sSubs& s = m_subs[c];
        // Forces full alpha, since the curve colour is kept without an alpha byte.
        const QColor color(QRgb(0xFF000000u | s.color));
        for (int col = 0; col < header.size(); ++col) {
            auto* item = new QTableWidgetItem;
            item->setForeground(color);
            m_legend->setItem(static_cast<int>(c), col, item);
        }
        m_legend->item(int(c), 0)->setText(s.device ? QString::fromStdString(s.device->Name()) : QString());
        m_legend->item(int(c), 1)->setText(s.value ? QString::fromStdString(s.value->texts[std::size_t(language)]) : QString());
    }
    updateLegend();
    m_legend->resizeColumnsToContents();
}

// Fills range, unit and statistics cells. The unit column is 4 in percent mode, after the range
// column, and 3 otherwise, matching rebuildLegend's order. The loop stops at whichever of m_subs
// and the timeline has fewer curves.
void CWidgetPEPlot::updateLegend()
{
    const bool percent = m_timeline.PercentMode();
    const int unitColumn = percent ? 4 : 3;
    for (int c = 0; c < static_cast<int>(m_subs.size()) && c < m_timeline.CurveCount(); ++c) {
        const sSubs& s = m_subs[std::size_t(c)];
        if (percent) {
            const auto r = m_timeline.CurveRange(c);
            // The range is shown only for plain numbers, not for menu or hexadecimal values.
            const bool plain = s.value && s.value->type != qrn::EValueType::Menue && !s.value->isHexadecimal;
            m_legend->item(c, 3)->setText(plain ? QStringLiteral("%1 - %2").arg(QString::fromStdString(valueText(c, r.min)),
                                                                             QString::fromStdString(valueText(c, r.max)))
                                                : QString());
        }
        m_legend->item(c, unitColumn)->setText(QString::fromStdString(unitOf(c)));
        // The statistics are written only when the legend really has their four columns after the
        // unit column.
        if (m_markers[0] && m_markers[1] && m_legend->columnCount() > unitColumn + 4) {
            const auto a = m_timeline.IndexAt(*m_markers[0]);
            const auto b = m_timeline.IndexAt(*m_markers[1]);
            // If either marker time has no index in the window, st stays default-constructed.
            qrn::CPlotTimeline::sStats st;
            if (a && b)
                st = m_timeline.Stats(c, *a, *b);
            auto show = [&](int col, std::optional<double> v) {
                m_legend->item(c, unitColumn + col)->setText(v ? QString::fromStdString(valueText(c, *v)) : QString());
            };
            show(1, st.difference);
            show(2, st.min);
            show(3, st.max);
            show(4, st.average);
        }
    }
}

// Writes each curve's raw value at the given time into the value column. Times from half a second
// before the first value to half a second after the newest point count; outside that, or without
// points, the cell is cleared. The index is capped at the newest point, so a time just past it
// reads the last sample.
void CWidgetPEPlot::showReadout(std::optional<double> time)
{
    const auto newest = m_timeline.NewestPoint();
    const auto first = m_timeline.FirstValueTime();
    for (int c = 0; c < static_cast<int>(m_subs.size()) && c < m_legend->rowCount(); ++c) {
        QString shown;
        if (time && newest && first && *time >= static_cast<double>(*first) - 0.5 &&
            *time <= static_cast<double>(m_timeline.TimeOf(*newest)) + 0.5) {
            if (const auto index = m_timeline.IndexAt(*time))
                shown = QString::fromStdString(valueText(c, m_timeline.Raw(c, std::min(*index, *newest))));
        }
        if (QTableWidgetItem* item = m_legend->item(c, 2))
            item->setText(shown);
    }
}

// Ends the hover readout when the mouse leaves the chart; the event is still passed on to QWidget.
bool CWidgetPEPlot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_chart && event->type() == QEvent::Leave) {
        m_mouseOver = false;
        m_mouseTime.reset();
    }
    return QWidget::eventFilter(watched, event);
}

// Builds one export column per curve, left empty for curves without device or value. A filled
// column has the device name, the text in the matrix language and the file unit. Its formatter
// formats numbers like the model and swaps '.' for ',' when decimalComma is set, e.g. 12.5 becomes
// 12,5. The formatter captures the model by reference and is used by BuildPlotCsv within this
// call.
std::string CWidgetPEPlot::csvText(const qrn::sPlotCsvOptions& options, bool decimalComma) const
{
    std::vector<qrn::sPlotCsvColumn> columns;
    for (std::size_t c = 0; c < m_subs.size(); ++c) {
        const sSubs& s = m_subs[c];
        qrn::sPlotCsvColumn column;
        if (s.device && s.value) {
            const qrn::CValueModel& model = s.device->Model();
            column.device = s.device->Name();
            column.text = s.value->texts[std::size_t(model.Matrix().language())];
            column.unit = model.UnitTextForFile(s.value, *s.device);
            column.format = [&model, device = s.device, value = s.value, decimalComma](double v) {
                std::string t = model.NumberAsText(value, *device, v, false);
                if (decimalComma)
                    std::replace(t.begin(), t.end(), '.', ',');
                return t;
            };
        }
        columns.push_back(std::move(column));
    }
    return qrn::BuildPlotCsv(m_timeline, columns, options, qrn::LocalTimeText);
}

} // namespace qrn::ui
