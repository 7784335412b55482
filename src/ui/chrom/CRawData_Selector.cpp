/*
 * Drives the chromatogram selector. Two grids show the device list and the archive-folder list of
 * a CChromRetrieval, and the chart shows channel curves of the chromatograms marked as shown, up
 * to kMaxCurves. Background retrieval work only wakes the UI thread, where pump takes the result
 * and the grids are rebuilt. Every change to what is shown goes through refreshCurves, which loads
 * files, builds or drops the difference chromatogram, reassigns chart slots, and updates the
 * legend, print table and grid marks. m_shown, m_minuend, m_subtrahend and m_difference hold the
 * display state, and dropFromDisplay clears it for chromatograms that leave the lists.
 */
#include "ui/chrom/CRawData_Selector.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/chrom/ChromExport.h"
#include "core/chrom/ChromNetCdf.h"
#include "core/chrom/ChromReadout.h"
#include "ui/charts/CChart.h"
#include "ui/chrom/CChromShifter.h"
#include "ui/chrom/CChromTreeGridCtrl.h"
#include "ui/rawdata/CWidgetPERawData.h"
#include "ui/rawdata/ChartPalette.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace qrn::ui {

namespace {

// Loads a text by number from the application's text table.
QString text(int id) { return QString::fromStdString(qrn::LoadText(id)); }

// Loads a text by number and fills its placeholders with args.
QString fill(int id, std::vector<std::string> args)
{
    return QString::fromStdString(qrn::FillText(qrn::LoadText(id), args));
}

QColor colourOf(const qrn::sChromChannel& channel)
{
    // Channel colours are kept as the device world writes them: 0x00BBGGRR.
    const auto bgr = static_cast<std::uint32_t>(channel.colour);
    // The low byte is red: 0x000000FF gives pure red.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::int32_t bgrOf(const QColor& colour)
{
    // Inverse of colourOf: red goes to the low byte and alpha is dropped.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8)
                                     | (static_cast<std::uint32_t>(colour.blue()) << 16));
}

QString whenText(const qrn::CChrom& c)
{
    // A difference chromatogram is named by a fixed text instead of its time.
    if (c.isDifference)
        return text(1706);
    return QDateTime::fromSecsSinceEpoch(c.time).toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss"));
}

} // namespace

