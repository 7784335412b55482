/*
 * Shows device variables in a table that reads their values every second, lets writable values be
 * edited through the model's access gate, and records the shown rows to CSV. fillFromMenu and
 * fillFromVariables build rows, subscribe each variable through m_subscriber and hand the rows to
 * CGridValuesModel. The timer's refresh pulls fresh values and offers the recorder a line.
 * fitColumns shares the viewport width among the columns until the user resizes one; m_fitting
 * marks resizes made by code so they are not taken for user sizing.
 */
#include "ui/values/CGridValues.h"

#include "core/app/CAppSettings.h"
#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CTreeItem.h"
#include "ui/controls/CMessageBox.h"
#include "ui/values/CValueDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>

namespace qrn::ui {

namespace {

// Fixed pixel widths for fitColumns; the name and value columns share what is left, each at least
// kMinWidth.
constexpr int kDeviceWidth = 155;
constexpr int kFixedWidth = 100;
constexpr int kRegisterWidth = 120;
constexpr int kMinWidth = 100;

} // namespace

// Installs default question and warning boxes, which callers may replace, and starts the
// one-second refresh timer at once.
CGridValues::CGridValues(QWidget* parent)
    : QTableView(parent)
    , m_model(this)
{
    setModel(&m_model);
    setItemDelegateForColumn(CGridValuesModel::kColValue, new CValueDelegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Hiding the register column resizes its section; m_fitting keeps the sectionResized handler
    // from counting that as user sizing.
    m_fitting = true;
    setColumnHidden(CGridValuesModel::kColRegister, true);
    m_fitting = false;
    // Any section resize made outside a code-driven fit or hide marks the columns as user sized.
    // Nothing here clears the flag again, so fitColumns leaves the widths alone from then on.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_userSized = true;
    });
    connect(&m_model, &CGridValuesModel::writeMessage, this, &CGridValues::writeMessage);
    connect(&m_model, &CGridValuesModel::writeQueued, this, &CGridValues::writeStarted);
    connect(&m_model, &CGridValuesModel::writeRefusedByDevice, this, &CGridValues::writeRefusedByDevice);
    askYesNo = [this](const QString& text) { return CMessageBox::question(this, text); };
    showWarning = [this](const QString& text) { CMessageBox::warning(this, text); };
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CGridValues::refresh);
    m_timer.start();
    fitColumns();
}

// Ends any recording and drops every polling registration of this grid.
CGridValues::~CGridValues()
{
    m_recorder.Stop();
    m_subscriber.ReleaseAll();
}

