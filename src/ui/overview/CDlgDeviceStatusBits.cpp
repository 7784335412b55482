/*
 * A top-level window for picking a device and one of its status words, shown in a
 * CGridDeviceStatusBits grid. chooseDevice rebuilds the word list from the device's matrix
 * version, selects the remembered word and passes on to chooseWord. chooseWord feeds the grid,
 * updates the title and resizes the window. Three triggers re-run chooseDevice so the list stays
 * current: a change of the device list, a one-second check of the matrix version, and a language
 * change. The window deletes itself when closed.
 */
#include "ui/overview/CDlgDeviceStatusBits.h"

#include <QEvent>

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"
#include "ui/controls/Theme.h"
#include "ui/overview/CGridDeviceStatusBits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qrn::ui {

CDlgDeviceStatusBits::CDlgDeviceStatusBits(const sOverviewServices& services, DeviceHandle device, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(services)
{
    // Qt deletes the window on close, so no one may keep a pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme::screenBackground());
    setPalette(pal);
    m_deviceCombo = new QComboBox(this);
    m_wordCombo = new QComboBox(this);
    m_wordCombo->setMaxVisibleItems(10);
    m_wordCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_deviceCombo->setMinimumWidth(150);
    m_grid = new CGridDeviceStatusBits(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_deviceCombo);
    top->addWidget(m_wordCombo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    fillDevices();
    // activated is emitted only for a user's choice, not for setCurrentIndex from code, so the
    // selection set in chooseDevice does not loop back here.
    connect(m_deviceCombo, &QComboBox::activated, this, [this](int index) {
        chooseDevice(static_cast<DeviceHandle>(m_deviceCombo->itemData(index).toULongLong()));
    });
    connect(m_wordCombo, &QComboBox::activated, this, &CDlgDeviceStatusBits::chooseWord);
    if (m_services.devices)
        connect(m_services.devices, &IDeviceList::changed, this, [this] {
            fillDevices();
            // When the shown device has left the list, the window switches to the list's first
            // device.
            if (!m_services.devices->contains(m_device))
                chooseDevice(m_services.devices->first());
        });
    // The word list depends on the device's matrix version, which identification may find
    // (or change) after the window opened.
    connect(&m_versionWatch, &QTimer::timeout, this, [this] {
        // Rebuilds only when the version number differs from the one the list was made for; with
        // no device nothing is checked.
        const qrn::CDevice* d = m_device != kNoDevice && m_services.device ? m_services.device(m_device) : nullptr;
        if (d && d->Identity().matrixVersionNumber != m_shownVersion)
            chooseDevice(m_device);
    });
    m_versionWatch.start(1000);
    chooseDevice(device);
}

int CDlgDeviceStatusBits::streamColumnsFor(const std::vector<const qrn::CDevice*>& devices)
{
    // Example: no device with stream 7 or 8 gives 6; one with stream 7 gives 7; any with stream 8
    // gives 8, whatever the order. Null devices are skipped.
    int columns = 6;
    for (const qrn::CDevice* d : devices) {
        if (!d)
            continue;
        if (d->StreamEnabled(8))
            columns = 8;
        else if (d->StreamEnabled(7))
            columns = std::max(columns, 7);
    }
    return columns;
}

void CDlgDeviceStatusBits::fillDevices()
{
    m_deviceCombo->clear();
    if (!m_services.devices)
        return;
    for (int i = 0; i < m_services.devices->count(); ++i) {
        const DeviceHandle h = m_services.devices->deviceAt(i);
        m_deviceCombo->addItem(m_services.devices->name(h), QVariant::fromValue<qulonglong>(h));
    }
    // An index of -1 leaves the combo with no selection.
    m_deviceCombo->setCurrentIndex(m_services.devices->indexOf(m_device));
}

QString CDlgDeviceStatusBits::deviceName() const
{
    return m_services.devices ? m_services.devices->name(m_device) : QString();
}

QString CDlgDeviceStatusBits::macro() const
{
    const int index = m_wordCombo->currentIndex();
    // Empty when no word is chosen or the chosen row has no entry.
    if (index < 0 || index >= static_cast<int>(m_words.size()) || !m_words[static_cast<std::size_t>(index)].entry)
        return {};
    return QString::fromStdString(m_words[static_cast<std::size_t>(index)].entry->macro);
}

QStringList CDlgDeviceStatusBits::wordNames() const
{
    QStringList names;
    for (int i = 0; i < m_wordCombo->count(); ++i)
        names << m_wordCombo->itemText(i);
    return names;
}

void CDlgDeviceStatusBits::chooseDevice(DeviceHandle device)
{
    m_device = device;
    m_deviceCombo->setCurrentIndex(m_services.devices ? m_services.devices->indexOf(device) : -1);
    m_words.clear();
    m_wordCombo->clear();
    qrn::CDevice* d = device != kNoDevice && m_services.device ? m_services.device(device) : nullptr;
    std::vector<const qrn::CDevice*> all;
    // The column count comes from every device of the site, not only the chosen one.
    if (m_services.devices && m_services.device)
        for (int i = 0; i < m_services.devices->count(); ++i)
            all.push_back(m_services.device(m_services.devices->deviceAt(i)));
    m_streamColumns = streamColumnsFor(all);
    const qrn::CDeviceWerte* version = d ? d->Identity().matrixVersion : nullptr;
    // Stored even when the device has no matrix version, so the timer compares against what was
    // actually shown.
    m_shownVersion = d ? d->Identity().matrixVersionNumber : -1;
    if (d && version) {
        const qrn::CVariableMatrix& matrix = d->Model().Matrix();
        m_words = matrix.bitValues().statusWords(*version, true);
        const qrn::CMatrixTexts texts(matrix);
        for (const qrn::sBitNameEntry& row : m_words)
            m_wordCombo->addItem(QString::fromStdString(texts.displayName(row)));
    }
    // The first word is the default. An exact macro match wins and ends the search. A name match
    // is taken only while the choice is still that default 0, so a later macro match still
    // overrides it. Example: macro absent, remembered name at index 3, choice 3.
    int choice = m_words.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        if (QString::fromStdString(m_words[i].entry->macro) == m_rememberedMacro) {
            choice = static_cast<int>(i);
            break;
        }
        if (!m_rememberedName.isEmpty() && m_wordCombo->itemText(static_cast<int>(i)) == m_rememberedName && choice == 0)
            choice = static_cast<int>(i);
    }
    chooseWord(choice);
}

void CDlgDeviceStatusBits::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The null check covers a change event that arrives before the constructor has built the
    // combo.
    if (event->type() == QEvent::LanguageChange && m_wordCombo)
        chooseDevice(m_device);
}

