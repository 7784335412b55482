/*
 * Builds the lists screen: a filter edit and a CListCustomLists view on the left, a CGridValues on
 * the right and five header buttons indexed by EButton. Selecting a list in the view calls
 * showList, which stores it in m_shown, fills the grid with the list's rows for m_device and
 * refreshes the buttons. Collection changes arrive from the notifier in two steps. listReplaced,
 * before the change, notes the selected list's replacement and drops m_shown; listsChanged, after
 * it, refills the view and shows the selection again. While the grid records, switching list or
 * device needs the recording stopped first, and a one-second timer repaints the elapsed time in
 * the header.
 */
#include "ui/lists/CScreenLists.h"

#include "core/app/CAppSettings.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/plots/CCsvRecorder.h"
#include "ui/controls/CMessageBox.h"
#include "ui/controls/Theme.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/lists/CDlgAddCustomList.h"
#include "ui/lists/CDlgEditList.h"
#include "ui/lists/CListsNotifier.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/values/GridRecording.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <ctime>

namespace qrn::ui {

namespace {

QString text(int number)
{
    return QString::fromStdString(qrn::LoadText(number));
}

// Right of a list's title: a padlock for a predefined list, two screens for a list of several
// devices.
class CListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws from the right edge inward: the mark for several devices takes the first 17 px and the
    // padlock the 21 px left of it, so a row can show both.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        int x = option.rect.right() - 4;
        const int cy = option.rect.center().y();
        // Saved and restored around the drawing so the pen and antialiasing do not carry over into
        // the view's other painting.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(theme::menuBar(), 1.5));
        if (index.data(CListCustomListsModel::kSeveralRole).toBool()) {
            x -= 17;
            painter->drawRect(QRectF(x, cy - 6, 10, 8));
            painter->drawRect(QRectF(x + 5, cy - 2, 10, 8));
        }
        if (index.data(CListCustomListsModel::kPredefinedRole).toBool()) {
            x -= 21;
            painter->drawRect(QRectF(x + 3, cy - 1, 10, 7));
            // Qt angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half of
            // the ellipse above the padlock's body.
            painter->drawArc(QRectF(x + 5, cy - 7, 6, 10), 0, 180 * 16);
        }
        painter->restore();
    }
};

// Renders the glyph centred in a transparent 20 × 20 pixmap, the icon size the header buttons use.
QIcon glyphIcon(const QString& glyph, const QColor& colour)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour);
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// Formats seconds as hours:minutes:seconds, each field at least two digits: 3725 gives 01:02:05.
// Hours do not wrap, so 100 hours or more show three digits.
QString elapsedText(long seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---- CListCustomLists

CListCustomLists::CListCustomLists(const qrn::CCustomLists& lists, QWidget* parent)
    : QListView(parent), m_model(lists, this)
{
    // setModel creates the selection model, so the connect below must come after it.
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CListItemDelegate(this));
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // m_quiet keeps the selections made by selectQuietly from reaching listClicked.
        if (!m_quiet)
            emit listClicked(selectedList());
    });
}

qrn::ListPtr CListCustomLists::selectedList() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model.listAt(rows.front().row());
}