// Fills only the services left unset, with message boxes and file dialogs, so preset ones are
// kept. trash gets no default, so deleteMarked does nothing unless the caller supplies one.
void completeChromSelectorServices(sChromSelectorServices& s)
{
    const QString caption = text(62);
    if (!s.askYesNoCancel)
        s.askYesNoCancel = [caption](QWidget* parent, const QString& question) {
            const auto answer = QMessageBox::warning(parent, caption, question,
                                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Yes maps to 1 and No to 0; anything else, Cancel or closing the box, maps to -1.
            return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
        };
    if (!s.askYesNo)
        s.askYesNo = [caption](QWidget* parent, const QString& question) {
            return QMessageBox::question(parent, caption, question) == QMessageBox::Yes;
        };
    if (!s.warn)
        s.warn = [caption](QWidget* parent, const QString& message) { QMessageBox::warning(parent, caption, message); };
    if (!s.saveFileName)
        s.saveFileName = [](QWidget* parent, const QString& proposed) {
            return QFileDialog::getSaveFileName(parent, text(547), proposed,
                                                QStringLiteral("CSV (*.csv);;AIA/ANDI netCDF (*.cdf)"));
        };
    if (!s.chooseColour)
        s.chooseColour = [](QWidget* parent, const QColor& initial) { return QColorDialog::getColor(initial, parent); };
    if (!s.openFolder)
        s.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
}

CRawData_Selector::CRawData_Selector(CWidgetPERawData& chart, qrn::sChromDeviceAddress device, std::string pcFolder,
                                     sChromSelectorServices services, QWidget* parent)
    : QWidget(parent), m_chart(chart), m_services(std::move(services))
{
    // Completed before anything below can reach a service.
    completeChromSelectorServices(m_services);
    std::error_code ignored;
    // A failure here is ignored; the folder button creates the folder again.
    std::filesystem::create_directories(pcFolder, ignored);
    m_retrieval = std::make_unique<qrn::CChromRetrieval>(std::move(device), pcFolder);
    // The worker only wakes the UI thread; the result is taken there.
    m_retrieval->setWakeUp([this] { QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    m_filesLabel = new QLabel(text(1737), this);
    top->addWidget(m_filesLabel);
    m_status = new QLabel(this);
    top->addWidget(m_status, 1);
    m_refresh = new QPushButton(text(1736), this);
    top->addWidget(m_refresh);
    layout->addLayout(top);
    m_gridGc = new CChromTreeGridCtrl(this);
    m_gridGc->setObjectName(QStringLiteral("GRID_GC"));
    layout->addWidget(m_gridGc, 1);
    auto* copyRow = new QHBoxLayout;
    m_copy = new QPushButton(this);
    copyRow->addWidget(m_copy);
    m_progress = new QProgressBar(this);
    m_progress->hide();
    copyRow->addWidget(m_progress, 1);
    layout->addLayout(copyRow);
    auto* folderRow = new QHBoxLayout;
    m_directory = new QLabel(this);
    m_directory->setText(QString::fromStdString(m_retrieval->pcFolder()));
    m_directory->setToolTip(m_directory->text());
    folderRow->addWidget(m_directory, 1);
    m_openFolder = new QPushButton(QStringLiteral("…"), this);
    folderRow->addWidget(m_openFolder);
    layout->addLayout(folderRow);
    m_gridPc = new CChromTreeGridCtrl(this);
    m_gridPc->setObjectName(QStringLiteral("GRID_PC"));
    m_gridPc->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_gridPc, 1);
    auto* boxes = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        // Box 0 has a loaded text; boxes 1 and 2 are labelled with the channel numbers 2 and 3.
        m_curveBoxes[static_cast<std::size_t>(k)] = new QCheckBox(k == 0 ? text(1738) : QString::number(k + 1), this);
        m_curveBoxes[static_cast<std::size_t>(k)]->setChecked(true);
        boxes->addWidget(m_curveBoxes[static_cast<std::size_t>(k)]);
        connect(m_curveBoxes[static_cast<std::size_t>(k)], &QCheckBox::toggled, this, [this, k](bool on) { setCurveBox(k, on); });
    }
    layout->addLayout(boxes);
    auto* boxes2 = new QHBoxLayout;
    m_peaks = new QCheckBox(text(1739), this);
    m_peaks->setChecked(true);
    m_multiple = new QCheckBox(text(1740), this);
    boxes2->addWidget(m_peaks);
    boxes2->addWidget(m_multiple);
    layout->addLayout(boxes2);

    // Both grids point into lists owned by m_retrieval and are rebuilt from them after each
    // change.
    m_gridGc->bind(&m_retrieval->deviceList());
    m_gridPc->bind(&m_retrieval->pcList());

    connect(m_refresh, &QPushButton::clicked, this, &CRawData_Selector::refresh);
    connect(m_copy, &QPushButton::clicked, this, &CRawData_Selector::copyOrCancel);
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        std::error_code error;
        // Created first so the open request finds the folder, then rescanned.
        std::filesystem::create_directories(m_retrieval->pcFolder(), error);
        m_services.openFolder(QString::fromStdString(m_retrieval->pcFolder()));
        scanPcFolder();
    });
    connect(m_peaks, &QCheckBox::toggled, this, &CRawData_Selector::setPeaksShown);
    connect(m_multiple, &QCheckBox::toggled, this, &CRawData_Selector::setMultiple);
    connect(m_gridGc, &CChromTreeGridCtrl::unlistedGroupOpened, this, [this](const QString& group) {
        // The controls are updated only when listDate returns true.
        if (m_retrieval->listDate(group.toStdString()))
            updateControls();
    });
    connect(m_gridGc, &QTreeWidget::itemSelectionChanged, this, &CRawData_Selector::updateControls);
    for (CChromTreeGridCtrl* grid : {m_gridGc, m_gridPc}) {
        connect(grid, &CChromTreeGridCtrl::shownToggled, this, [this, grid](std::shared_ptr<qrn::CChrom> c, bool on) {
            if (!setShown(c, on))
                grid->rebuild(); // refused: the box goes back
        });
        connect(grid, &CChromTreeGridCtrl::chromActivated, this, [this](std::shared_ptr<qrn::CChrom> c) {
            // A double click toggles the chromatogram in multiple mode; otherwise it replaces the
            // display with that chromatogram.
            if (m_multiple->isChecked())
                setShown(c, !c->shown);
            else
                showAlone(c);
        });
    }
    connect(m_gridPc, &QWidget::customContextMenuRequested, this, &CRawData_Selector::pcContextMenu);

    // A change in the archive folder triggers a rescan. Besides the wake-up, the one-second timer
    // also pumps and refreshes the button and progress.
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(QString::fromStdString(m_retrieval->pcFolder()));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scanPcFolder(); });
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        pump();
        updateControls();
    });
    m_timer->start(1000);

    m_chart.setupChart(text(1697));
    m_chart.setXAxis(QString(), true);
    // The read-out lives in the legend table; the right button pans a zoomed chromatogram and a
    // right click on a legend row opens that curve's menu.
    m_chart.chart().setRightButtonPans(true);
    m_chart.chart().model().cursorBox = false;
    // The chart's x is the time in seconds; y is not used for the read-out.
    connect(&m_chart.chart(), &CChart::mouseMoved, this, [this](double x, double) { setCursorTime(x); });
    connect(&m_chart.chart(), &CChart::mouseLeft, this, [this] { setCursorTime(std::nullopt); });
    connect(&m_chart.chart(), &CChart::rightClicked, this, [this](const QPoint& globalPos, chart::sChartHit hit) {
        const int row = CWidgetPERawData::legendRowOf(hit);
        // Hits that are not legend rows open no menu.
        if (row < 0)
            return;
        QMenu menu(this);
        fillLegendMenu(menu, row, globalPos);
        if (!menu.isEmpty())
            menu.exec(globalPos);
    });
    scanPcFolder();
    refresh();
    updateControls();
}

