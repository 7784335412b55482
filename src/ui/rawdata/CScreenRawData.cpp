/*
 * Shows the raw Up and Down signals of up to eight paths of the chosen device as chart curves
 * (subset 2p + d), with a text report of the records' header values, and exports, prints and
 * records them. Every request goes out over the device's raw path channel, and its answer is
 * posted back to the GUI event loop and taken in by onAnswer(). A generation counter, raised on
 * each device or channel change, makes onAnswer() drop answers to older requests. A record that
 * parses is stored in m_raws, drawn with drawPath() and reflected in the report; while autosave
 * runs, each answer is also written to disk and the path is asked for again.
 */
#include "ui/rawdata/CScreenRawData.h"

#include "core/app/CAppSettings.h"
#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/pdf/CPdfWriter.h"
#include "ui/controls/CMessageBox.h"
#include "ui/rawdata/ChartPalette.h"
#include "ui/rawdata/CWidgetPERawData.h"
#include "ui/rawdata/CWidgetRawDataSelector.h"
#include "ui/shell/CShellContext.h"

#include <QApplication>
#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTemporaryFile>
#include <QToolButton>

namespace qrn::ui {

namespace {

// Turns a text id into a QString through LoadText().
QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}

// The built-in selector is at most this wide (less if the host is narrower) and always this tall.
constexpr int kSelectorWidth = 100;
constexpr int kSelectorHeight = 602;

// PDF placement of the chart image: 30 mm from the left and top edges, 150 mm wide.
constexpr double kPdfMargin = 30.0 * 72.0 / 25.4;
// 150 mm in points: 150 × 72 / 25.4 ≈ 425.2; the margin above works out the same way to about
// 85.04 points.
constexpr double kPdfImageWidth = 425.1975;

// Tabs of the report become spaces to the next multiple of eight columns on a PDF page.
std::string expandTabs(const std::string& line)
{
    std::string out;
    // A '\r' is dropped rather than copied, so a stray carriage return never reaches the page.
    for (char c : line) {
        if (c == '\t') {
            // do-while: a tab always adds at least one space, so "ab\t" becomes "ab" plus six
            // spaces (column 8), and a tab already at column 8 pads on to column 16.
            do
                out += ' ';
            while (out.size() % 8 != 0);
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

} // namespace

// m_device starts at kNoDevice, so the closing deviceChosen() call never returns early and always
// does the full reset and path count request.
CScreenRawData::CScreenRawData(CShellContext& shell, const sRawDataServices& services, DeviceHandle device,
                               QWidget* parent)
    : CScreen(true, parent)
    , m_shell(shell)
    , m_services(services)
    , m_device(kNoDevice)
    , m_host(new QWidget(this))
    , m_selector(new CWidgetRawDataSelector(m_host))
    , m_chart(new CWidgetPERawData(this))
    , m_countLabel(new QLabel(this))
{
    completeRawDataServices(m_services);
    // Path p takes palette colours 2p (Up) and 2p + 1 (Down), the same indexes as its curve
    // subsets: for path 3, colours 6 and 7.
    for (int p = 0; p < 8; ++p) {
        CRaw& raw = m_raws[static_cast<std::size_t>(p)];
        raw.path = p;
        raw.colour = {paletteColor(static_cast<std::size_t>(2 * p)), paletteColor(static_cast<std::size_t>(2 * p + 1))};
    }
    // Indexed in EButton order; updateButtons() later swaps the kAutosave icon between play and
    // stop.
    const std::array<QStyle::StandardPixmap, kButtonCount> icons{
        QStyle::SP_DesktopIcon,        QStyle::SP_DialogSaveButton, QStyle::SP_DialogOpenButton,
        QStyle::SP_FileIcon,           QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogResetButton,
        QStyle::SP_ArrowBack,          QStyle::SP_ComputerIcon,     QStyle::SP_DriveFDIcon,
        QStyle::SP_MediaPlay};
    for (int b = 0; b < kButtonCount; ++b) {
        m_buttons[b] = new QToolButton(this);
        m_buttons[b]->setAutoRaise(true);
        m_buttons[b]->setIconSize(QSize(20, 20));
        m_buttons[b]->setIcon(style()->standardIcon(icons[static_cast<std::size_t>(b)]));
    }
    connect(m_buttons[kAttribs], &QToolButton::clicked, this, &CScreenRawData::chooseAttribs);
    connect(m_buttons[kJpeg], &QToolButton::clicked, this, &CScreenRawData::exportJpeg);
    connect(m_buttons[kImport], &QToolButton::clicked, this, &CScreenRawData::importRecord);
    connect(m_buttons[kPdf], &QToolButton::clicked, this, &CScreenRawData::exportPdf);
    connect(m_buttons[kHeader], &QToolButton::clicked, this, &CScreenRawData::showHeaderWindow);
    connect(m_buttons[kZoomReset], &QToolButton::clicked, m_chart, &CWidgetPERawData::resetZoom);
    connect(m_buttons[kZoomUndo], &QToolButton::clicked, m_chart, &CWidgetPERawData::undoZoom);
    connect(m_buttons[kPrint], &QToolButton::clicked, this, &CScreenRawData::print);
    connect(m_buttons[kExport], &QToolButton::clicked, this, &CScreenRawData::exportPdf);
    connect(m_buttons[kAutosave], &QToolButton::clicked, this, &CScreenRawData::toggleAutosave);
    // Zooming shows or hides the zoom reset and undo buttons, which also shifts the other header
    // buttons.
    connect(m_chart, &CWidgetPERawData::zoomChanged, this, &CScreenRawData::updateButtons);
    connect(m_chart, &CWidgetPERawData::curvesChanged, this, [this] { update(); });
    connect(m_selector, &CWidgetRawDataSelector::readRequested, this, &CScreenRawData::readPath);
    connect(m_selector, &CWidgetRawDataSelector::directionToggled, this, &CScreenRawData::setDirectionShown);
    // Curves need their style and names before retranslate() looks at whether the chart has
    // values, and deviceChosen() needs the selector and chart in place.
    setupCurves();
    retranslate();
    deviceChosen(device);
}

// The header window is made without a parent, so it is not deleted with the screen; the QPointer
// is null if it was already destroyed.
CScreenRawData::~CScreenRawData()
{
    if (m_headerWindow)
        delete m_headerWindow.data();
}

// The previous foreign selector is deleted unless the same widget is passed again; the built-in
// path selector is hidden exactly while a foreign one is set.
void CScreenRawData::setSelector(QWidget* selector)
{
    if (m_foreignSelector && m_foreignSelector != selector)
        delete m_foreignSelector;
    m_foreignSelector = selector;
    if (selector)
        selector->setParent(m_host);
    m_selector->setVisible(!selector);
    layoutChildren();
}

// Empty when no device is chosen.
QString CScreenRawData::deviceName() const
{
    return m_device == kNoDevice ? QString() : m_shell.devices().name(m_device);
}

// Looks the channel up again on each call, so an address change is noticed. It returns null when
// there is no device, no source service or an empty address.
std::shared_ptr<qrn::CRawPathChannel> CScreenRawData::channel()
{
    if (m_device == kNoDevice || !m_services.rawPathSource)
        return nullptr;
    const qrn::sRawPathSource source = m_services.rawPathSource(m_device);
    if (source.ipAddress.empty())
        return nullptr;
    // The device handle itself serves as the key under which the channel registry keeps this
    // screen's channel.
    auto found = m_services.channels->For(reinterpret_cast<const void*>(m_device), source);
    if (found != m_channel) {
        // Another channel: what the old one still answers belongs to no request of ours.
        m_channel = found;
        ++m_generation;
        m_countAsked = false;
        m_recordAsked = {};
    }
    return found;
}

// Choosing the device already shown does nothing, but kNoDevice always runs the reset.
void CScreenRawData::deviceChosen(DeviceHandle device)
{
    if (device == m_device && device != kNoDevice)
        return;
    m_device = device;
    // The generation is raised before the channel is dropped, so answers still queued for the old
    // device are ignored in onAnswer().
    ++m_generation;
    m_countAsked = false;
    m_recordAsked = {};
    m_channel.reset();
    if (m_autosave.Running())
        m_autosave.Stop();
    for (CRaw& raw : m_raws) {
        raw.valid = false;
        raw.record.clear();
        raw.parsed.reset();
        raw.samples = {};
    }
    m_selector->setPathCount(0);
    m_selector->clearStatus();
    setupCurves();
    // A null from the chromatogram selector service puts the path selector back.
    if (m_services.chromSelector)
        setSelector(m_services.chromSelector(*m_chart, device, m_host));
    requestPathCount();
    updateButtons();
    updateReport();
    update();
}

// If the device disappeared, the screen moves to the first device of the list, which does its own
// full reset.
void CScreenRawData::deviceListChanged()
{
    if (!m_shell.devices().contains(m_device)) {
        deviceChosen(m_shell.devices().first());
        return;
    }
    // The device's address may have changed: ask its (new) channel for its paths again.
    const auto before = m_channel;
    // channel() runs first and, on a new channel, raises the generation and clears the pending
    // flags, so the path count must be asked for again.
    if (channel() != before || !m_channel)
        requestPathCount();
}

// The answer callback only posts work to qApp's event loop. The QPointer drops the answer if the
// screen is gone, and the generation captured here drops it if the device or channel changed
// meanwhile.
void CScreenRawData::requestPathCount()
{
    const auto ch = channel();
    if (!ch)
        return;
    QPointer<CScreenRawData> self(this);
    const unsigned generation = m_generation;
    m_countAsked = true;
    ch->RequestPathCount([self, generation](const qrn::sRawPathAnswer& answer) {
        QMetaObject::invokeMethod(
            qApp, [self, generation, answer] { if (self) self->onAnswer(answer, generation); }, Qt::QueuedConnection);
    });
}

// Disabled paths are never read, and a path already waiting for its record is not asked again.
void CScreenRawData::readPath(int path)
{
    if (!m_selector->pathEnabled(path))
        return;
    const auto ch = channel();
    if (!ch || m_recordAsked[static_cast<std::size_t>(path)])
        return;
    QPointer<CScreenRawData> self(this);
    const unsigned generation = m_generation;
    // The path counts as pending only if the channel accepted the request.
    if (ch->RequestRecord(path, [self, generation](const qrn::sRawPathAnswer& answer) {
            QMetaObject::invokeMethod(
                qApp, [self, generation, answer] { if (self) self->onAnswer(answer, generation); },
                Qt::QueuedConnection);
        }))
        m_recordAsked[static_cast<std::size_t>(path)] = true;
}

// Example: the path count and the records of paths 1 and 4 outstanding give 3.
int CScreenRawData::pendingRequests() const
{
    return (m_countAsked ? 1 : 0) + static_cast<int>(std::count(m_recordAsked.begin(), m_recordAsked.end(), true));
}

// Handles answers to both kinds of request; a path count answer resets the selector, and a record
// answer stores and draws the record.
void CScreenRawData::onAnswer(const qrn::sRawPathAnswer& answer, unsigned generation)
{
    if (generation != m_generation)
        return;
    if (answer.kind == qrn::sRawPathAnswer::EKind::PathCount) {
        m_countAsked = false;
        // No such resource, or no answer: the device has no raw path data to offer.
        const int count = answer.ok ? answer.pathCount : 0;
        m_selector->setPathCount(count);
        // Paths at or above the count lose both curves: a count of 3 hides paths 3 to 7, which are
        // subsets 6 to 15.
        for (int p = count; p < 8; ++p)
            for (int d = 0; d < 2; ++d) {
                m_selector->setShown(p, d, false);
                m_raws[static_cast<std::size_t>(p)].show[static_cast<std::size_t>(d)] = false;
                m_chart->clearCurve(2 * p + d);
            }
        updateButtons();
        emit answered();
        return;
    }
    // An answer naming no valid path leaves every pending flag as it was.
    if (answer.path < 0 || answer.path >= 8)
        return;
    // Cleared before readPath() below, which would otherwise see the path still pending and refuse
    // the next request.
    m_recordAsked[static_cast<std::size_t>(answer.path)] = false;
    if (answer.ok) {
        takeRecord(answer.path, answer.record, answer.time);
        if (m_autosave.Running()) {
            std::string error;
            // An empty result means the record was not written; the error is kept for the
            // counter's tooltip.
            if (m_autosave.Save(answer.record, static_cast<std::time_t>(answer.time), error).empty())
                m_autosaveError = QString::fromStdString(error);
            const CRaw& raw = m_raws[static_cast<std::size_t>(answer.path)];
            // Continuous reading: the next record of a shown path follows at once.
            if (raw.show[0] || raw.show[1])
                readPath(answer.path);
        }
    } else {
        // A failed read only marks the path in the selector; its previous record and curves stay.
        m_selector->setFailed(answer.path);
    }
    updateButtons();
    update();
    emit answered();
}

// Bytes that do not parse are ignored whole, keeping the path's previous record. On success the
// samples are copied as doubles, and the time (seconds since the epoch) becomes the path's update
// time in the selector.
void CScreenRawData::takeRecord(int path, const std::string& bytes, std::int64_t time)
{
    std::optional<qrn::sRawPathRecord> parsed = qrn::ParseRawPathRecord(bytes);
    if (!parsed || path < 0 || path >= 8)
        return;
    CRaw& raw = m_raws[static_cast<std::size_t>(path)];
    raw.record = bytes;
    for (int d = 0; d < 2; ++d)
        raw.samples[static_cast<std::size_t>(d)].assign(parsed->samples[static_cast<std::size_t>(d)].begin(),
                                                      parsed->samples[static_cast<std::size_t>(d)].end());
    raw.parsed = std::move(parsed);
    raw.valid = true;
    m_selector->setUpdated(path, QDateTime::fromSecsSinceEpoch(time));
    drawPath(path);
    updateReport();
}

// Showing a direction of a path without a record starts a read, and the curve appears when the
// answer arrives. Otherwise the curve is drawn or cleared at once.
void CScreenRawData::setDirectionShown(int path, int direction, bool on)
{
    if (path < 0 || path >= 8 || direction < 0 || direction > 1)
        return;
    CRaw& raw = m_raws[static_cast<std::size_t>(path)];
    raw.show[static_cast<std::size_t>(direction)] = on;
    m_selector->setShown(path, direction, on);
    if (on && !raw.valid)
        readPath(path);
    else
        drawPath(path);
    updateButtons();
    updateReport();
}

// Subset 2 × path + direction: path 2 Down is subset 5. A direction is drawn only if the path
// holds a valid record and the direction is shown.
void CScreenRawData::drawPath(int path)
{
    const CRaw& raw = m_raws[static_cast<std::size_t>(path)];
    for (int d = 0; d < 2; ++d) {
        const int subset = 2 * path + d;
        if (raw.valid && raw.show[static_cast<std::size_t>(d)])
            m_chart->setCurve(subset, raw.samples[static_cast<std::size_t>(d)]);
        else
            m_chart->clearCurve(subset);
    }
}

// setupChart() resets the chart model, so each curve's style and name are set again and every
// valid record is redrawn.
void CScreenRawData::setupCurves()
{
    m_chart->setupChart(text(1697));
    m_chart->setXAxis(QStringLiteral("Sample"), false);
    for (const CRaw& raw : m_raws)
        for (int d = 0; d < 2; ++d) {
            const int subset = 2 * raw.path + d;
            m_chart->setCurveStyle(subset, raw.colour[static_cast<std::size_t>(d)], raw.width[static_cast<std::size_t>(d)]);
            m_chart->setCurveName(subset, text(867) + QStringLiteral(" %1 %2").arg(raw.path + 1).arg(d == 0 ? "Up" : "Down"));
        }
    for (const CRaw& raw : m_raws)
        if (raw.valid)
            drawPath(raw.path);
}

bool CScreenRawData::anyShownValid() const
{
    for (const CRaw& raw : m_raws)
        if (raw.valid && (raw.show[0] || raw.show[1]))
            return true;
    return false;
}

// Otherwise a fixed text followed by the device name, which is empty without a device.
QString CScreenRawData::chartTitle() const
{
    // A chromatogram selector names what its chart shows.
    if (!m_chart->documentTitle().isEmpty())
        return m_chart->documentTitle();
    return text(7) + QStringLiteral(": ") + deviceName();
}

// Only shown paths with a parsed record are listed, numbered 1 to 8. The pointers into m_raws are
// used only during the RawPathReport() call.
QString CScreenRawData::reportText() const
{
    std::vector<qrn::sRawReportPath> paths;
    for (const CRaw& raw : m_raws)
        if (raw.valid && raw.parsed && (raw.show[0] || raw.show[1]))
            paths.push_back({raw.path + 1, &*raw.parsed});
    std::string report = qrn::RawPathReport(LoadText(205), LoadText(867), deviceName().toStdString(), paths);
    return QString::fromStdString(report);
}

void CScreenRawData::updateReport()
{
    if (m_headerWindow)
        m_headerWindow->setPlainText(reportText());
}

// The PDF button needs data to show, and the header button needs access level 3. The autosave
// button also stays visible while recording so it can be stopped. The layout is redone because
// hidden buttons leave no gap.
void CScreenRawData::updateButtons()
{
    const bool data = anyShownValid();
    const bool zoomed = m_chart->isZoomed();
    m_buttons[kPdf]->setVisible(data);
    m_buttons[kHeader]->setVisible(m_shell.accessLevel() >= 3);
    m_buttons[kZoomReset]->setVisible(zoomed);
    m_buttons[kZoomUndo]->setVisible(zoomed);
    m_buttons[kAutosave]->setVisible(data || m_autosave.Running());
    m_buttons[kAutosave]->setToolTip(text(m_autosave.Running() ? 1080 : 1079));
    m_buttons[kAutosave]->setIcon(
        style()->standardIcon(m_autosave.Running() ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    m_countLabel->setVisible(m_autosave.Running());
    m_countLabel->setText(text(1072) + QStringLiteral(": %1").arg(m_autosave.Saved()));
    // A record that could not be written is not counted; the reason shows on the counter.
    m_countLabel->setToolTip(m_autosaveError);
    m_countLabel->setStyleSheet(m_autosaveError.isEmpty() ? QString() : QStringLiteral("color: #C00000"));
    layoutChildren();
}

void CScreenRawData::retranslate()
{
    // Tooltip ids in EButton order; updateButtons() then replaces the kAutosave tooltip while
    // recording runs.
    const std::array<int, kButtonCount> tips{914, 919, 917, 916, 915, 913, 1708, 253, 718, 1079};
    for (int b = 0; b < kButtonCount; ++b)
        m_buttons[b]->setToolTip(text(tips[static_cast<std::size_t>(b)]));
    m_selector->retranslate();
    if (m_foreignSelector) {
        // A foreign selector is retranslated through a LanguageChange event.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_foreignSelector, &change);
    }
    // Once any curve has values the chart clears its title, so the title is only set while the
    // chart is empty.
    if (!m_chart->hasAnyValues())
        m_chart->setTitle(text(1697));
    updateButtons();
    updateReport();
    update();
}

void CScreenRawData::accessLevelChanged()
{
    updateButtons();
    // Dropping below level 3 closes an open header window, which updateButtons() has just hidden
    // the button for.
    if (m_shell.accessLevel() < 3 && m_headerWindow)
        m_headerWindow->close();
}

void CScreenRawData::layoutChildren()
{
    const sPane left = leftPane(false);
    const QRect hostRect(left.list.left(), left.list.top(), left.list.width(),
                         std::max(left.list.height(), kSelectorHeight));
    // The host reaches from the list's top to 4 px above the screen's bottom edge.
    m_host->setGeometry(left.list.left(), left.list.top(), left.list.width(), height() - left.list.top() - 4);
    m_selector->setGeometry(0, 0, std::min(kSelectorWidth, hostRect.width()), kSelectorHeight);
    if (m_foreignSelector)
        m_foreignSelector->setGeometry(m_host->rect());
    m_chart->setGeometry(rightPane(false));
    // Header buttons from right to left; hidden ones leave no gap.
    int x = headerButtonX(true) - 4;
    for (int b = 0; b < kButtonCount; ++b) {
        if (m_buttons[b]->isHidden())
            continue;
        m_buttons[b]->setGeometry(x, 22, 28, 28);
        x -= 32;
    }
    const int labelWidth = m_countLabel->fontMetrics().horizontalAdvance(m_countLabel->text()) + 8;
    m_countLabel->setGeometry(x - labelWidth + 28, 26, labelWidth, 20);
}

void CScreenRawData::paintEvent(QPaintEvent* event)
{
    CScreen::paintEvent(event);
    QPainter p(this);
    paintHeader(p, text(912), true);
}

// Panes depend on the final size, which is known only once the screen is shown.
void CScreenRawData::showEvent(QShowEvent* event)
{
    CScreen::showEvent(event);
    layoutChildren();
}

// Only shown directions are offered, named "path.direction" with both counted from 1. On return
// subset / 2 and subset % 2 give back the path and direction (subset 5 is path 2, Down), and a
// width outside 1 to 6 becomes 1.
void CScreenRawData::chooseAttribs()
{
    std::vector<sRawCurveAttribs> curves;
    for (const CRaw& raw : m_raws)
        for (int d = 0; d < 2; ++d)
            if (raw.show[static_cast<std::size_t>(d)])
                curves.push_back({text(867) + QStringLiteral(" %1.%2").arg(raw.path + 1).arg(d + 1), 2 * raw.path + d,
                                  raw.colour[static_cast<std::size_t>(d)], raw.width[static_cast<std::size_t>(d)]});
    if (curves.empty() || !m_services.askAttribs(this, curves))
        return;
    for (const sRawCurveAttribs& c : curves) {
        CRaw& raw = m_raws[static_cast<std::size_t>(c.subset / 2)];
        raw.colour[static_cast<std::size_t>(c.subset % 2)] = c.colour;
        raw.width[static_cast<std::size_t>(c.subset % 2)] = c.width >= 1 && c.width <= 6 ? c.width : 1;
    }
    setupCurves();
}

void CScreenRawData::exportJpeg()
{
    const QString filter = QStringLiteral("jpg-") + text(12) + QStringLiteral(" (*.jpg)");
    QString path = m_services.saveFileName(this, text(547), filter, QStringLiteral("RawDataJpg"), chartTitle());
    if (path.isEmpty())
        return;
    // The suffix check ignores case: "a.JPG" is kept, "a.jpeg" becomes "a.jpeg.jpg". The image has
    // the chart's current size.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("jpg"))
        path += QStringLiteral(".jpg");
    if (!m_chart->exportImage(path, m_chart->size()))
        CMessageBox::warning(this, QString::fromStdString(FillText(LoadText(28), {path.toStdString()})));
}

void CScreenRawData::importRecord()
{
    const QString filter = QStringLiteral("bin-") + text(12) + QStringLiteral(" (*.bin)");
    const QString path = m_services.openFileName(this, text(209), filter, QStringLiteral("RawDataBin"));
    if (!path.isEmpty())
        importRecordFile(path);
}

// A read or parse failure, or a path number outside 1 to 8, gives a warning and false with nothing
// changed. The record's time is the file's modification time.
bool CScreenRawData::importRecordFile(const QString& path)
{
    std::string bytes;
    std::optional<qrn::sRawPathRecord> parsed;
    if (qrn::readWholeFile(path.toStdString(), bytes))
        parsed = qrn::ParseRawPathRecord(bytes);
    // The record names its path (1..8); a file that is no record of a path is refused whole.
    if (!parsed || parsed->pathNo < 1 || parsed->pathNo > 8) {
        CMessageBox::warning(this, QString::fromStdString(FillText(LoadText(3200), {path.toStdString()})));
        return false;
    }
    const int p = parsed->pathNo - 1;
    QFileInfo info(path);
    takeRecord(p, bytes, info.lastModified().toSecsSinceEpoch());
    // takeRecord() has marked the path valid, so this draws both directions instead of reading
    // from the device.
    for (int d = 0; d < 2; ++d)
        setDirectionShown(p, d, true);
    return true;
}

// Made on first use as a parentless tool window. Tab stops are eight spaces wide, the same as
// expandTabs() uses for the PDF, and the report is refreshed each time it is shown.
void CScreenRawData::showHeaderWindow()
{
    if (m_shell.accessLevel() < 3)
        return;
    if (!m_headerWindow) {
        m_headerWindow = new QPlainTextEdit();
        m_headerWindow->setWindowFlag(Qt::Tool);
        m_headerWindow->setReadOnly(true);
        m_headerWindow->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_headerWindow->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_headerWindow->setTabStopDistance(m_headerWindow->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
        m_headerWindow->setWindowTitle(text(205));
        m_headerWindow->resize(300, 250);
    }
    updateReport();
    m_headerWindow->show();
    m_headerWindow->raise();
}

std::string CScreenRawData::writePdf(const QString& path)
{
    // The chart at 1.5 times its size, through a temporary JPEG that goes with this function.
    QTemporaryFile image(QDir::tempPath() + QStringLiteral("/qrn-rawdata-XXXXXX.jpg"));
    // Opening creates the file so that its name exists; it is closed so the chart export can write
    // it, and it is removed when the function returns.
    if (!image.open())
        return image.errorString().toStdString();
    image.close();
    // 1.5 times the chart, at least 1 px per side so the height division below never divides by
    // zero: an 800 × 400 chart gives 1200 × 600 and an image height of about 212.6 points.
    const QSize size(std::max(1, m_chart->width() * 3 / 2), std::max(1, m_chart->height() * 3 / 2));
    if (!m_chart->exportImage(image.fileName(), size))
        return "chart image";
    qrn::CPdfWriter pdf;
    const double height = kPdfImageWidth * size.height() / size.width();
    const std::string error = pdf.Jpeg(image.fileName().toStdString(), kPdfMargin, kPdfMargin, kPdfImageWidth, height);
    if (!error.empty())
        return error;
    pdf.SetFont("Courier New", 8);
    // Text starts 20 points below the image. A line that would cross the bottom margin starts a
    // new page, where the font must be set again.
    double y = kPdfMargin + height + 20;
    const double bottom = pdf.PageSize().height - kPdfMargin;
    const QStringList lines = reportText().split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        if (y + pdf.LineHeight() > bottom) {
            pdf.NewPage();
            pdf.SetFont("Courier New", 8);
            y = kPdfMargin;
        }
        pdf.Text(kPdfMargin, y, expandTabs(line.toStdString()));
        y += pdf.LineHeight();
    }
    return pdf.Save(path.toStdString());
}

void CScreenRawData::exportPdf()
{
    QString name = chartTitle();
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    const QString filter = QStringLiteral("pdf-") + text(12) + QStringLiteral(" (*.pdf)");
    QString path = m_services.saveFileName(this, text(547), filter, QStringLiteral("RawDataPdf"), name);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf"))
        path += QStringLiteral(".pdf");
    const std::string error = writePdf(path);
    if (!error.empty()) {
        CMessageBox::warning(this, text(393) + QStringLiteral(":\n ") + QString::fromStdString(error));
        return;
    }
    // The PDF is opened only after it was written without error.
    m_services.openFile(path);
}

void CScreenRawData::print()
{
    m_services.print(this, *m_chart, chartTitle());
}

// A second call stops recording. Starting fills the dialog from the settings, falling back to the
// user data folder when no folder is set or there are no settings. Cancelling changes nothing.
void CScreenRawData::toggleAutosave()
{
    if (m_autosave.Running()) {
        m_autosave.Stop();
        updateButtons();
        return;
    }
    qrn::sRawAutosaveSettings settings;
    if (qrn::CAppSettings* s = m_services.settings) {
        settings.folder = s->Values().RawDataRecordDir.empty() ? m_shell.folders().userData.toStdString()
                                                               : s->Values().RawDataRecordDir;
        settings.pattern = s->Values().RawDataRecordPattern;
        settings.overwrite = s->Values().RawDataRecordOverwriteExistingFiles;
    } else {
        settings.folder = m_shell.folders().userData.toStdString();
    }
    if (!m_services.askAutosave(this, settings, deviceName()))
        return;
    if (qrn::CAppSettings* s = m_services.settings) {
        s->Values().RawDataRecordDir = settings.folder;
        s->Values().RawDataRecordPattern = settings.pattern;
        s->Values().RawDataRecordOverwriteExistingFiles = settings.overwrite;
    }
    // A new run starts with no error shown on the counter.
    m_autosaveError.clear();
    m_autosave.Start(settings, deviceName().toStdString());
    updateButtons();
    // Reading each shown path starts the continuous loop, since onAnswer() asks again after every
    // record while recording runs.
    for (const CRaw& raw : m_raws)
        if (raw.show[0] || raw.show[1])
            readPath(raw.path);
}

} // namespace qrn::ui
