/*
 * Shows one log of the current device in a CGridLogs, chosen from a CListLogs on the left. History
 * and messages are read at once through the screen's services. Parameter and event archives are
 * read by log workers, whose completion is posted back to this thread and handled in
 * onArchiveFinished. m_filled and m_reading decide whether the grid and filters are visible and
 * what the header title says. Header buttons refresh, export (PDF for the history, TXT or CSV for
 * archives) and delete the history. The log type and the filter texts are kept in settings.
 */
#include "ui/logs/CScreenLogs.h"

#include "core/base/Texts.h"
#include "ui/controls/CMessageBox.h"
#include "ui/logs/CGridLogs.h"
#include "ui/logs/LogTypes.h"
#include "ui/shell/CShellContext.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {

QString text(int id)
{
    return QString::fromStdString(LoadText(id));
}

QString timeText(std::int64_t seconds)
{
    // Seconds since the epoch, shown as local date and time in a fixed year-month-day form that
    // does not depend on the locale.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

constexpr int kFilterTop = 70;
constexpr int kFilterHeight = 24;

} // namespace

CListLogs::CListLogs(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this))
{
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    retranslate();
    // A cleared selection (row -1) emits nothing.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit typeChosen(logTypeOfListText(m_list->item(row)->text()));
    });
}

void CListLogs::retranslate()
{
    const int current = m_list->currentRow();
    // With signals blocked, clearing and refilling emit no typeChosen. The previous row is then
    // selected again.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (int type = 0; type < kLogTypeCount; ++type)
        m_list->addItem(logListText(type));
    m_list->setCurrentRow(current);
}

int CListLogs::currentType() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? logTypeOfListText(item->text()) : kLogNone;
}

void CListLogs::setCurrentType(int type)
{
    const QSignalBlocker block(m_list);
    // The row index is the type, and a type out of range clears the selection. Blocking keeps this
    // from reaching chooseType.
    m_list->setCurrentRow(type >= 0 && type < kLogTypeCount ? type : -1);
}

void CListLogs::resizeEvent(QResizeEvent*)
{
    m_list->setGeometry(rect());
}

CScreenLogs::CScreenLogs(CShellContext& shell, const sLogScreenServices& services, DeviceHandle device, QWidget* parent)
    : CScreen(true, parent)
    , m_shell(shell)
    , m_services(services)
    , m_device(device)
    , m_list(new CListLogs(this))
    , m_grid(new CGridLogs(this))
    , m_refreshButton(new QToolButton(this))
    , m_exportButton(new QToolButton(this))
    , m_deleteButton(new QToolButton(this))
{
    completeLogScreenServices(m_services);
    for (auto& filter : m_filters) {
        filter = new QLineEdit(this);
        filter->setClearButtonEnabled(true);
        // Every edit reapplies all three filter texts, trimmed.
        connect(filter, &QLineEdit::textChanged, this, [this] { m_grid->setFilters(filterTexts()); });
    }
    for (QToolButton* b : {m_refreshButton, m_exportButton, m_deleteButton}) {
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
    }
    m_refreshButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_exportButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_deleteButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    connect(m_refreshButton, &QToolButton::clicked, this, &CScreenLogs::refresh);
    connect(m_exportButton, &QToolButton::clicked, this, &CScreenLogs::exportLog);
    connect(m_deleteButton, &QToolButton::clicked, this, &CScreenLogs::deleteHistory);
    connect(m_list, &CListLogs::typeChosen, this, &CScreenLogs::chooseType);
    // Only a message log that is already on show is re-read.
    connect(&m_shell, &CShellContext::messageListsChanged, this, [this] {
        if (m_type == kLogMessages && m_filled)
            fillMessages();
    });
    // The filters follow their columns when a column is resized or the grid scrolls sideways.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFilters(); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFilters(); });
    m_list->setCurrentType(m_type);
    showFilled(false);
    updateButtons();
}

CScreenLogs::~CScreenLogs() = default;

std::array<QString, 3> CScreenLogs::filterTexts() const
{
    return {m_filters[0]->text().trimmed(), m_filters[1]->text().trimmed(), m_filters[2]->text().trimmed()};
}

void CScreenLogs::resetArchives()
{
    // Once the logs are destroyed, a completion still queued for them fails the pointer check in
    // onArchiveFinished and is ignored.
    m_parLog.reset();
    m_evtLog.reset();
    m_reading = false;
}