CRawData_Selector::~CRawData_Selector()
{
    // The retrieval joins its worker before the widgets it wakes go.
    m_retrieval.reset();
}

// Takes the worker's result on the UI thread; when pump returns false nothing is rebuilt.
void CRawData_Selector::pump()
{
    if (!m_retrieval->pump())
        return;
    dropFromDisplay({}); // the device list may have dropped entries
    m_gridGc->rebuild();
    m_gridPc->rebuild();
    updateControls();
    emit listsChanged();
}

void CRawData_Selector::refresh()
{
    // The progress bar appears only when refresh starts work; updateControls hides it once the
    // retrieval is no longer busy.
    if (m_retrieval->refresh())
        m_progress->show();
    updateControls();
}

void CRawData_Selector::copyOrCancel()
{
    // While busy the button cancels; the result is pumped at once and both grids rebuilt.
    if (m_retrieval->busy()) {
        m_retrieval->cancel();
        pump();
        m_gridGc->rebuild();
        m_gridPc->rebuild();
        updateControls();
        return;
    }
    if (m_retrieval->pcFolder().empty()) {
        m_services.warn(this, text(1694));
        return;
    }
    const auto plan = m_retrieval->planCopy(m_gridGc->marked());
    if (plan.chromatograms.empty())
        return;
    // With no existing files nothing is asked and overwrite stays true. Otherwise Cancel aborts,
    // Yes passes true and No passes false.
    bool overwrite = true;
    if (plan.existing > 0) {
        const int answer = m_services.askYesNoCancel(this, fill(1692, {m_retrieval->pcFolder()}));
        if (answer < 0)
            return;
        overwrite = answer > 0;
    }
    if (m_retrieval->startCopy(plan, overwrite) > 0) {
        // Progress runs 0..1000; updateControls sets it from copyPosition over copyTotal.
        m_progress->setRange(0, 1000);
        m_progress->setValue(0);
        m_progress->show();
    }
    updateControls();
}

void CRawData_Selector::scanPcFolder()
{
    // The chromatograms returned by the scan are handled as dropped and taken off the chart before
    // the grids are rebuilt.
    dropFromDisplay(m_retrieval->scanPcFolder());
    m_gridPc->rebuild();
    m_gridGc->rebuild();
    updateControls();
    emit listsChanged();
}

// Takes chromatograms off the display: out of m_shown with their flag cleared, and out of the
// difference pair. The chart refreshes only if something changed.
void CRawData_Selector::dropFromDisplay(const std::vector<std::shared_ptr<qrn::CChrom>>& dropped)
{
    if (dropped.empty())
        return;
    bool changed = false;
    for (const auto& c : dropped) {
        const auto it = std::find(m_shown.begin(), m_shown.end(), c);
        if (it != m_shown.end()) {
            c->shown = false;
            m_shown.erase(it);
            changed = true;
        }
        // Clearing either input makes refreshCurves discard the difference built from them.
        if (c == m_minuend || c == m_subtrahend) {
            m_minuend = m_minuend == c ? nullptr : m_minuend;
            m_subtrahend = m_subtrahend == c ? nullptr : m_subtrahend;
            changed = true;
        }
    }
    if (changed)
        refreshCurves();
}

