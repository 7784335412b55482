/*
 * Drives the dashboard screen of one device. open() drops the old data and registrations, attaches
 * the data cache and the error reader to the current device through the screen's one subscriber,
 * fills every part and starts a one-second timer whose tick() refreshes the lamps, tables, picture
 * and charts. The form comes from the device's identity: the gateway variant hides every child but
 * the lamps, while the analyser variant lays out the picture, lamps, labels, three value tables
 * and two history charts. tick() reopens the screen when the identity's variant or matrix version
 * changes, so the registrations follow the version kept in m_openedVersion. Layout, minimum size
 * and painting share the same pixel constants, so the painted chart captions land in the strip
 * reserved above the charts.
 */
#include "ui/overview/CScreenDashboard.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/sDeviceReader.h"
#include "core/errors/CFehReader.h"
#include "ui/charts/CChart.h"
#include "ui/controls/Theme.h"
#include "ui/overview/CDashboardPicture.h"
#include "ui/overview/CWidgetLamps.h"
#include "ui/overview/CWidgetValueTable.h"

#include <QDateTime>
#include <QPainter>
#include <cmath>

namespace qrn::ui {

namespace {

const QColor kEnabledText(0, 0, 0);
const QColor kDisabledText(180, 180, 180);
// Pixel constants for the layout: children start at kTop, and kChartTitleHeight is the caption
// strip that layoutChildren leaves above the charts and paintEvent writes into.
constexpr int kTop = 70;
constexpr int kMargin = 20;
constexpr int kPictureWidth = 230;
constexpr int kLampsWidth = 250;
constexpr int kLampsXGateway = 40;
constexpr int kChartTitleHeight = 24;
// What a field shows while its value is not known.
constexpr const char* kNoValueText = "???";

// One curve of a history chart: entry is the status table slot whose history is drawn, text and
// number build the legend name through curveName, and color is the curve's RGB.
struct sHistoryCurve {
    int entry;
    int text;   // numbered name of the curve
    int number; // 1..3 after the name; 0: none
    chart::Rgb color;
};
// Status table entries of the history charts.
constexpr sHistoryCurve kTemperatureCurves[] = {
    {148, 2330, 1, 0x0060B0}, {154, 2330, 2, 0xD04A02}, {160, 2330, 3, 0x2E9E44},
    {150, 2345, 1, 0x7FB2DA}, {156, 2345, 2, 0xEFA27F}, {162, 2345, 3, 0x94D0A0},
};
constexpr sHistoryCurve kPressureCurves[] = {
    {152, 2335, 1, 0x0060B0}, {158, 2335, 2, 0xD04A02}, {164, 2335, 3, 0x2E9E44},
    {165, 2346, 0, 0x8E44AD}, {170, 2347, 1, 0x00A0B0}, {175, 2347, 2, 0xB08800},
};

// A number of 0 gives the loaded text alone; any other number is appended after a space, e.g.
// number 2 gives "<text> 2".
std::string curveName(const sHistoryCurve& c)
{
    const std::string name = qrn::LoadText(c.text);
    return c.number ? name + " " + std::to_string(c.number) : name;
}

QString text(int number)
{
    return QString::fromStdString(qrn::LoadText(number));
}

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// The default clock gives wall-clock seconds; tick() uses only its parity for the blink phase, and
// setClock can replace it.
CScreenDashboard::CScreenDashboard(const sOverviewServices& services, QWidget* parent)
    : CScreen(false, parent)
    , m_services(services)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    m_picture = new CDashboardPicture(this);
    m_lampWidget = new CWidgetLamps(this);
    // Two header rows and two header columns (name and unit), then three pairs of value columns,
    // one pair for each column index 0..2 that fillTables writes.
    m_temperatures = new CWidgetValueTable(5, 8, this);
    m_temperatures->setHeaderRows(2);
    m_temperatures->setHeaderColumns(2);
    m_temperatures->setColumnWidths({150, 50, -1, -1, -1, -1, -1, -1});
    // One header row, then the row fillTables fills: the first cell, four stream cells, and the
    // reference and calibration counters.
    m_streams = new CWidgetValueTable(2, 7, this);
    m_streams->setHeaderRows(1);
    // One row each for the sample gas and the two carrier gases: name, unit, value and status
    // icon.
    m_gases = new CWidgetValueTable(3, 4, this);
    m_gases->setHeaderColumns(2);
    m_gases->setColumnWidths({150, 50, -1, 44});
    m_location = new QLabel(this);
    m_serial = new QLabel(this);
    m_state = new QLabel(this);
    for (QLabel* label : {m_location, m_serial, m_state})
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::cssColor(theme::titleText())));
    QFont bold = m_state->font();
    bold.setBold(true);
    m_state->setFont(bold);

    // Both charts get a time x axis and the status table's kNoValue, and are rebuilt once so they
    // show empty before any data arrives.
    auto makeChart = [this](const char* unit) {
        auto* chart = new CChart(this);
        chart->model().yLabel = unit;
        chart->model().xIsTime = true;
        chart->setNoValue(CDeviceStatusTable::kNoValue);
        chart->rebuild();
        return chart;
    };
    m_temperatureChart = makeChart("\xC2\xB0" "C");
    m_pressureChart = makeChart("bar");
    // retranslate writes the header cells. showForm then sets visibility for the current form,
    // which is the analyser form here because no device has been opened yet.
    retranslate();
    connect(&m_timer, &QTimer::timeout, this, &CScreenDashboard::tick);
    showForm();
}

