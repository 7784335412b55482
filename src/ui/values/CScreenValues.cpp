/*
 * Shows a device's matrix menus in a filterable tree beside the value grid of the selected menu,
 * with a status line for writes and a CSV recording button in the header. A menu chosen in the
 * tree fills the grid through fillGrid, and the tree, the filter and the device all feed into
 * rebuild. Typing in the filter restarts a 500 ms single-shot timer, so the tree is rebuilt once
 * typing pauses. A one-second timer rebuilds when the device's matrix version changes and repaints
 * the elapsed recording time. Changing the menu or the device, or closing the screen, first has to
 * stop a running recording.
 */
#include "ui/values/CScreenValues.h"

#include "core/app/CAppSettings.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/plots/CCsvRecorder.h"
#include "ui/controls/CMessageBox.h"
#include "ui/controls/Theme.h"
#include "ui/devices/DeviceHandles.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/values/GridRecording.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <ctime>

namespace qrn::ui {

namespace {

QString text(int number)
{
    return QString::fromStdString(LoadText(number));
}

QIcon recordIcon(bool stop)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (stop) {
        p.setBrush(theme::menuBar());
        p.drawRect(QRectF(5, 5, 10, 10));
    } else {
        p.setBrush(theme::stateFault());
        p.drawEllipse(QRectF(4, 4, 12, 12));
    }
    return QIcon(pixmap);
}

// Formats seconds as hh:mm:ss. For example, 3725 gives 3725/3600 = 1, (3725/60)%60 = 2 and 3725%60
// = 5, so "01:02:05". The field width is a minimum, so 100 hours or more gives more hour digits.
QString elapsedText(long seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

CScreenValues::CScreenValues(CShellContext& shell, DeviceHandle device, QWidget* parent)
    : CScreen(true, parent)
    , m_shell(shell)
    , m_filter(new QLineEdit(this))
    , m_tree(new CTree_Values(this))
    , m_grid(new CGridValues(this))
    , m_recordButton(new QToolButton(this))
    , m_status(new QLabel(this))
{
    m_filter->setPlaceholderText(text(2311));
    m_filter->setClearButtonEnabled(true);
    m_recordButton->setAutoRaise(true);
    m_recordButton->setIconSize(QSize(20, 20));
    m_status->setTextFormat(Qt::PlainText);
    // The grid's write gate asks the shell's login state each time, not a value copied now.
    m_grid->setAccessLevelSource([this] { return m_shell.accessLevel(); });
    // A menu change first stops any recording, and a false result keeps the current menu.
    m_tree->maySelectionChange = [this] { return m_grid->stopRecording(true); };
    m_grid->startRecordingCommand = [this] { startRecording(); };
    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(500);
    m_secondTimer.setInterval(1000);
    connect(m_filter, &QLineEdit::textEdited, this, [this] { m_filterTimer.start(); });
    // Both signals restart the timer, so programmatic setText is debounced too; restoreSettings
    // blocks them to avoid that.
    connect(m_filter, &QLineEdit::textChanged, this, [this] { m_filterTimer.start(); });
    connect(&m_filterTimer, &QTimer::timeout, this, &CScreenValues::applyFilter);
    connect(m_tree, &CTree_Values::menuSelected, this, [this] {
        m_rememberedPath = m_tree->selectedPath();
        fillGrid();
    });
    connect(m_recordButton, &QToolButton::clicked, this, [this] {
        if (m_grid->recording())
            m_grid->stopRecording(true);
        else
            startRecording();
    });
    connect(m_grid, &CGridValues::recordingChanged, this, [this] {
        updateRecordButton();
        update();
    });
    connect(m_grid, &CGridValues::writeMessage, this, &CScreenValues::showWriteMessage);
    // The line under the grid tells about the last write only: a new write clears it.
    connect(m_grid, &CGridValues::writeStarted, m_status, &QLabel::clear);
    connect(m_grid, &CGridValues::writeRefusedByDevice, this,
            [this](const QString& text) { CMessageBox::warning(this, text); });
    // Identification may pick (or change) the matrix version after the screen opened.
    connect(&m_secondTimer, &QTimer::timeout, this, [this] {
        // The version pointer is compared by identity, so a newly identified or changed matrix
        // version rebuilds the tree once.
        if (m_device && m_device->Identity().matrixVersion != m_builtVersion)
            rebuild();
        if (m_grid->recording())
            update(headerPanel().adjusted(0, 0, 0, 60 - headerPanel().height()));
    });
    m_secondTimer.start();
    userSettingsChanged();
    updateRecordButton();
    setDevice(deviceOf(device));
}

CScreenValues::~CScreenValues() = default;

QString CScreenValues::statusText() const
{
    return m_status->text();
}

void CScreenValues::setDevice(qrn::CDevice* device)
{
    // The status line belongs to the previous device's last write, so it is cleared only when the
    // device really changes.
    if (device != m_device)
        m_status->clear();
    m_device = device;
    rebuild();
}

// Rebuilding the tree clears its items. The remembered menu is preferred, then the first menu with
// variables, and with no menus the grid is emptied. Selecting an item fires the tree's
// menuSelected, whose handler updates m_rememberedPath, so after a fallback the first menu becomes
// the remembered one.
void CScreenValues::rebuild()
{
    const bool macros = m_shell.settings() && m_shell.settings()->Values().UseMacroForFiltering;
    m_tree->build(m_device, m_filter->text(), macros);
    m_builtVersion = m_device ? m_device->Identity().matrixVersion : nullptr;
    if (!m_rememberedPath.isEmpty() && m_tree->selectPath(m_rememberedPath)) {
        fillGrid();
        return;
    }
    if (m_tree->topLevelItemCount() > 0) {
        m_tree->selectFirstMenu();
        fillGrid();
    } else {
        m_grid->clearRows();
        update();
    }
}

// The title is the device name and the menu's group path joined with "->". For example, group path
// "A->B" and menu "C" on device "D" give "D: A->B->C", and an empty group path gives "D: C".
void CScreenValues::fillGrid()
{
    const qrn::CTreeItem* menu = m_tree->selectedMenu();
    if (!m_device || !menu) {
        m_grid->clearRows();
        update();
        return;
    }
    const CMatrixTexts texts(m_device->Model().Matrix());
    const sMatrixDevice md = m_device->MatrixDevice();
    std::string path = texts.groupPath(*menu->head, md);
    path += (path.empty() ? "" : "->") + texts.text(*menu->head, md);
    const QString title = QString::fromStdString(m_device->Name() + ": " + path);
    // When the menu's own text matches the filter, every variable is shown. Otherwise only the
    // variables that match on their own are shown.
    const bool wholeMenu = m_tree->menuTextMatches(*menu);
    m_grid->fillFromMenu(*m_device, *menu, title, [this, wholeMenu](const qrn::CDeviceValue& value) {
        return wholeMenu || m_tree->variableMatches(value);
    });
    update();
}

bool CScreenValues::selectMenu(const QString& coordinate)
{
    // A coordinate that is filtered out or absent leaves both the selection and the remembered
    // path as they were.
    if (!m_tree->selectPath(coordinate))
        return false;
    m_rememberedPath = coordinate;
    fillGrid();
    return true;
}

void CScreenValues::applyFilter()
{
    // Stops a pending timeout, so a direct call is not followed by a second rebuild.
    m_filterTimer.stop();
    rebuild();
}

void CScreenValues::layoutChildren()
{
    const sPane left = leftPane(true);
    m_filter->setGeometry(left.title);
    m_tree->setGeometry(left.list.adjusted(0, 0, 0, left.list.height() > 0 ? 0 : 0));
    const QRect right = rightPane();
    // The grid leaves 28 px at the bottom, and the 22 px status line sits inside that space.
    m_grid->setGeometry(right.adjusted(0, 0, 0, -28));
    m_status->setGeometry(QRect(right.left(), right.bottom() - 22, right.width(), 22));
    m_recordButton->setGeometry(headerButtonX() - 4, 22, 28, 28);
}

void CScreenValues::paintEvent(QPaintEvent* event)
{
    CScreen::paintEvent(event);
    QPainter p(this);
    paintHeader(p, headerTitle());
    if (m_grid->recording()) {
        // A negative difference, when now is earlier than the start, is shown as 00:00:00 by the
        // max below.
        const long seconds = static_cast<long>(m_grid->now() - m_grid->recordingStarted());
        const QString duration = QString::fromStdString(FillText(LoadText(2309), {elapsedText(std::max(0L, seconds)).toStdString()}));
        p.setPen(theme::stateFault());
        const QRect box(headerButtonX() - 210, 20, 200, 30);
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, duration);
    }
}

QString CScreenValues::headerTitle() const
{
    const QString title = m_grid->title();
    return title.isEmpty() ? text(822) : text(822) + QStringLiteral("   ") + title;
}

void CScreenValues::updateRecordButton()
{
    const bool on = m_grid->recording();
    m_recordButton->setIcon(recordIcon(on));
    m_recordButton->setToolTip(text(on ? 2308 : 892));
}

void CScreenValues::startRecording()
{
    // An empty result covers no rows, a recording already running, a cancelled dialog and a
    // successful start. Only a non-empty text is a problem to show.
    const QString problem = StartGridRecording(*m_grid, m_shell, this, runDialog);
    if (!problem.isEmpty())
        m_grid->showWarning(problem);
}

bool CScreenValues::mayClose()
{
    return m_grid->stopRecording(true);
}

void CScreenValues::deviceChosen(DeviceHandle device)
{
    // "All devices" is a choice of the error screen; the value screen stays on the window's
    // current device.
    if (device == kNoDevice)
        device = mainFrame() ? mainFrame()->currentDevice() : handleOf(m_device);
    if (deviceOf(device) == m_device)
        return;
    // If the recording cannot be stopped, the screen stays on its device.
    if (!m_grid->stopRecording(true))
        return;
    setDevice(deviceOf(device));
}

void CScreenValues::deviceListChanged()
{
    // A device gone from the shell's list has its recording stopped with false and is dropped. The
    // rebuild then leaves the tree empty and clears the grid.
    if (m_device && !m_shell.devices().contains(handleOf(m_device))) {
        m_grid->stopRecording(false);
        m_device = nullptr;
    }
    rebuild();
}

void CScreenValues::retranslate()
{
    m_filter->setPlaceholderText(text(2311));
    m_grid->retranslate();
    // Tree labels depend on the language, so the tree is rebuilt and the remembered menu is
    // reselected, which refills the grid through menuSelected.
    m_tree->build(m_device, m_filter->text(), m_shell.settings() && m_shell.settings()->Values().UseMacroForFiltering);
    m_tree->selectPath(m_rememberedPath);
    updateRecordButton();
    update();
}

void CScreenValues::accessLevelChanged()
{
    m_grid->applyEditRules();
}

void CScreenValues::userSettingsChanged()
{
    m_grid->applySettings(GridSettingsOf(m_shell.settings()));
}

void CScreenValues::showWriteMessage(const QString& message, bool failed)
{
    // Failed writes show in the fault colour and the rest in the ok colour.
    m_status->setStyleSheet(QStringLiteral("color: %1").arg(theme::cssColor(failed ? theme::stateFault() : theme::stateOk())));
    m_status->setText(message);
}

void CScreenValues::saveSettings(xmlNodePtr element) const
{
    CScreen::saveSettings(element);
    setChildText(element, "selectedlist", m_rememberedPath);
    setChildText(element, "filter", m_filter->text());
}

void CScreenValues::restoreSettings(xmlNodePtr element)
{
    CScreen::restoreSettings(element);
    // Missing keys keep the current path and filter.
    bool found = false;
    const QString path = childText(element, "selectedlist", &found);
    if (found)
        m_rememberedPath = path;
    const QString filter = childText(element, "filter", &found);
    // With signals blocked, setting the filter does not start the debounce timer. The explicit
    // rebuild below applies both values at once.
    m_filter->blockSignals(true);
    if (found)
        m_filter->setText(filter);
    m_filter->blockSignals(false);
    rebuild();
}

} // namespace qrn::ui