int CRawData_Selector::checkedBoxes() const
{
    // Counts the checked channel boxes, 0 to 3.
    return static_cast<int>(std::count_if(m_curveBoxes.begin(), m_curveBoxes.end(), [](QCheckBox* b) { return b->isChecked(); }));
}

int CRawData_Selector::plottedChromatograms() const
{
    // One chromatogram can give several curves, so distinct chromatograms are counted.
    std::vector<const qrn::CChrom*> seen;
    for (const sCurve& c : m_curves)
        if (std::find(seen.begin(), seen.end(), c.chrom.get()) == seen.end())
            seen.push_back(c.chrom.get());
    return static_cast<int>(seen.size());
}

bool CRawData_Selector::roomForOneMore() const
{
    // Each further chromatogram is assumed to add one curve per checked box; e.g. with 3 boxes
    // checked and 1 plotted, 3 × 2 = 6 must not exceed kMaxCurves.
    if (checkedBoxes() * (plottedChromatograms() + 1) <= kMaxCurves)
        return true;
    // const_cast only supplies the dialog parent from this const method.
    m_services.warn(const_cast<CRawData_Selector*>(this), fill(3520, {std::to_string(kMaxCurves)}));
    return false;
}

bool CRawData_Selector::setShown(const std::shared_ptr<qrn::CChrom>& chrom, bool on)
{
    // Null or no change counts as accepted, so the calling handler does not rebuild its grid.
    if (!chrom || chrom->shown == on)
        return true;
    if (on) {
        // Returning false makes the grid handler rebuild, which unticks the box.
        if (chrom->loadState == qrn::CChrom::kOnDevice || chrom->loadState == qrn::CChrom::kRequested)
            return false; // not in the archive (yet)
        if (!roomForOneMore())
            return false;
        m_shown.push_back(chrom);
    } else {
        std::erase(m_shown, chrom);
        // Hiding the difference also clears the minuend and subtrahend.
        if (chrom == m_difference)
            hideDifference();
    }
    chrom->shown = on;
    refreshCurves();
    m_gridPc->rebuild();
    return true;
}

// Clears the difference and every shown chromatogram first, so at most this one is drawn
// afterwards.
void CRawData_Selector::showAlone(const std::shared_ptr<qrn::CChrom>& chrom)
{
    hideDifference();
    for (const auto& c : m_shown)
        c->shown = false;
    m_shown.clear();
    // Only chromatograms on disk, or with a loadState from kFailed upward, are shown; this relies
    // on the order of the CChrom load states.
    if (chrom && (chrom->loadState == qrn::CChrom::kOnDisk || chrom->loadState >= qrn::CChrom::kFailed)) {
        chrom->shown = true;
        m_shown.push_back(chrom);
    }
    refreshCurves();
    m_gridPc->rebuild();
}

bool CRawData_Selector::setMinuend(const std::shared_ptr<qrn::CChrom>& chrom)
{
    // The room check is skipped while a difference chromatogram exists.
    if (!m_difference && !roomForOneMore())
        return false;
    m_minuend = chrom;
    refreshCurves();
    return true;
}

bool CRawData_Selector::setSubtrahend(const std::shared_ptr<qrn::CChrom>& chrom)
{
    if (!m_difference && !roomForOneMore())
        return false;
    m_subtrahend = chrom;
    refreshCurves();
    return true;
}

void CRawData_Selector::hideDifference()
{
    if (m_difference)
        std::erase(m_shown, m_difference);
    m_difference.reset();
    m_minuend.reset();
    m_subtrahend.reset();
    refreshCurves();
}

// The box states are read in refreshCurves, so the arguments go unused.
void CRawData_Selector::setCurveBox(int, bool)
{
    refreshCurves();
}

void CRawData_Selector::setPeaksShown(bool)
{
    refreshCurves();
}

void CRawData_Selector::setMultiple(bool on)
{
    // Only toggles the shown columns; double clicks read m_multiple when they happen.
    m_gridGc->setMultiple(on);
    m_gridPc->setMultiple(on);
}