CScreenDashboard::~CScreenDashboard()
{
    // Drops every registration made through this screen's subscriber before the members are
    // destroyed.
    m_subscriber.ReleaseAll();
}

QString CScreenDashboard::title() const
{
    const QString screen = fromStd(qrn::LoadText(846));
    // With no device or no device list, the title is the screen name alone; otherwise it is
    // "device name - screen name".
    if (m_handle == kNoDevice || !m_services.devices)
        return screen;
    return QStringLiteral("%1 - %2").arg(m_services.devices->name(m_handle), screen);
}

void CScreenDashboard::retranslate()
{
    m_temperatures->setCell(0, 0, {QString()});
    for (int i = 0; i < 3; ++i) {
        // Top header row: one numbered title for each value column pair, at columns 2, 4 and 6.
        m_temperatures->setCell(0, 2 + 2 * i, {QStringLiteral("%1 %2").arg(text(2330)).arg(i + 1), Qt::black, {}, 2});
        m_temperatures->setCell(1, 2 + 2 * i, {text(2331)});
        m_temperatures->setCell(1, 3 + 2 * i, {text(2332)});
    }
    const int rowNames[3] = {2333, 2334, 2335};
    const char* units[3] = {"\xC2\xB0" "C", "\xC2\xB0" "C", "bar"};
    for (int r = 0; r < 3; ++r) {
        m_temperatures->setCell(2 + r, 0, {text(rowNames[r])});
        m_temperatures->setCell(2 + r, 1, {QString::fromUtf8(units[r])});
    }
    const int gasNames[3] = {2336, 2337, 2338};
    for (int r = 0; r < 3; ++r) {
        m_gases->setCell(r, 0, {text(gasNames[r])});
        m_gases->setCell(r, 1, {QStringLiteral("bar")});
    }
    m_streams->setCell(0, 0, {QString()});
    for (int c = 1; c <= 4; ++c)
        m_streams->setCell(0, c, {QStringLiteral("%1 %2").arg(text(2339)).arg(c)});
    m_streams->setCell(0, 5, {text(2340)});
    m_streams->setCell(0, 6, {text(2341)});
    // The charts' legends and the no-data texts follow at once, not only with the next data.
    if (currentDevice()) {
        fillCharts();
        fillTables();
    }
    // Texts of another length: the columns, the lamps and the window's minimum follow them.
    updateGeometry();
    layoutChildren();
    for (CChart* chart : {m_temperatureChart, m_pressureChart})
        chart->setResetZoomText(fromStd(qrn::LoadText(920)));
    update();
}