void CGridValues::setTimerRunning(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

// With a null settings pointer the struct's defaults come back: tooltips on, no register column,
// ';' as separator.
sGridSettings GridSettingsOf(const qrn::CAppSettings* settings)
{
    sGridSettings s;
    if (settings) {
        s.tooltips = settings->Values().Tooltips;
        s.modbusColumn = settings->Values().ModbusColumn;
        s.separator = settings->SeparatorChar();
    }
    return s;
}

void CGridValues::applySettings(const sGridSettings& settings)
{
    m_settings = settings;
    m_model.setTooltips(settings.tooltips);
    // Showing the register column does not refill the rows. Showing or hiding a column resizes
    // its section: that is no sizing by the user.
    m_fitting = true;
    setColumnHidden(CGridValuesModel::kColRegister, !settings.modbusColumn);
    m_fitting = false;
    fitColumns();
}

// Collects the menu's members, filtered by accept when it is set. makeRow later drops the
// variables it refuses.
void CGridValues::fillFromMenu(qrn::CDevice& device, const qrn::CTreeItem& menu, const QString& title,
                               const std::function<bool(const qrn::CDeviceValue&)>& accept)
{
    std::vector<std::pair<qrn::CDevice*, const qrn::CDeviceValue*>> entries;
    for (const qrn::CDeviceValue* variable : menu.members)
        if (!accept || accept(*variable))
            entries.emplace_back(&device, variable);
    fillFromVariables(entries, title);
}

void CGridValues::fillFromVariables(const std::vector<std::pair<qrn::CDevice*, const qrn::CDeviceValue*>>& entries,
                                    const QString& title)
{
    // Remembers the variable in the top visible row. If that variable is among the new rows, the
    // view scrolls it back to the top. For example, if it was row 12 and is now row 5, row 5 is
    // put at the top.
    const QModelIndex top = indexAt(QPoint(1, 1));
    const qrn::CDeviceValue* topVariable =
        top.isValid() ? m_model.rows()[static_cast<std::size_t>(top.row())].variable : nullptr;
    // The old registrations go first, so only the shown rows are polled.
    m_subscriber.ReleaseAll();
    std::vector<sValueRow> rows;
    for (const auto& [device, variable] : entries) {
        sValueRow row;
        // Entries with a null device, or that makeRow refuses, are skipped, so there can be fewer
        // rows than entries. Only kept rows are subscribed.
        if (!device || !CGridValuesModel::makeRow(*device, variable, row))
            continue;
        device->Model().Subscribe(m_subscriber, row.variable, *device);
        rows.push_back(std::move(row));
    }
    m_title = title;
    // Reads values right away instead of leaving the cells empty until the next timer tick.
    m_model.setRows(std::move(rows));
    m_model.refreshValues();
    if (topVariable) {
        const auto& r = m_model.rows();
        const auto it = std::find_if(r.begin(), r.end(), [&](const sValueRow& row) { return row.variable == topVariable; });
        if (it != r.end())
            scrollTo(m_model.index(static_cast<int>(it - r.begin()), 0), QAbstractItemView::PositionAtTop);
    }
    // Repaints the value column's background, which depends on the current access level.
    m_model.applyEditRules();
    fitColumns();
}

// Releases the polling registrations before emptying the model, as fillFromVariables does.
void CGridValues::clearRows()
{
    m_subscriber.ReleaseAll();
    m_title.clear();
    m_model.setRows({});
}

void CGridValues::retranslate()
{
    m_model.retranslate();
}

// Values in file form, in row order, so index i lines up with column i of recordedColumns.
std::vector<std::string> CGridValues::fileValues() const
{
    std::vector<std::string> values;
    values.reserve(m_model.rows().size());
    for (const sValueRow& row : m_model.rows())
        values.push_back(row.device->Model().ValueAsText(row.variable, *row.device, true));
    return values;
}

// Builds the recorder's column list. A row whose position, macro and device name still match the
// header captured at start keeps that captured entry, so changed unit or language texts do not
// count as a change. Any other row gets fresh name and unit texts. Example: header [A,B] and rows
// [A,C] give the stored A, then a fresh C.
std::vector<qrn::sRecordedColumn> CGridValues::recordedColumns() const
{
    std::vector<qrn::sRecordedColumn> columns;
    columns.reserve(m_model.rows().size());
    for (std::size_t i = 0; i < m_model.rows().size(); ++i) {
        const sValueRow& row = m_model.rows()[i];
        // Only other rows end a recording: a unit that follows its companion variable, or a
        // language switch, changes texts of the same row.
        if (i < m_recordedHeader.size() && m_recordedHeader[i].macro == row.variable->macro
            && m_recordedHeader[i].device == row.device->Name()) {
            columns.push_back(m_recordedHeader[i]);
            continue;
        }
        columns.push_back({row.device->Name(), row.variable->macro, row.name.toStdString(),
                           row.device->Model().UnitTextForFile(row.variable, *row.device)});
    }
    return columns;
}

// Each tick hands Tick the time, the columns and the values, and the recorder decides whether a
// line is due. A non-empty problem text is taken as the end of the recording: the header snapshot
// is dropped, listeners are told, and the text is shown.
void CGridValues::refresh()
{
    m_model.refreshValues();
    if (!m_recorder.Recording())
        return;
    const std::string problem = m_recorder.Tick(m_now(), recordedColumns(), fileValues());
    if (!problem.empty()) {
        m_recordedHeader.clear();
        emit recordingChanged(false);
        showWarning(QString::fromStdString(problem));
    }
}

// With no rows it returns an empty text and starts nothing. The header snapshot is taken before
// Start so that later ticks compare against the columns actually written. On failure it is cleared
// and the recorder's text is returned. The interval and start time are kept only on success.
QString CGridValues::startRecording(const QString& path, int intervalSeconds, const std::string& codePage)
{
    if (m_model.rows().empty())
        return {};
    m_recordedHeader.clear();
    m_recordedHeader = recordedColumns();
    const std::string problem =
        m_recorder.Start(path.toStdString(), intervalSeconds, m_settings.separator, m_recordedHeader, codePage);
    if (!problem.empty()) {
        m_recordedHeader.clear();
        return QString::fromStdString(problem);
    }
    m_lastInterval = intervalSeconds;
    m_recordStart = m_now();
    emit recordingChanged(true);
    return {};
}

// Returns true when nothing is recording. With ask, the question names the recorder's path, and a
// No keeps recording and returns false.
bool CGridValues::stopRecording(bool ask)
{
    if (!m_recorder.Recording())
        return true;
    if (ask) {
        const QString question =
            QString::fromStdString(FillText(LoadText(134), {m_recorder.Path()}));
        if (!askYesNo(question))
            return false;
    }
    m_recorder.Stop();
    m_recordedHeader.clear();
    emit recordingChanged(false);
    return true;
}

// Each selected row becomes one line of its visible cells joined by tabs, with lines joined by
// newlines, in the order the selection model lists them. Hidden columns are left out.
QString CGridValues::selectionAsText() const
{
    QStringList lines;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    for (const QModelIndex& index : selected) {
        QStringList cells;
        for (int c = 0; c < CGridValuesModel::kColumnCount; ++c)
            if (!isColumnHidden(c))
                cells << m_model.index(index.row(), c).data().toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Copy is always listed but enabled only with a selection. Below it comes Stop while recording, or
// otherwise Start. Start appears only when startRecordingCommand is set and is enabled only when
// there are rows.
void CGridValues::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QString::fromStdString(LoadText(2324)));
    copy->setEnabled(selectionModel() && selectionModel()->hasSelection());
    connect(copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(selectionAsText()); });
    if (recording()) {
        menu.addSeparator();
        connect(menu.addAction(QString::fromStdString(LoadText(2308))), &QAction::triggered, this,
                [this] { stopRecording(true); });
    } else if (startRecordingCommand) {
        menu.addSeparator();
        QAction* start = menu.addAction(QString::fromStdString(LoadText(892)));
        start->setEnabled(!m_model.rows().empty());
        connect(start, &QAction::triggered, this, [this] { startRecordingCommand(); });
    }
    menu.exec(event->globalPos());
}