void CRawData_Selector::refreshCurves()
{
    // Load what is to be drawn; a file that fails says so once and stays unloaded.
    std::vector<std::shared_ptr<qrn::CChrom>> wanted = m_shown;
    // The minuend and subtrahend are loaded even when not shown, because the difference needs
    // both.
    for (const auto& c : {m_minuend, m_subtrahend})
        if (c)
            wanted.push_back(c);
    for (const auto& c : wanted) {
        if (c->loadState != qrn::CChrom::kOnDisk)
            continue;
        const std::string message = c->load();
        if (!message.empty())
            m_services.warn(this, QString::fromStdString(message));
        else if (!c->warning().empty())
            m_services.warn(this, QString::fromStdString(c->warning()));
    }
    // A difference is built once, when both inputs are loaded, and it joins m_shown like any
    // chromatogram.
    if (m_minuend && m_subtrahend && !m_difference && m_minuend->loadState == qrn::CChrom::kLoaded
        && m_subtrahend->loadState == qrn::CChrom::kLoaded) {
        std::unique_ptr<qrn::CChrom> difference;
        const std::string message = qrn::CChrom::difference(*m_minuend, *m_subtrahend, difference);
        if (message.empty()) {
            m_difference = std::move(difference);
            m_difference->shown = true;
            m_shown.push_back(m_difference);
        } else {
            m_services.warn(this, QString::fromStdString(message));
            // Dropping the subtrahend stops the same failing difference being retried on every
            // refresh.
            m_subtrahend.reset();
        }
    } else if ((!m_minuend || !m_subtrahend) && m_difference) {
        std::erase(m_shown, m_difference);
        m_difference.reset();
    }

    // Curves are rebuilt in m_shown order, channel 1 to 3. An index in m_curves is also the chart
    // slot and the legend row.
    m_curves.clear();
    std::vector<CWidgetPERawData::sPeakMark> marks;
    for (const auto& c : m_shown) {
        if (c->loadState != qrn::CChrom::kLoaded)
            continue;
        for (int k = 0; k < 3; ++k) {
            qrn::sChromChannel& channel = c->channels[static_cast<std::size_t>(k)];
            if (channel.points == 0 || !m_curveBoxes[static_cast<std::size_t>(k)]->isChecked())
                continue;
            if (static_cast<int>(m_curves.size()) >= kMaxCurves)
                break; // a seventh curve is never drawn
            // A channel with a negative colour takes the next palette colour and keeps it;
            // m_colourIndex wraps by modulo.
            if (channel.colour < 0)
                channel.colour = static_cast<std::int32_t>(kChartPalette[m_colourIndex++ % kChartPalette.size()]);
            m_curves.push_back({c, k});
            if (m_peaks->isChecked())
                for (int p = 0; p < channel.peakCount; ++p) {
                    const qrn::sPeak& peak = channel.peaks[p];
                    // Peak times move with the channel's time shift, while the mark's value is
                    // read at the unshifted retention time.
                    marks.push_back({peak.start + channel.timeShift, peak.stop + channel.timeShift,
                                     peak.retention + channel.timeShift, channel.valueAt(peak.retention),
                                     QString::fromStdString(peak.name)});
                }
        }
    }
    // Slots beyond the curves are cleared, so a curve from the previous refresh does not stay
    // drawn.
    for (int slot = 0; slot < kMaxCurves; ++slot) {
        if (slot >= static_cast<int>(m_curves.size())) {
            m_chart.clearCurve(slot);
            continue;
        }
        const sCurve& curve = m_curves[static_cast<std::size_t>(slot)];
        const qrn::sChromChannel& channel = curve.chrom->channels[static_cast<std::size_t>(curve.channel)];
        std::vector<double> values(static_cast<std::size_t>(channel.points));
        for (int i = 0; i < channel.points; ++i)
            values[static_cast<std::size_t>(i)] = channel.sample(i);
        m_chart.setCurveStyle(slot, colourOf(channel), 1);
        m_chart.setCurveName(slot, whenText(*curve.chrom) + QStringLiteral("  ") + fill(3525, {std::to_string(curve.channel + 1)}));
        // The x step is 1 / frequency; e.g. 20 Hz gives 0.05 s between samples.
        m_chart.setCurve(slot, values, 1.0 / channel.frequency, channel.timeShift);
    }
    m_chart.setPeakMarks(marks);
    // The placeholder title appears only on an empty chart.
    m_chart.setTitle(m_curves.empty() ? text(1697) : QString());
    m_chart.setDocumentTitle(chartTitle());
    updateLegend();
    updatePrintTable();
    // setDifferencePair rebuilds both grids, so their + and − marks follow the pair.
    m_gridGc->setDifferencePair(m_minuend.get(), m_subtrahend.get());
    m_gridPc->setDifferencePair(m_minuend.get(), m_subtrahend.get());
}