// Returns a device only when a handle is set, a lookup exists and, if there is a device list, the
// list still contains the handle. A device removed from the list therefore gives null even when
// the lookup would still answer.
qrn::CDevice* CScreenDashboard::currentDevice() const
{
    if (m_handle == kNoDevice || !m_services.device)
        return nullptr;
    if (m_services.devices && !m_services.devices->contains(m_handle))
        return nullptr;
    return m_services.device(m_handle);
}

void CScreenDashboard::setDevice(DeviceHandle device)
{
    m_handle = device;
    open();
}

void CScreenDashboard::deviceChosen(DeviceHandle device)
{
    // Ignores kNoDevice and the device already shown, so choosing the same device again does not
    // drop and rebuild the registrations.
    if (device != kNoDevice && device != m_handle)
        setDevice(device);
}

void CScreenDashboard::deviceListChanged()
{
    // Moves to the list's first entry only when the shown device has left the list; a screen
    // without a device stays as it is.
    if (m_handle != kNoDevice && m_services.devices && !m_services.devices->contains(m_handle))
        setDevice(m_services.devices->first());
}

void CScreenDashboard::open()
{
    // The timer stops and the old data and registrations are dropped before anything is attached,
    // so the new device's registrations start from an empty subscriber.
    m_timer.stop();
    m_data.Detach();
    m_subscriber.ReleaseAll();
    qrn::CDevice* device = currentDevice();
    m_gateway = device && device->Identity().alternateAccess;
    // -1 marks "no device"; tick compares the identity's version with this value to notice a
    // change.
    m_openedVersion = device ? device->Identity().matrixVersionNumber : -1;
    // Nothing of the previous device may stay on the screen: until this one answers, its lamps
    // say that there is no connection and its fields show the no-value text.
    m_lamps = {};
    m_lamps.power = kPowerFault;
    if (device) {
        m_data.Attach(device, m_gateway, m_subscriber);
        // The error reader is made once and reused for later devices. Attach registers it for the
        // new device through the same subscriber and returns problems, each of which is shown
        // through the warn service when one is given.
        if (!m_feh)
            m_feh = std::make_unique<qrn::CFehReader>(m_services.errorTablePath, *m_services.reportedFiles);
        const std::vector<std::string> problems = m_feh->Attach(*device, m_subscriber);
        if (m_services.warn)
            for (const std::string& problem : problems)
                m_services.warn(this, fromStd(problem));
        // Looks up the five well-known errors by name into m_knownErrors[0..4]. A negative index
        // means the error was not found, and errorActive treats it as never active.
        const char* names[5] = {kErrSampleAtInj, kErrSampleAtStart, kErrCarrier1, kErrCarrier2, kErrGatewayTimeout};
        for (int i = 0; i < 5; ++i)
            m_knownErrors[static_cast<std::size_t>(i)] = m_feh->FindByName(names[i]);
        // What the cache already holds (a device seen before) shows at once; the rest shows
        // the no-value text.
        m_data.Refresh();
    }
    // Everything is filled at once, so the new state shows without waiting a second for the first
    // tick.
    fillTables();
    fillPicture();
    fillCharts();
    showForm();
    m_lampWidget->setLamps(m_lamps);
    // One refresh every 1000 ms, the same period as the clock whose parity drives the blink.
    m_timer.start(1000);
    update();
}

void CScreenDashboard::showForm()
{
    // In the gateway form every listed child is hidden; the lamp widget stays and only switches
    // its own form.
    const bool analyser = !m_gateway;
    for (QWidget* w : std::initializer_list<QWidget*>{m_picture, m_temperatures, m_streams, m_gases, m_location,
                                                      m_serial, m_state, m_temperatureChart, m_pressureChart})
        w->setVisible(analyser);
    m_lampWidget->setGatewayForm(m_gateway);
    updateGeometry();
    layoutChildren();
}