qrn::CLog_Base* CScreenLogs::archiveLog(int type)
{
    qrn::CLog_Base::sHandlers handlers;
    handlers.askPassword = [this] { return m_services.askPassword(this); };
    handlers.warn = [this](const std::string& message) { CMessageBox::warning(this, QString::fromStdString(message)); };
    const qrn::sArchiveSource source = m_services.archiveSource ? m_services.archiveSource(m_device) : qrn::sArchiveSource{};
    // Logs are created on first use and reused until resetArchives. The source is computed on
    // every call but used only at creation.
    if (type == kLogParameters) {
        if (!m_parLog)
            m_parLog = std::make_unique<qrn::CParLog>(
                source, handlers, m_services.registerLookup ? m_services.registerLookup(m_device) : nullptr);
        return m_parLog.get();
    }
    if (!m_evtLog)
        m_evtLog = std::make_unique<qrn::CEvtLog>(source, handlers);
    return m_evtLog.get();
}

void CScreenLogs::chooseType(int type)
{
    m_type = type;
    m_list->setCurrentType(type);
    updateButtons();
    refresh();
}

void CScreenLogs::refresh()
{
    // The grid gets the type first, so column widths and filtering match the log about to be
    // filled.
    m_grid->setLogType(m_type);
    switch (m_type) {
    case kLogHistory:
        fillHistory();
        break;
    case kLogMessages:
        fillMessages();
        break;
    case kLogParameters:
    case kLogEvents: {
        qrn::CLog_Base* log = archiveLog(m_type);
        // The header is set, and the old rows dropped, before the read. The grid therefore already
        // has the archive's columns while it stays hidden.
        m_grid->model().setHeader(log->Header());
        if (log->Running()) {
            // The running download fills the grid when it ends.
            m_reading = true;
            showFilled(false);
            break;
        }
        // The type is captured so that a result arriving after the user switched logs is not put
        // into the other log's grid.
        const int type = m_type;
        // The worker only posts; the grid is filled on this thread. The logs are destroyed (and
        // their workers joined) before this object, so a posted call never outlives it.
        const bool started = log->ReadArchive([this, log, type] {
            QMetaObject::invokeMethod(this, [this, log, type] { onArchiveFinished(log, type); }, Qt::QueuedConnection);
        });
        m_reading = started;
        showFilled(!started); // a device without an address shows its empty list
        break;
    }
    default:
        // With no log chosen, an empty grid is shown.
        m_grid->model().setHeader({});
        showFilled(true);
        break;
    }
    update();
}

void CScreenLogs::onArchiveFinished(qrn::CLog_Base* log, int type)
{
    if (log != m_parLog.get() && log != m_evtLog.get())
        return; // a log of a device no longer shown
    qrn::sLogTable table;
    const qrn::CLog_Base::EOutcome outcome = log->OnTransferFinished(table);
    // On Retrying, the screen stays in the reading state and waits for another completion.
    if (outcome == qrn::CLog_Base::EOutcome::Retrying)
        return;
    m_reading = false;
    // A download for a log the user has left only ends the reading state and repaints the title;
    // the grid is left as it is.
    if (type != m_type) {
        update();
        return;
    }
    // Any other outcome keeps the header that refresh set, with no rows, but still marks the grid
    // filled.
    if (outcome == qrn::CLog_Base::EOutcome::Filled) {
        m_grid->model().setTable(std::move(table));
        m_grid->scrollToBottom();
    }
    showFilled(true);
    emit gridFilled();
}

void CScreenLogs::fillHistory()
{
    qrn::sLogTable table;
    table.header = {LoadText(897), LoadText(756), LoadText(3101), LoadText(3102)};
    const std::string deviceName = m_shell.devices().name(m_device).toStdString();
    if (m_services.readHistory) {
        for (const qrn::sHistoryEntry& e : m_services.readHistory()) {
            // Logins and logouts name no device; they belong to every device's history.
            if (!e.device.empty() && e.device != deviceName)
                continue;
            // Rows keep the entry's stored time text as it is.
            table.rows.push_back({e.time, e.device, e.op, e.message});
        }
    }
    m_grid->model().setTable(std::move(table));
    // The current filters are reapplied to the new rows.
    m_grid->setFilters(filterTexts());
    showFilled(true);
    emit gridFilled();
}

void CScreenLogs::fillMessages()
{
    qrn::sLogTable table;
    table.header = {LoadText(897), LoadText(756), LoadText(2305)};
    if (m_services.readMessages)
        for (const qrn::sMessageEntry& m : m_services.readMessages()) {
            table.rows.push_back({timeText(m.time).toStdString(), m.device, m.text});
            // rowTimes stays parallel to rows, with one time per row.
            table.rowTimes.push_back(static_cast<std::time_t>(m.time));
        }
    m_grid->model().setTable(std::move(table));
    m_grid->scrollToBottom();
    showFilled(true);
    emit gridFilled();
}