// Only rows holding a list are selected; -1 or a heading clears the selection. The current index
// moves with NoUpdate, so the keyboard position follows without changing the selection just made.
void CListCustomLists::selectQuietly(int row)
{
    m_quiet = true;
    if (row >= 0 && m_model.listAt(row)) {
        selectionModel()->select(m_model.index(row), QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(m_model.index(row), QItemSelectionModel::NoUpdate);
        scrollTo(m_model.index(row));
    } else {
        selectionModel()->clearSelection();
    }
    m_quiet = false;
}

void CListCustomLists::contextMenuEvent(QContextMenuEvent* event)
{
    const qrn::ListPtr list = m_model.listAt(indexAt(event->pos()).row());
    // Predefined lists open no menu.
    if (list && list->kind != qrn::kListPredefined)
        emit contextRequested(list, event->globalPos());
}

// ---- CScreenLists

CScreenLists::CScreenLists(CShellContext& shell, CListsNotifier& notifier, DeviceHandle device, QWidget* parent)
    : CScreen(true, parent)
    , m_shell(shell)
    , m_notifier(notifier)
    , m_lists(notifier.lists())
    , m_filter(new QLineEdit(this))
    , m_view(new CListCustomLists(m_lists, this))
    , m_grid(new CGridValues(this))
{
    askYesNo = [this](const QString& question) { return CMessageBox::question(this, question); };
    showWarning = [this](const QString& message) { CMessageBox::warning(this, message); };
    m_filter->setPlaceholderText(text(2311));
    m_filter->setClearButtonEnabled(true);
    // Tooltip text numbers in EButton order; updateButtons later replaces the default and record
    // buttons' tooltips and icons as their state changes.
    const int tips[kButtonCount] = {3317, 3318, 3320, 3314, 892};
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setAutoRaise(true);
        m_buttons[i]->setIconSize(QSize(20, 20));
        m_buttons[i]->setToolTip(text(tips[i]));
    }
    m_buttons[kDelete]->setIcon(glyphIcon(QStringLiteral("\u2715"), theme::stateFault()));
    m_buttons[kNew]->setIcon(glyphIcon(QStringLiteral("+"), theme::menuBar()));
    m_buttons[kEdit]->setIcon(glyphIcon(QStringLiteral("\u270E"), theme::menuBar()));
    connect(m_buttons[kDelete], &QToolButton::clicked, this, &CScreenLists::deleteSelectedList);
    connect(m_buttons[kNew], &QToolButton::clicked, this, &CScreenLists::createList);
    connect(m_buttons[kDefault], &QToolButton::clicked, this, &CScreenLists::toggleDefault);
    connect(m_buttons[kEdit], &QToolButton::clicked, this, &CScreenLists::editShownList);
    // The record button toggles: a running recording is asked to stop, otherwise a new one starts.
    connect(m_buttons[kRecord], &QToolButton::clicked, this, [this] {
        if (m_grid->recording())
            m_grid->stopRecording(true);
        else
            startRecording();
    });
    // The grid gets a function rather than a value, so it reads the shell's current level.
    m_grid->setAccessLevelSource([this] { return m_shell.accessLevel(); });
    m_grid->startRecordingCommand = [this] { startRecording(); };
    connect(m_grid, &CGridValues::recordingChanged, this, [this] {
        updateButtons();
        update();
    });
    // Debounce: each keystroke restarts the 500 ms single-shot timer, so the view is refilled once
    // typing pauses.
    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(500);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { m_filterTimer.start(); });
    connect(&m_filterTimer, &QTimer::timeout, this, &CScreenLists::applyFilter);
    m_secondTimer.setInterval(1000);
    connect(&m_secondTimer, &QTimer::timeout, this, [this] {
        // Repaints only while recording, and only the header strip, stretched or cut to 60 px
        // tall: a 40 px header grows by 20, enough to cover the duration drawn at y 28 to 52.
        if (m_grid->recording())
            update(headerPanel().adjusted(0, 0, 0, 60 - headerPanel().height()));
    });
    m_secondTimer.start();

    connect(m_view, &CListCustomLists::listClicked, this, [this](const qrn::ListPtr& list) {
        // Null (a heading or a cleared selection) and the list already shown are ignored.
        if (!list || list == m_shown)
            return;
        // A running recording of the shown rows ends only when the user agrees.
        if (m_grid->recording() && !m_grid->stopRecording(true)) {
            // Puts the selection back on the shown list without a new listClicked; if the filter
            // hides that list, rowOf gives -1 and the selection is cleared.
            m_view->selectQuietly(m_view->listModel().rowOf(m_shown));
            return;
        }
        showList(list);
    });
    connect(m_view, &CListCustomLists::contextRequested, this, [this](const qrn::ListPtr& list, const QPoint& at) {
        QMenu menu(this);
        QAction* edit = menu.addAction(text(3312));
        QAction* remove = menu.addAction(text(3313));
        // Editing and deleting are disabled while the grid records.
        const bool idle = !m_grid->recording();
        edit->setEnabled(idle);
        remove->setEnabled(idle);
        QAction* chosen = menu.exec(at);
        // Deleting asks first; the view and grid then update through the notifier's signals, and a
        // non-empty string from Replace is shown as a warning.
        if (chosen == edit)
            openEditor(list, false);
        else if (chosen == remove && askYesNo(QString::fromStdString(qrn::FillText(qrn::LoadText(3305), {list->DisplayTitle(m_shell.language())}))))
            if (const std::string problem = m_lists.Replace(list, nullptr); !problem.empty())
                showWarning(QString::fromStdString(problem));
    });
    connect(&m_notifier, &CListsNotifier::listReplaced, this, [this](const qrn::ListPtr& oldList, const qrn::ListPtr& newList) {
        // Arrives before the change: the replacement, null for a deletion, is kept in the optional
        // so the next refill selects it instead of the stale selection.
        if (oldList && oldList == m_view->selectedList())
            m_swappedSelection = newList;
        // Dropping the shown list lets listsChanged show whatever is selected after the refill.
        if (oldList && oldList == m_shown)
            m_shown = nullptr;
    });
    connect(&m_notifier, &CListsNotifier::listsChanged, this, [this] {
        // After the change, a full refill with its default-list fallback runs; the selection is
        // shown only when the shown list was dropped, so an unaffected list keeps its grid.
        refillView(true);
        if (!m_shown)
            showList(m_view->selectedList());
        updateButtons();
    });

    // Grid settings come first, then the device, because the refill filters lists by m_device and
    // showList fills rows for it.
    userSettingsChanged();
    m_device = deviceOf(device);
    refillView(true);
    showList(m_view->selectedList());
}