void CScreenDashboard::layoutChildren()
{
    // Returns while the children have not been made yet.
    if (!m_picture)
        return;
    const int bottom = height() - kMargin;
    // Never less than 200 px tall, so the picture and chart sizes keep a positive height even in a
    // tiny window.
    const int contentHeight = std::max(200, bottom - kTop);
    if (m_gateway) {
        // The gateway form places only the lamps, at their own x and 10 px below kTop.
        m_lampWidget->setGeometry(kLampsXGateway, kTop + 10, kLampsWidth, m_lampWidget->sizeHint().height());
        return;
    }
    // The picture keeps its proportions: as wide as its height allows, at most kPictureWidth.
    const int pictureWidth = std::min(kPictureWidth, contentHeight * CDashboardPicture::kDesignWidth /
                                                         CDashboardPicture::kDesignHeight);
    m_picture->setGeometry(kMargin, kTop, pictureWidth, contentHeight);
    const int lampsX = kMargin + pictureWidth + 16;
    const int lampsWidth = this->lampsWidth();
    m_lampWidget->setGeometry(lampsX, kTop, lampsWidth, m_lampWidget->sizeHint().height());
    // The three labels stack under the lamps 24 px apart. y ends below the last label, so the
    // charts can start under whichever is lower, the labels or the tables.
    int y = kTop + m_lampWidget->sizeHint().height() + 8;
    for (QLabel* label : {m_state, m_location, m_serial}) {
        label->setGeometry(lampsX, y, lampsWidth, 22);
        y += 24;
    }
    const int tablesX = lampsX + lampsWidth + 10;
    // The tables take the remaining width, but never less than tablesMinimumWidth.
    const int tablesWidth = std::max(tablesMinimumWidth(), width() - kMargin - tablesX);
    const int row = CWidgetValueTable::kRowHeight;
    // Each height is its row count times the row height plus one pixel, with 11 px between tables.
    // With 20 px rows, the stream table starts at kTop+112 and the gas table at kTop+164.
    m_temperatures->setGeometry(tablesX, kTop, tablesWidth, 5 * row + 1);
    m_streams->setGeometry(tablesX, kTop + 5 * row + 12, tablesWidth, 2 * row + 1);
    m_gases->setGeometry(tablesX, kTop + 7 * row + 24, tablesWidth, 3 * row + 1);
    // Charts start below the lower of the table block (10 rows plus gaps) and the labels, plus the
    // caption strip. With 20 px rows and kTop 70, this gives max(310, y+10)+24.
    const int chartsTop = std::max(kTop + 10 * row + 40, y + 10) + kChartTitleHeight;
    const int chartsLeft = lampsX;
    const int chartsWidth = width() - kMargin - chartsLeft;
    const int chartsHeight = std::max(120, bottom - chartsTop);
    // The two charts split the width with a 10 px gap, and the second one takes the odd pixel: a
    // width of 801 gives 395 and 396.
    const int half = (chartsWidth - 10) / 2;
    m_temperatureChart->setGeometry(chartsLeft, chartsTop, half, chartsHeight);
    m_pressureChart->setGeometry(chartsLeft + half + 10, chartsTop, chartsWidth - half - 10, chartsHeight);
}

int CScreenDashboard::lampsWidth() const
{
    // The lamp widget's hint may grow with longer texts; the lamp column is never narrower than
    // kLampsWidth.
    return std::max(kLampsWidth, m_lampWidget->sizeHint().width());
}

int CScreenDashboard::tablesMinimumWidth() const
{
    // A 300 px floor; otherwise the widest of the three tables' minimum widths.
    return std::max({300, m_temperatures->minimumSizeHint().width(), m_streams->minimumSizeHint().width(),
                     m_gases->minimumSizeHint().width()});
}

// Below this the analyser form would squeeze its tables and charts into slivers: the window
// keeps at least this size instead.
QSize CScreenDashboard::minimumSizeHint() const
{
    // The gateway form needs 40+250+20 = 310 px of width and enough height for the lamps below
    // kTop.
    if (m_gateway)
        return {kLampsXGateway + kLampsWidth + kMargin, kTop + m_lampWidget->sizeHint().height() + kMargin};
    const int row = CWidgetValueTable::kRowHeight;
    // 120 is the smallest picture width. The other terms mirror layoutChildren's x steps, and the
    // height mirrors chartsTop plus the 120 px minimum chart height.
    const int width = kMargin + 120 + 16 + lampsWidth() + 10 + tablesMinimumWidth() + kMargin;
    const int height = kTop + 10 * row + 40 + kChartTitleHeight + 120 + kMargin;
    return {width, height};
}