void CScreenLogs::showFilled(bool filled)
{
    m_filled = filled;
    m_grid->setVisible(filled);
    for (QLineEdit* f : m_filters)
        f->setVisible(filled && m_type == kLogHistory);
    layoutChildren();
    update();
}

void CScreenLogs::updateButtons()
{
    m_exportButton->setToolTip(text(m_type == kLogHistory ? 3107 : 718));
    // Export is off for the message log and when no log is chosen; exportLog ignores those types
    // too.
    m_exportButton->setEnabled(m_type != kLogMessages && m_type != kLogNone);
    m_refreshButton->setToolTip(text(899));
    m_deleteButton->setToolTip(text(3108));
    m_deleteButton->setVisible(m_type == kLogHistory);
}

QString CScreenLogs::headerTitle() const
{
    // Before filling, the title shows a reading text followed by three dots while a download runs,
    // or a not-filled text otherwise. Once filled, it names the log.
    if (!m_filled)
        return m_reading ? text(3110) + QStringLiteral("...") : text(3109);
    return text(848) + QStringLiteral(":  ") + logListText(m_type);
}

void CScreenLogs::layoutChildren()
{
    const sPane left = leftPane(false);
    m_list->setGeometry(left.list);
    const bool filters = m_type == kLogHistory;
    m_grid->setGeometry(rightPane(filters));
    // The buttons stand from right to left, 32 px apart, from the header's button position.
    const int x = headerButtonX(true) - 4;
    m_refreshButton->setGeometry(x, 22, 28, 28);
    m_exportButton->setGeometry(x - 32, 22, 28, 28);
    m_deleteButton->setGeometry(x - 64, 22, 28, 28);
    placeFilters();
}

void CScreenLogs::placeFilters()
{
    // Each filter stands above its column (1, 2, 3) of the grid.
    for (int i = 0; i < 3; ++i) {
        const int column = i + 1;
        // columnViewportPosition moves with horizontal scrolling, so a filter tracks its column.
        // Each filter is at least 30 px wide.
        const int left = m_grid->x() + m_grid->frameWidth() + m_grid->columnViewportPosition(column);
        m_filters[static_cast<std::size_t>(i)]->setGeometry(left, kFilterTop, std::max(30, m_grid->columnWidth(column)),
                                                           kFilterHeight);
    }
}

void CScreenLogs::paintEvent(QPaintEvent* event)
{
    CScreen::paintEvent(event);
    QPainter p(this);
    paintHeader(p, headerTitle(), true);
}

void CScreenLogs::showEvent(QShowEvent* event)
{
    CScreen::showEvent(event);
    layoutChildren();
}

void CScreenLogs::activate()
{
    // Only the message log fills itself when the screen is activated.
    if (!m_filled && !m_reading && m_type == kLogMessages)
        refresh();
}

void CScreenLogs::deviceChosen(DeviceHandle device)
{
    // Choosing no device, or the device already shown, changes nothing.
    if (device == kNoDevice || device == m_device)
        return;
    m_device = device;
    resetArchives();
    // A hidden screen only empties its grid and waits for the next refresh instead of downloading
    // now.
    if (isVisible()) {
        refresh();
    } else {
        m_grid->model().setHeader({});
        showFilled(false);
    }
}

void CScreenLogs::deviceListChanged()
{
    // A device's address or password may have changed: the archives are fetched afresh.
    if (!m_reading)
        resetArchives();
    // A running download keeps its log. When the shown device is gone, the first listed device is
    // chosen, and deviceChosen ignores kNoDevice.
    if (!m_shell.devices().contains(m_device))
        deviceChosen(m_shell.devices().first());
}

void CScreenLogs::retranslate()
{
    m_list->retranslate();
    m_list->setCurrentType(m_type);
    for (QLineEdit* f : m_filters)
        f->setPlaceholderText(text(2311));
    updateButtons();
    // Archives are not downloaded again when the language changes. History and messages are
    // re-read so their headers use the new texts.
    if (m_filled && m_type != kLogParameters && m_type != kLogEvents)
        refresh();
    update();
}

void CScreenLogs::saveSettings(xmlNodePtr element) const
{
    CScreen::saveSettings(element);
    // The type is stored as a number, and the filters as filter_0 to filter_2, trimmed.
    setChildText(element, "logtype", QString::number(m_type));
    for (int i = 0; i < 3; ++i)
        setChildText(element, QStringLiteral("filter_%1").arg(i).toUtf8().constData(), m_filters[static_cast<std::size_t>(i)]->text().trimmed());
}