CScreenLists::~CScreenLists() = default;

std::vector<qrn::CDevice*> CScreenLists::siteDevices() const
{
    std::vector<qrn::CDevice*> out;
    const IDeviceList& list = m_shell.devices();
    for (int i = 0; i < list.count(); ++i)
        if (qrn::CDevice* device = deviceOf(list.deviceAt(i)))
            out.push_back(device);
    return out;
}

CListCustomListsModel::sFilter CScreenLists::filter() const
{
    const qrn::CAppSettings* settings = m_shell.settings();
    return {m_filter->text(), settings && settings->Values().UseMacroForFiltering, m_shell.language()};
}

void CScreenLists::refillView(bool full)
{
    // A pending replacement from listReplaced wins over the view's selection and is consumed here,
    // even when it is null.
    const qrn::ListPtr selected = m_swappedSelection ? *m_swappedSelection : m_view->selectedList();
    m_swappedSelection.reset();
    // The base title is kept instead of the pointer, because the refill rebuilds the rows and
    // rowOfTitle finds the list again, also when a list with the same title replaced it.
    const std::string remembered = selected ? selected->title : std::string();
    m_view->listModel().refill(m_device, filter());
    int row = -1;
    if (!remembered.empty()) {
        row = m_view->listModel().rowOfTitle(remembered);
    } else if (full) {
        row = m_view->listModel().rowOf(m_lists.DefaultList());
        for (int i = 0; row < 0 && i < m_view->listModel().rowCount(); ++i)
            if (m_view->listModel().listAt(i))
                row = i;
    }
    // Quiet, so no listClicked fires: each caller decides itself whether to call showList.
    m_view->selectQuietly(row);
}