bool CScreenDashboard::errorActive(int number) const
{
    // A missing reader or a negative index (an error not found by name) counts as inactive.
    return m_feh && number >= 0 && m_feh->IsActive(number);
}

void CScreenDashboard::tick()
{
    qrn::CDevice* device = currentDevice();
    if (!device)
        return;
    if (device->Identity().alternateAccess != m_gateway || device->Identity().matrixVersionNumber != m_openedVersion) {
        // Identification found the other variant or another matrix version: the form and the
        // registrations follow it.
        open();
        return;
    }
    // Charts are refilled before the connection check, so their history keeps moving even while
    // the master reports an error.
    if (!m_gateway)
        fillCharts();
    sLampInputs in;
    in.masterError = device->Master().ErrorState();
    // Odd seconds are the "on" phase: a clock value of 7 gives blinkOn true, and 8 gives false.
    in.blinkOn = m_clock() % 2 != 0;
    if (in.masterError) {
        // Only the power lamp follows a broken connection; the others keep their last state.
        m_lamps.power = powerLamp(in);
        m_lampWidget->setLamps(m_lamps);
        emit lampsChanged(m_lamps);
        return;
    }
    // Until the subscriber reports every registration as valid, the lamps and tables keep their
    // previous state.
    if (!m_subscriber.AllValid())
        return;
    // Refresh reports whether a picture value changed; the picture is redrawn only then, while the
    // tables are refilled on every full tick.
    const bool pictureChanged = m_data.Refresh();
    m_feh->Read();
    in.connectStatus = m_data.Number("ConnectStatus");
    in.warnStatus = m_data.Number("WarnStatus");
    in.errorStatus = m_data.Number("ErrorStatus");
    in.frontkeyStatus = m_data.Number("FrontkeyStatus");
    in.codeWordStatus = m_data.Number("CodewortStatus");
    // The gateway timeout reaches the lamps only when the error table defines that error.
    in.gatewayTimeoutDefined = m_knownErrors[4] >= 0;
    in.gatewayTimeoutActive = errorActive(m_knownErrors[4]);
    m_lamps = lampsFor(in);
    m_lampWidget->setLamps(m_lamps);
    if (!m_gateway) {
        fillTables();
        if (pictureChanged)
            fillPicture();
    }
    // Sent on every full tick, even when no lamp has changed.
    emit lampsChanged(m_lamps);
}