double CRawData_Selector::timeAxisMaximum() const
{
    // The longest drawn channel's duration, or 0 with no curves, which makes setCursorTime drop
    // every time.
    double maximum = 0;
    for (const sCurve& c : m_curves)
        maximum = std::max(maximum, c.chrom->channels[static_cast<std::size_t>(c.channel)].duration);
    return maximum;
}

void CRawData_Selector::setCursorTime(std::optional<double> t)
{
    // A time outside [0, longest duration) counts as no cursor.
    if (t && (*t < 0 || *t >= timeAxisMaximum()))
        t.reset();
    // An unchanged cursor skips rebuilding the legend on every mouse move.
    if (t == m_cursorTime)
        return;
    m_cursorTime = t;
    updateLegend();
}

void CRawData_Selector::updateLegend()
{
    std::vector<QStringList> rows;
    std::vector<QColor> colours;
    for (const sCurve& c : m_curves) {
        const qrn::sChromChannel& channel = c.chrom->channels[static_cast<std::size_t>(c.channel)];
        QStringList row;
        // Each row has the same cells: date, time, channel and four read-out cells, which stay
        // blank without a cursor. A difference shows its text and an empty time cell.
        if (c.chrom->isDifference) {
            row << text(1706) << QString();
        } else {
            const QDateTime when = QDateTime::fromSecsSinceEpoch(c.chrom->time);
            row << when.toString(QStringLiteral("dd.MM.yyyy")) << when.toString(QStringLiteral("HH:mm:ss"));
        }
        row << fill(3525, {std::to_string(c.channel + 1)});
        if (m_cursorTime) {
            const qrn::sChromReadout r = qrn::ChromReadoutAt(channel, *m_cursorTime);
            row << QString::fromStdString(r.time) << QString::fromStdString(r.value) << QString::fromStdString(r.peak)
                << QString::fromStdString(r.retention);
        } else {
            row << QString() << QString() << QString() << QString();
        }
        rows.push_back(row);
        colours.push_back(colourOf(channel));
    }
    m_chart.setLegendTable(rows, colours);
}

void CRawData_Selector::updatePrintTable()
{
    // The peak tables of every chromatogram drawn, channel by channel as drawn.
    CWidgetPERawData::sPrintTable table;
    QString columns = text(3511);
    // Each %% in the loaded header text becomes %, and ; separates its column names.
    columns.replace(QStringLiteral("%%"), QStringLiteral("%"));
    table.header << text(912) << columns.split(QLatin1Char(';'));
    const auto number = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    std::vector<const qrn::CChrom*> done;
    for (const sCurve& c : m_curves) {
        // Each chromatogram is listed once, even when several of its channels are drawn.
        if (std::find(done.begin(), done.end(), c.chrom.get()) != done.end())
            continue;
        done.push_back(c.chrom.get());
        for (const qrn::sPeakArea& area : qrn::ChromPeakAreas(*c.chrom)) {
            // Peaks of channels not drawn, whether left out by box or by the curve limit, are
            // skipped.
            const bool drawn = std::any_of(m_curves.begin(), m_curves.end(), [&](const sCurve& other) {
                return other.chrom == c.chrom && other.channel == area.channel;
            });
            if (!drawn)
                continue;
            table.rows.push_back({whenText(*c.chrom), QString::number(area.channel + 1),
                                  QString::fromStdString(area.peak->name), number(area.peak->start, 2),
                                  number(area.peak->stop, 2), number(area.peak->retention, 2), number(area.area, 1),
                                  number(area.percent, 2)});
        }
    }
    m_chart.setPrintTable(std::move(table));
}

void CRawData_Selector::fillLegendMenu(QMenu& menu, int row, const QPoint& globalPos)
{
    if (row < 0 || row >= static_cast<int>(m_curves.size()))
        return;
    // Copied, so the shifter action keeps this curve even after m_curves changes.
    const sCurve curve = m_curves[static_cast<std::size_t>(row)];
    menu.addAction(text(3530), this, [this, curve, globalPos] { openShifter(curve.chrom, curve.channel, globalPos); });
    menu.addAction(text(61), this, [this, row] { chooseCurveColour(row); });
    menu.addAction(fill(3533, {whenText(*curve.chrom).toStdString()}), this, [this, row] { hideChromatogramOf(row); });
    menu.addAction(text(3534), this, &CRawData_Selector::hideAll);
}