void CScreenLists::showList(const qrn::ListPtr& list)
{
    m_shown = list;
    // The grid is filled before the repaint because the header text is taken from the grid's
    // title.
    fillGrid();
    updateButtons();
    layoutChildren();
    update();
}

void CScreenLists::fillGrid()
{
    if (!m_shown) {
        m_grid->clearRows();
        return;
    }
    const QString title = QString::fromStdString(m_lists.GridTitle(*m_shown, m_device, m_shell.language()));
    m_grid->fillFromVariables(m_lists.Rows(*m_shown, m_device), title);
}

void CScreenLists::applyFilter()
{
    // Stopping the timer cancels a refill still pending from typing. The refill is not full, so a
    // filter that hides every list clears the selection without jumping to the default, while
    // m_shown and the grid stay.
    m_filterTimer.stop();
    refillView(false);
    updateButtons();
}

bool CScreenLists::selectList(const std::string& title)
{
    const int row = m_view->listModel().rowOfTitle(title);
    if (row < 0)
        return false;
    // Not quiet: the selection change emits listClicked, which shows the list unless a running
    // recording is kept. The result tells whether the list is shown afterwards, also when it was
    // already shown and no signal came.
    m_view->selectionModel()->select(m_view->listModel().index(row), QItemSelectionModel::ClearAndSelect);
    return m_shown == m_view->listModel().listAt(row);
}

void CScreenLists::takeDevice()
{
    // After a full refill the view's selection wins; with none, m_shown stays only while the
    // collection still contains it.
    refillView(true);
    // The shown list stays while the filter hides its row.
    if (const qrn::ListPtr selected = m_view->selectedList())
        m_shown = selected;
    else if (!m_lists.Contains(m_shown))
        m_shown = nullptr;
    showList(m_shown);
}

void CScreenLists::deviceChosen(DeviceHandle device)
{
    // kNoDevice means the main frame's current device, or this screen's own device when there is
    // no main frame.
    if (device == kNoDevice)
        device = mainFrame() ? mainFrame()->currentDevice() : handleOf(m_device);
    if (deviceOf(device) == m_device)
        return;
    // A recording the user keeps running also keeps the old device.
    if (!m_grid->stopRecording(true))
        return;
    m_device = deviceOf(device);
    takeDevice();
}

void CScreenLists::deviceListChanged()
{
    // When the screen's device has left the device list, its recording stops without asking, and
    // the main frame's current device, or none, takes over.
    if (m_device && !m_shell.devices().contains(handleOf(m_device))) {
        m_grid->stopRecording(false);
        m_device = mainFrame() ? deviceOf(mainFrame()->currentDevice()) : nullptr;
    }
    takeDevice();
}

void CScreenLists::retranslate()
{
    m_filter->setPlaceholderText(text(2311));
    m_grid->retranslate();
    // The view is refilled because headings and titles depend on the language, and the grid is
    // refilled for its translated title.
    refillView(true);
    fillGrid();
    updateButtons();
    update();
}

void CScreenLists::accessLevelChanged()
{
    m_grid->applyEditRules();
}

void CScreenLists::userSettingsChanged()
{
    m_grid->applySettings(GridSettingsOf(m_shell.settings()));
}

void CScreenLists::updateButtons()
{
    const bool recording = m_grid->recording();
    // Only non-predefined lists can be deleted or edited, and nothing that changes lists is
    // enabled while recording.
    const bool editable = m_shown && m_shown->kind != qrn::kListPredefined;
    m_buttons[kDelete]->setEnabled(editable && !recording);
    m_buttons[kNew]->setEnabled(!recording);
    m_buttons[kDefault]->setVisible(m_shown != nullptr);
    const bool isDefault = m_lists.IsDefault(m_shown);
    m_buttons[kDefault]->setIcon(glyphIcon(isDefault ? QStringLiteral("\u2605") : QStringLiteral("\u2606"), theme::menuBar()));
    m_buttons[kDefault]->setToolTip(text(isDefault ? 3319 : 3320));
    m_buttons[kEdit]->setVisible(editable);
    m_buttons[kEdit]->setEnabled(!recording);
    m_buttons[kRecord]->setIcon(glyphIcon(recording ? QStringLiteral("\u25A0") : QStringLiteral("\u25CF"), theme::stateFault()));
    m_buttons[kRecord]->setToolTip(text(recording ? 2308 : 892));
}