void CScreenDashboard::fillTables()
{
    // A variable the device lacks stays blank once the version is known (above 0). A variable that
    // exists but has not been read shows the no-value text. Cells of disabled columns are greyed.
    auto valueCell = [this](const std::string& macro, bool enabled) {
        // A device not identified yet may have any variable: all of its fields are unknown.
        CWidgetValueTable::sCell cell;
        if (m_data.Has(macro) || m_openedVersion <= 0)
            cell.text = m_data.Valid(macro) ? fromStd(m_data.Text(macro)) : QString::fromLatin1(kNoValueText);
        cell.color = enabled ? kEnabledText : kDisabledText;
        return cell;
    };
    const char* stems[3][2] = {{"SetColumnTemp_", "ColumnTemp_"},
                               {"SetInjectorTemp_", "InjectorTemp_"},
                               {"SetColumnPressure_", "ColumnPressure_"}};
    for (int column = 0; column < 3; ++column) {
        const std::string enable = "ColumnEnable_" + std::to_string(column);
        // A column counts as enabled unless its enable flag has been read as 0, so an unread flag
        // keeps the cells black.
        const bool enabled = !m_data.Valid(enable) || m_data.Number(enable) != 0;
        // Rows 2..4 take the three stems, and column 2+2*column takes the first name of each pair,
        // the next column the second. For example, column 1 in row 4 gets SetColumnPressure_1 at
        // (4,4) and ColumnPressure_1 at (4,5).
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 2; ++k)
                m_temperatures->setCell(2 + r, 2 + 2 * column + k,
                                        valueCell(stems[r][k] + std::to_string(column), enabled));
    }
    // Each gas row names its mode flag, its value and up to two errors; -1 means no second error,
    // which errorActive treats as inactive.
    const struct {
        const char* mode;
        const char* value;
        int errorA;
        int errorB;
    } gases[3] = {{"SampleGasMode", "SampleGas", m_knownErrors[0], m_knownErrors[1]},
                  {"CarrierGasMode_0", "CarrierGas_0", m_knownErrors[2], -1},
                  {"CarrierGasMode_1", "CarrierGas_1", m_knownErrors[3], -1}};
    for (int r = 0; r < 3; ++r) {
        const bool known = m_data.Valid(gases[r].mode);
        // An unread mode keeps the value black and leaves the icon empty. A mode of 0 greys the
        // value and shows the gas-off icon. Otherwise, either active error picks the error icon
        // over the ok icon.
        const bool on = known && m_data.Number(gases[r].mode) != 0;
        m_gases->setCell(r, 2, valueCell(gases[r].value, on || !known));
        CWidgetValueTable::sCell icon;
        if (known) {
            if (!on)
                icon.icon = QStringLiteral("gas-off");
            else if (errorActive(gases[r].errorA) || errorActive(gases[r].errorB))
                icon.icon = QStringLiteral("state-error");
            else
                icon.icon = QStringLiteral("state-ok");
        }
        m_gases->setCell(r, 3, icon);
    }

    // Streams: "Skip", the sequence text in the sampling channel's cell, the reference and
    // calibration counters.
    const int mode = static_cast<int>(m_data.Number("MSMode", -1));
    // MSMode 6 is the only mode that puts a text into the first cell.
    m_streams->setCell(1, 0, {mode == 6 ? text(2342) : QString()});
    const int channel = static_cast<int>(m_data.Number("SamplingChannel"));
    // Only the cell of the current sampling channel, 1 to 4, gets the sequence text; a channel
    // outside that range leaves all four cells blank.
    for (int s = 1; s <= 4; ++s)
        m_streams->setCell(1, s, {s == channel ? fromStd(m_data.Text("MSInfo")) : QString()});
    // Shows "count / max", e.g. "3 / 10", only when both are read; otherwise the cell is blank.
    auto pair = [this](const char* count, const char* max) {
        if (!m_data.Valid(count) || !m_data.Valid(max))
            return QString();
        return QStringLiteral("%1 / %2").arg(m_data.Number(count)).arg(m_data.Number(max));
    };
    m_streams->setCell(1, 5, {pair("RefCount", "RefMaxCount")});
    m_streams->setCell(1, 6, {pair("CalCount", "CalMaxCount")});

    auto valueText = [this](const char* macro) {
        return m_data.Valid(macro) ? fromStd(m_data.Text(macro)) : QString::fromLatin1(kNoValueText);
    };
    m_location->setText(QStringLiteral("%1 %2").arg(text(922), valueText("Messort")));
    m_serial->setText(QStringLiteral("%1 %2").arg(text(2352), m_data.Valid("CpSerialNumber")
                                                       ? QString::number(static_cast<long long>(m_data.Number("CpSerialNumber")))
                                                       : QString::fromLatin1(kNoValueText)));
    m_state->setText(valueText("InstrumentState"));
}