bool CDlgDeviceStatusBits::chooseMacro(const QString& macro)
{
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        if (QString::fromStdString(m_words[i].entry->macro) == macro) {
            chooseWord(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void CDlgDeviceStatusBits::chooseWord(int index)
{
    // Set before the grid is fed, so -1 leaves the combo empty while the grid is cleared.
    m_wordCombo->setCurrentIndex(index);
    qrn::CDevice* d = m_device != kNoDevice && m_services.device ? m_services.device(m_device) : nullptr;
    if (index < 0 || index >= static_cast<int>(m_words.size())) {
        m_grid->showWord(nullptr, nullptr, m_streamColumns);
    } else {
        // Remembered here so the next chooseDevice (another device, a new version or language)
        // reselects the same word.
        m_rememberedMacro = QString::fromStdString(m_words[static_cast<std::size_t>(index)].entry->macro);
        m_rememberedName = m_wordCombo->itemText(index);
        m_grid->showWord(d, &m_words[static_cast<std::size_t>(index)], m_streamColumns);
    }
    // Set on every choice, so the title follows both the device and the language.
    setWindowTitle(QStringLiteral("%1 - %2").arg(QString::fromStdString(qrn::LoadText(1132)), deviceName()));
    fitSize();
}

void CDlgDeviceStatusBits::fitSize()
{
    // The grid shows its header and all sixteen bits without scrolling.
    const int gridHeight = (1 + CStatusBitsModel::kBits) * CGridDeviceStatusBits::kCellSize + 2 * m_grid->frameWidth();
    m_grid->setMinimumHeight(gridHeight);
    // Never narrower than 360 or lower than kHeight, whatever the grid needs.
    const int width = std::max(m_grid->neededWidth() + 16, 360);
    resize(width, std::max(kHeight, gridHeight + m_deviceCombo->sizeHint().height() + 24));
}

} // namespace qrn::ui