void CScreenLists::toggleDefault()
{
    if (!m_shown)
        return;
    // Toggles: the shown list's title becomes the default title, or an empty title is stored when
    // it already is the default.
    m_lists.SetDefaultTitle(m_lists.IsDefault(m_shown) ? std::string() : m_shown->title);
    updateButtons();
}

void CScreenLists::deleteSelectedList()
{
    // Only the list the user sees selected goes; a selection hidden by the filter deletes nothing.
    const qrn::ListPtr target = m_view->selectedList();
    // Also refused for predefined lists and while recording.
    if (!target || target != m_shown || target->kind == qrn::kListPredefined || m_grid->recording())
        return;
    if (!askYesNo(QString::fromStdString(qrn::FillText(qrn::LoadText(3305), {target->DisplayTitle(m_shell.language())}))))
        return;
    // A successful delete updates the screen through the notifier's signals; a message from
    // Replace is shown.
    if (const std::string problem = m_lists.Replace(target, nullptr); !problem.empty())
        showWarning(QString::fromStdString(problem));
}

void CScreenLists::editShownList()
{
    // Predefined lists, lists in kModeWritable mode and a running recording open no editor.
    if (m_shown && m_shown->kind != qrn::kListPredefined && m_shown->mode != qrn::kModeWritable && !m_grid->recording())
        openEditor(m_shown, false);
}