void CScreenLogs::restoreSettings(xmlNodePtr element)
{
    CScreen::restoreSettings(element);
    bool found = false;
    const int type = childText(element, "logtype", &found).toInt();
    // A missing or out-of-range stored type keeps the current type.
    if (found && type >= 0 && type < kLogTypeCount) {
        m_type = type;
        m_list->setCurrentType(type);
        updateButtons();
    }
    for (int i = 0; i < 3; ++i) {
        const QString filter = childText(element, QStringLiteral("filter_%1").arg(i).toUtf8().constData(), &found);
        // setText emits textChanged, so the grid's filters update immediately.
        if (found)
            m_filters[static_cast<std::size_t>(i)]->setText(filter);
    }
    // A restored screen starts unfilled and waits for a refresh or an activation.
    showFilled(false);
}

void CScreenLogs::exportLog()
{
    if (m_type == kLogHistory)
        exportHistoryPdf();
    else if (m_type == kLogParameters || m_type == kLogEvents)
        exportArchive();
}

void CScreenLogs::exportArchive()
{
    const QString files = text(12);
    const QString txtFilter = QStringLiteral("Text-") + files + QStringLiteral(" (*.txt)");
    const QString csvFilter = QStringLiteral("csv-") + files + QStringLiteral(" (*.csv)");
    // The dialog preselects the format that was used last.
    QString selected = m_lastExportSuffix == QLatin1String("csv") ? csvFilter : txtFilter;
    QString path = m_services.saveFileName(this, text(547), txtFilter + QStringLiteral(";;") + csvFilter, &selected);
    if (path.isEmpty())
        return;
    QString suffix = QFileInfo(path).suffix().toLower();
    // A name without .txt or .csv gets the chosen filter's suffix; for example, "log" with the CSV
    // filter becomes "log.csv".
    if (suffix != QLatin1String("txt") && suffix != QLatin1String("csv")) {
        suffix = selected == csvFilter ? QStringLiteral("csv") : QStringLiteral("txt");
        path += QLatin1Char('.') + suffix;
    }
    m_lastExportSuffix = suffix;
    // The whole table is exported, including every row.
    const qrn::sLogTable& table = m_grid->model().table();
    const std::string error = suffix == QLatin1String("csv") ? qrn::ExportLogCsv(path.toStdString(), table)
                                                             : qrn::ExportLogText(path.toStdString(), table);
    // A failed write is reported, and never followed by the success message.
    if (!error.empty())
        CMessageBox::warning(this, QString::fromStdString(FillText(LoadText(3116), {error})));
    else
        CMessageBox::warning(this, text(3111));
}

void CScreenLogs::exportHistoryPdf()
{
    QString selected = QStringLiteral("pdf-") + text(12) + QStringLiteral(" (*.pdf)");
    QString path = m_services.saveFileName(this, text(547), selected, &selected);
    if (path.isEmpty())
        return;
    // A name without .pdf gets it; for example, "report" becomes "report.pdf".
    if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf"))
        path += QStringLiteral(".pdf");
    // The PDF holds the rows the filters leave visible.
    qrn::sLogTable table;
    table.header = m_grid->model().table().header;
    for (int row = 0; row < m_grid->model().rowCount(); ++row)
        if (m_grid->rowShown(row))
            table.rows.push_back(m_grid->model().table().rows[static_cast<std::size_t>(row)]);
    qrn::sHistoryPdfLayout layout;
    layout.title = LoadText(3103);
    layout.printedAt = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
    layout.pageWord = LoadText(3112);
    layout.logoJpeg = m_services.logoJpeg;
    const std::string error = qrn::ExportHistoryPdf(path.toStdString(), table, layout);
    if (!error.empty()) {
        CMessageBox::warning(this, QString::fromStdString(FillText(LoadText(3113), {error})));
        return;
    }
    // Only a PDF that was written without error is opened.
    m_services.openFile(path);
}

void CScreenLogs::deleteHistory()
{
    if (m_type != kLogHistory)
        return;
    // The file holds every device's history: say so before it goes.
    if (!CMessageBox::question(this, text(3114)))
        return;
    // Without a deleteHistory service, nothing is deleted and no error is shown, but the grid is
    // still re-read.
    const std::string error = m_services.deleteHistory ? m_services.deleteHistory() : std::string();
    if (!error.empty())
        CMessageBox::warning(this, QString::fromStdString(FillText(LoadText(3115), {error})));
    refresh();
}

} // namespace qrn::ui