void CScreenDashboard::fillPicture()
{
    sPictureState state;
    const char* streamMacros[6] = {"StreamStatus_S1",  "StreamStatus_S2",  "StreamStatus_S3",
                                   "StreamStatus_S4",  "StreamStatus_Ref", "StreamStatus_Cal"};
    // Streams 1 to 4, reference and calibration go to slots 0..5 in that order.
    for (int s = 0; s < 6; ++s)
        state.streamStates[static_cast<std::size_t>(s)] = static_cast<int>(m_data.Number(streamMacros[s]));
    // In the automatic sequence a stream is in use when the sequence list names it; otherwise
    // only stream 1 is measured.
    const bool multiStream = m_data.Valid("MSMode") && m_data.Number("MSMode") == 0;
    state.inUse = {!multiStream, false, false, false};
    if (multiStream) {
        // Scans the eight sequence entries. Entries outside 1..4 are ignored, and a stream named
        // twice is simply marked once.
        for (int i = 0; i < 8; ++i) {
            const int stream = static_cast<int>(m_data.Number("MSList_" + std::to_string(i)));
            if (stream >= 1 && stream <= 4)
                state.inUse[static_cast<std::size_t>(stream - 1)] = true;
        }
    }
    // The picture counts the whole state as known once stream 1's status has been read.
    state.known = m_data.Valid("StreamStatus_S1");
    state.selectedValve = static_cast<int>(m_data.Number("SelectedValve"));
    state.samplingChannel = static_cast<int>(m_data.Number("SamplingChannel"));
    m_picture->setState(state);
}

// Each curve's points lie one time unit apart and end at the table's newest sample time: with 3
// points and a newest time of 1000, x is 998, 999, 1000.
void CScreenDashboard::fillCharts()
{
    qrn::CDevice* device = currentDevice();
    if (!device)
        return;
    const CDeviceStatusTable& table = device->Reader().Table();
    const double newest = static_cast<double>(table.LastSampleTime());
    auto fill = [&](CChart& chart, const auto& curves) {
        std::vector<chart::sCurve> list;
        for (const sHistoryCurve& c : curves) {
            const sStatusSlot& slot = table.Slot(c.entry);
            // Slots without history, or with an empty one, give no curve, so the legend lists only
            // curves that have data.
            if (!slot.hasHistory || slot.history->FillCount() == 0)
                continue;
            chart::sCurve curve;
            curve.name = curveName(c);
            curve.color = c.color;
            curve.width = 2;
            const int n = slot.history->FillCount();
            curve.x.resize(static_cast<std::size_t>(n));
            curve.y.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                curve.x[static_cast<std::size_t>(i)] = newest - (n - 1 - i);
            table.CopyHistory(c.entry, curve.y);
            list.push_back(std::move(curve));
        }
        // The whole curve list is replaced on each call, so a curve whose history has gone drops
        // out at this rebuild.
        chart.model().curves = std::move(list);
        chart.rebuild();
    };
    fill(*m_temperatureChart, kTemperatureCurves);
    fill(*m_pressureChart, kPressureCurves);
}

void CScreenDashboard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintHeader(p, title());
    if (!m_gateway) {
        // Chart captions, in the style of the table headers.
        QFont caption = font();
        caption.setBold(true);
        p.setFont(caption);
        p.setPen(theme::titleText());
        for (const auto& [chart, caption] : {std::pair{m_temperatureChart, 2343}, std::pair{m_pressureChart, 2344}}) {
            const QRect r = chart->geometry();
            // Each caption sits in the kChartTitleHeight strip directly above its chart, the strip
            // that layoutChildren reserves by adding it to chartsTop.
            p.drawText(QRect(r.left() + 4, r.top() - kChartTitleHeight, r.width(), kChartTitleHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, text(caption));
        }
        p.setPen(theme::headerLine());
    }
    if (m_gateway) {
        // The gateway's label fills the panel right of the lamps.
        QFont label(QStringLiteral("MS Shell Dlg"));
        label.setBold(true);
        label.setPixelSize(80);
        p.setFont(label);
        p.setPen(QColor(200, 200, 200));
        // The label fills the area from the lamps' right edge to the right margin, below kTop.
        p.drawText(QRect(kLampsXGateway + kLampsWidth, kTop, width() - kLampsXGateway - kLampsWidth - kMargin,
                         height() - kTop - kMargin),
                   Qt::AlignCenter, QStringLiteral("GC5830-Gateway"));
    }
}

} // namespace qrn::ui