void CGridValues::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void CGridValues::setDeviceColumnShown(bool shown)
{
    m_fitting = true;
    setColumnHidden(CGridValuesModel::kColDevice, !shown);
    m_fitting = false;
    fitColumns();
}

// Example: viewport 800, device column shown, register column hidden gives remaining =
// 800-155-100-100 = 445, value = max(100, 148) = 148 and name = max(100, 297) = 297. A narrow
// viewport clamps both to 100, so the total can be wider than the viewport. Hidden columns also
// get their widths, so they are right once shown.
void CGridValues::fitColumns()
{
    if (m_userSized)
        return;
    m_fitting = true;
    const int client = viewport()->width();
    const bool registerShown = !isColumnHidden(CGridValuesModel::kColRegister);
    const int deviceWidth = isColumnHidden(CGridValuesModel::kColDevice) ? 0 : kDeviceWidth;
    const int remaining = client - deviceWidth - kFixedWidth - kFixedWidth - (registerShown ? kRegisterWidth : 0);
    const int valueWidth = std::max(kMinWidth, remaining / 3);
    const int nameWidth = std::max(kMinWidth, remaining - valueWidth);
    setColumnWidth(CGridValuesModel::kColDevice, kDeviceWidth);
    setColumnWidth(CGridValuesModel::kColCoordinate, kFixedWidth);
    setColumnWidth(CGridValuesModel::kColName, nameWidth);
    setColumnWidth(CGridValuesModel::kColValue, valueWidth);
    setColumnWidth(CGridValuesModel::kColUnit, kFixedWidth);
    setColumnWidth(CGridValuesModel::kColRegister, kRegisterWidth);
    m_fitting = false;
}

} // namespace qrn::ui
