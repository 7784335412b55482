/*
 * Shows the errors active now in a grid, either for the one chosen device or for every device in
 * the shell's device list. A one-second timer calls refresh, which asks the error source for each
 * device's active error numbers, turns them into texts in the shell's language and hands the rows
 * to the grid. A result with no errors becomes a single placeholder row. deviceChosen,
 * deviceListChanged and retranslate each change their state and then refresh at once rather than
 * waiting for the next tick.
 */
#include "ui/errors/CScreenErrors.h"

#include "core/base/Texts.h"
#include "ui/errors/CDeviceErrorSource.h"
#include "ui/shell/CShellContext.h"

#include <QPainter>

namespace qrn::ui {

CScreenErrors::CScreenErrors(CShellContext& shell, CDeviceErrorSource& source, DeviceHandle device, QWidget* parent)
    : CScreen(false, parent)
    , m_shell(shell)
    , m_source(source)
    , m_device(device)
    , m_grid(new CGridErrors(this))
{
    // The timer runs for the life of the screen; the direct refresh call after start fills the
    // grid at once instead of after the first second.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CScreenErrors::refresh);
    m_timer.start();
    refresh();
}

void CScreenErrors::refresh()
{
    const IDeviceList& list = m_shell.devices();
    std::vector<DeviceHandle> devices;
    // A chosen device that is missing from the list is treated like no choice, so every device in
    // the list is shown.
    if (m_device != kNoDevice && list.contains(m_device)) {
        devices.push_back(m_device);
    } else {
        for (int i = 0; i < list.count(); ++i)
            devices.push_back(list.deviceAt(i));
    }
    const int language = m_shell.language();
    std::vector<sErrorRow> rows;
    for (DeviceHandle device : devices) {
        const QString name = list.name(device);
        for (int number : m_source.activeErrors(device)) {
            // The no-data number marks a device that delivered no data, so its row is tagged as a
            // communication error rather than an ordinary error.
            const bool noData = number == qrn::CErrorTable::kNoData;
            rows.push_back({name, QString::fromStdString(m_source.table().Text(number, language)),
                            noData ? sErrorRow::Kind::CommunicationError : sErrorRow::Kind::Error});
        }
    }
    // With no active errors the grid still gets one row: the chosen device's name when exactly
    // that one device is shown, otherwise a general text.
    if (rows.empty()) {
        const QString who = devices.size() == 1 && m_device != kNoDevice ? list.name(devices.front())
                                                                          : QString::fromStdString(LoadText(849));
        rows.push_back({who, QString::fromStdString(LoadText(2306)), sErrorRow::Kind::NoErrors});
    }
    m_grid->setRows(std::move(rows));
}

void CScreenErrors::layoutChildren()
{
    m_grid->setGeometry(rightPane());
}

void CScreenErrors::deviceChosen(DeviceHandle device)
{
    m_device = device;
    refresh();
}

void CScreenErrors::deviceListChanged()
{
    // The source forgets what it holds before refresh asks it again for the devices of the new
    // list.
    m_source.forgetAll();
    // If the chosen device has left the list, the screen falls back to showing all devices.
    if (m_device != kNoDevice && !m_shell.devices().contains(m_device))
        m_device = kNoDevice;
    refresh();
}

void CScreenErrors::retranslate()
{
    // The grid model is retranslated first; refresh then rebuilds the rows with texts in the new
    // language, and update repaints the header drawn in paintEvent.
    m_grid->model().retranslate();
    refresh();
    update();
}

void CScreenErrors::paintEvent(QPaintEvent* event)
{
    CScreen::paintEvent(event);
    QPainter p(this);
    paintHeader(p, QString::fromStdString(LoadText(2307)));
}

} // namespace qrn::ui