void CRawData_Selector::chooseCurveColour(int row)
{
    if (row < 0 || row >= static_cast<int>(m_curves.size()))
        return;
    const sCurve curve = m_curves[static_cast<std::size_t>(row)];
    qrn::sChromChannel& channel = curve.chrom->channels[static_cast<std::size_t>(curve.channel)];
    // QColorDialog returns an invalid colour on cancel, which leaves the channel unchanged.
    const QColor chosen = m_services.chooseColour(this, colourOf(channel));
    if (!chosen.isValid())
        return;
    // Stored in the layout colourOf reads, and kept from then on by refreshCurves.
    channel.colour = bgrOf(chosen);
    refreshCurves();
}

void CRawData_Selector::hideChromatogramOf(int row)
{
    if (row < 0 || row >= static_cast<int>(m_curves.size()))
        return;
    const auto chrom = m_curves[static_cast<std::size_t>(row)].chrom;
    // The difference goes through hideDifference, which also clears the minuend and subtrahend.
    if (chrom == m_difference)
        hideDifference();
    else
        setShown(chrom, false);
}

void CRawData_Selector::hideAll()
{
    if (m_difference)
        hideDifference();
    // Shown flags are cleared before m_shown is emptied, so the check boxes match after the
    // rebuild.
    for (const auto& c : m_shown)
        c->shown = false;
    m_shown.clear();
    refreshCurves();
    m_gridPc->rebuild();
}