void CScreenLists::createList()
{
    if (m_grid->recording())
        return;
    const std::vector<qrn::CDevice*> devices = siteDevices();
    int mode = 0, older = -1, newer = -1;
    // The hook stands in for the dialog. The real dialog is built from the first site device's
    // matrix and version number, and without a site device creation is cancelled.
    const bool chosen = runTypeDialog ? runTypeDialog(mode, older, newer) : [&] {
        if (devices.empty())
            return false;
        CDlgAddCustomList dialog(devices.front()->Model().Matrix(), devices.front()->Identity().matrixVersionNumber, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        mode = dialog.mode();
        older = dialog.olderVersion();
        newer = dialog.newerVersion();
        return true;
    }();
    if (!chosen)
        return;
    // The provisional list is not in the collection; openEditor adds the editor's result only when
    // accepted.
    auto provisional = std::make_shared<qrn::sValueList>();
    provisional->mode = mode;
    // Site-devices mode makes a site list; every other mode makes a user list.
    provisional->kind = mode == qrn::kModeSiteDevices ? qrn::kListSite : qrn::kListUser;
    provisional->title = m_lists.NextFreeTitle();
    // Upgrade mode prefills entries from the two chosen matrix versions of the first device; an
    // unknown version leaves the list empty.
    if (mode == qrn::kModeUpgrade && !devices.empty()) {
        const qrn::CVariableMatrix& matrix = devices.front()->Model().Matrix();
        const qrn::CDeviceWerte* from = matrix.version(older);
        const qrn::CDeviceWerte* to = matrix.version(newer);
        if (from && to)
            provisional->entries = m_lists.UpgradeEntries(*from, *to);
    }
    openEditor(provisional, true);
}

void CScreenLists::openEditor(const qrn::ListPtr& list, bool isNew)
{
    const qrn::CAppSettings* settings = m_shell.settings();
    CDlgEditList editor(m_lists, list, siteDevices(), m_shell.language(), settings && settings->Values().UseMacroForFiltering, this);
    const int outcome = runEditor ? runEditor(editor) : editor.exec();
    if (outcome != QDialog::Accepted)
        return;
    const qrn::ListPtr result = editor.result();
    if (isNew && !result)
        return;
    // A new list is added by replacing nothing, and an existing one is replaced by the editor's
    // result. A problem is shown but does not stop the steps below.
    const std::string problem = m_lists.Replace(isNew ? nullptr : list, result);
    if (!problem.empty())
        showWarning(QString::fromStdString(problem));
    // The new list is selected only if the collection took it and the filter shows it; the
    // selection is not quiet, so listClicked shows it.
    if (isNew && result && m_lists.Contains(result)) {
        const int row = m_view->listModel().rowOf(result);
        if (row >= 0)
            m_view->selectionModel()->select(m_view->listModel().index(row), QItemSelectionModel::ClearAndSelect);
    }
}

void CScreenLists::startRecording()
{
    const QString problem = StartGridRecording(*m_grid, m_shell, this);
    if (!problem.isEmpty())
        showWarning(problem);
}

bool CScreenLists::mayClose()
{
    // Closing is allowed only when no recording runs or the user agrees to stop it.
    return m_grid->stopRecording(true);
}

void CScreenLists::layoutChildren()
{
    const sPane left = leftPane(true);
    m_filter->setGeometry(left.title);
    m_view->setGeometry(left.list);
    const QRect right = rightPane();
    m_grid->setGeometry(right);
    const int x = headerButtonX();
    // Two rows of 28 × 24 buttons at y 2 and 28, in columns 40 px apart left of headerButtonX:
    // delete, new and default on top, with record under delete and edit under new.
    m_buttons[kDelete]->setGeometry(x - 4, 2, 28, 24);
    m_buttons[kNew]->setGeometry(x - 44, 2, 28, 24);
    m_buttons[kDefault]->setGeometry(x - 84, 2, 28, 24);
    m_buttons[kEdit]->setGeometry(x - 44, 28, 28, 24);
    m_buttons[kRecord]->setGeometry(x - 4, 28, 28, 24);
}

void CScreenLists::paintEvent(QPaintEvent* event)
{
    CScreen::paintEvent(event);
    QPainter p(this);
    const QString title = m_grid->title();
    paintHeader(p, title.isEmpty() ? text(847) : text(847) + QStringLiteral("   ") + title);
    if (m_grid->recording()) {
        // Clamped at zero so a clock set back never shows a negative time; the text ends 60 px
        // left of headerButtonX, clear of the edit button at x - 44.
        const long seconds = static_cast<long>(m_grid->now() - m_grid->recordingStarted());
        const QString duration = QString::fromStdString(qrn::FillText(qrn::LoadText(2309), {elapsedText(std::max(0L, seconds)).toStdString()}));
        p.setPen(theme::stateFault());
        p.drawText(QRect(headerButtonX() - 260, 28, 200, 24), Qt::AlignRight | Qt::AlignVCenter, duration);
    }
}

void CScreenLists::saveSettings(xmlNodePtr element) const
{
    CScreen::saveSettings(element);
    // Stores the filter text and the selected list's base title, empty when nothing is selected.
    setChildText(element, "filter", m_filter->text());
    const qrn::ListPtr selected = m_view->selectedList();
    setChildText(element, "selectedlist", selected ? QString::fromStdString(selected->title) : QString());
}

void CScreenLists::restoreSettings(xmlNodePtr element)
{
    CScreen::restoreSettings(element);
    bool found = false;
    const QString filterText = childText(element, "filter", &found);
    if (found) {
        // The filter is applied at once instead of after the timer, so selectList below can find
        // the saved list among the filtered rows.
        m_filter->setText(filterText);
        applyFilter();
    }
    const QString selected = childText(element, "selectedlist", &found);
    // Shows the saved list as a click would, with the same recording check.
    if (found && !selected.isEmpty())
        selectList(selected.toStdString());
}

} // namespace qrn::ui