void CRawData_Selector::changeEvent(QEvent* event)
{
    // Texts loaded by number are reloaded when the language changes.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CRawData_Selector::retranslate()
{
    m_filesLabel->setText(text(1737));
    m_refresh->setText(text(1736));
    m_curveBoxes[0]->setText(text(1738));
    m_peaks->setText(text(1739));
    m_multiple->setText(text(1740));
    m_gridGc->retranslate();
    m_gridPc->retranslate();
    // Titles, curve names and the legend carry texts too.
    refreshCurves();
    updateControls();
}

QString CRawData_Selector::chartTitle() const
{
    // The number of distinct drawn chromatograms decides the title: none, several, or the date of
    // the one.
    std::vector<const qrn::CChrom*> visible;
    for (const sCurve& c : m_curves)
        if (std::find(visible.begin(), visible.end(), c.chrom.get()) == visible.end())
            visible.push_back(c.chrom.get());
    const QString prefix = text(912) + QStringLiteral(": ");
    if (visible.empty())
        return prefix + QStringLiteral("<") + text(1698) + QStringLiteral(">");
    if (visible.size() > 1)
        return prefix + QStringLiteral("<") + text(1699) + QStringLiteral(">");
    return prefix + whenText(*visible.front());
}

void CRawData_Selector::deleteMarked()
{
    const auto marked = m_gridPc->marked();
    if (marked.empty() || !m_services.trash)
        return;
    if (!m_services.askYesNo(this, fill(3527, {std::to_string(marked.size())})))
        return;
    for (const auto& c : marked) {
        // Both the data file and the peak file are trashed. The first error stops everything, and
        // the folder is rescanned to show what is left.
        for (const std::string& path : {c->datPath, c->pksPath}) {
            const std::string error = m_services.trash(path);
            if (!error.empty()) {
                m_services.warn(this, QString::fromStdString(error));
                scanPcFolder();
                return;
            }
        }
    }
    scanPcFolder();
}

void CRawData_Selector::pcContextMenu(const QPoint& at)
{
    // Right-clicking empty space or a date row gives no chromatogram, leaving only the marked-row
    // and difference actions.
    const auto chrom = m_gridPc->chromAt(m_gridPc->itemAt(at));
    QMenu menu(this);
    const auto marked = m_gridPc->marked();
    if (!marked.empty())
        menu.addAction(QStringLiteral("%1 (%2)").arg(text(3521)).arg(marked.size()), this, &CRawData_Selector::deleteMarked);
    if (chrom) {
        // Each role is offered unless the chromatogram already holds that role.
        if (chrom != m_minuend)
            menu.addAction(text(3522), this, [this, chrom] { setMinuend(chrom); });
        if (chrom != m_subtrahend)
            menu.addAction(text(3523), this, [this, chrom] { setSubtrahend(chrom); });
    }
    if (m_minuend || m_subtrahend)
        menu.addAction(text(3524), this, &CRawData_Selector::hideDifference);
    // Shifting and export need loaded data, so they appear only for a shown, loaded chromatogram.
    if (chrom && chrom->shown && chrom->loadState == qrn::CChrom::kLoaded) {
        // Mapped once here, because the shifter opens after the menu has closed.
        const QPoint global = m_gridPc->viewport()->mapToGlobal(at);
        for (int k = 0; k < 3; ++k)
            if (chrom->channels[static_cast<std::size_t>(k)].points > 0)
                menu.addAction(QStringLiteral("%1 %2").arg(text(3530), fill(3525, {std::to_string(k + 1)})), this,
                               [this, chrom, k, global] { openShifter(chrom, k, global); });
        menu.addAction(text(3531), this, [this, chrom] {
            const QString path = m_services.saveFileName(this, QString::fromStdString(chrom->baseName) + QStringLiteral(".csv"));
            if (path.isEmpty())
                return;
            const std::string error = exportChromatogram(*chrom, path);
            if (!error.empty())
                m_services.warn(this, fill(3532, {error}));
        });
    }
    if (!menu.isEmpty())
        menu.exec(m_gridPc->viewport()->mapToGlobal(at));
}

// Opens a non-modal shifter at the given screen point; each slider move writes the channel's
// timeShift and redraws.
CChromShifter* CRawData_Selector::openShifter(const std::shared_ptr<qrn::CChrom>& chrom, int channel, const QPoint& at)
{
    // The shifter holds the chromatogram: a rescan meanwhile does not free the channel it moves.
    QPointer<CRawData_Selector> self(this);
    // The shift is still written after this widget is gone; the curves are redrawn only while it
    // exists.
    auto* shifter = new CChromShifter([self, chrom, channel](double seconds) {
        chrom->channels[static_cast<std::size_t>(channel)].timeShift = seconds;
        if (self)
            self->refreshCurves();
    }, this);
    shifter->move(at);
    shifter->show();
    return shifter;
}

std::string CRawData_Selector::exportChromatogram(const qrn::CChrom& chrom, const QString& path)
{
    // Only loaded data can be exported; the returned text ends up in the warning.
    if (chrom.loadState != qrn::CChrom::kLoaded)
        return "not loaded";
    const std::string target = path.toStdString();
    // A .cdf name writes netCDF; any other name writes CSV.
    if (path.endsWith(QStringLiteral(".cdf"), Qt::CaseInsensitive))
        return qrn::ExportChromNetCdf(target, chrom, 0);
    std::string error = qrn::writeFileAtomically(target, qrn::ChromTraceCsv(chrom));
    if (!error.empty())
        return error;
    // The peak table goes beside the trace: e.g. run.csv gives run_peaks.csv, and a name without
    // .csv gets _peaks.csv appended to the whole name.
    const std::string stem = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? target.substr(0, target.size() - 4) : target;
    return qrn::writeFileAtomically(stem + "_peaks.csv", qrn::ChromPeakCsv(chrom));
}

QString CRawData_Selector::copyButtonText() const
{
    QString label = text(702);
    // The marked count is shown only while nothing is queued.
    if (m_retrieval->queued() == 0)
        label += QStringLiteral(" (%1)").arg(m_gridGc->marked().size());
    return label;
}

bool CRawData_Selector::copyEnabled() const
{
    // Enabled while busy, so the button can cancel.
    return m_retrieval->busy() || !m_gridGc->marked().empty();
}

QString CRawData_Selector::statusText() const
{
    return QString::fromStdString(m_retrieval->statusText());
}

void CRawData_Selector::updateControls()
{
    m_copy->setText(copyButtonText());
    m_copy->setEnabled(copyEnabled());
    m_status->setText(statusText());
    m_status->setToolTip(QString::fromStdString(m_retrieval->statusReason()));
    // The copyTotal check rules out division by zero; e.g. 30 of 120 gives 250 of 1000.
    if (m_retrieval->queued() > 0 && m_retrieval->copyTotal() > 0)
        m_progress->setValue(static_cast<int>(1000 * m_retrieval->copyPosition() / m_retrieval->copyTotal()));
    if (!m_retrieval->busy())
        m_progress->hide();
}

} // namespace qrn::ui
