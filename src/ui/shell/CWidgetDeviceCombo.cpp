/*
 * Lists the devices of an IDeviceList in a combo box, each entry holding its handle as item data.
 * The list is optionally headed by the all-devices entry carrying kNoDevice. User choices are
 * reported through deviceChosen. m_filling marks changes made by rebuild and select, so they never
 * report a choice.
 */
#include "ui/shell/CWidgetDeviceCombo.h"

#include "core/base/Texts.h"
#include "ui/controls/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace qrn::ui {

CWidgetDeviceCombo::CWidgetDeviceCombo(IDeviceList& devices, QWidget* parent)
    : QWidget(parent)
    , m_devices(devices)
    , m_combo(new QComboBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->addWidget(m_combo);
    m_combo->setMinimumWidth(200);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes from user interaction. The m_filling test additionally blocks reports while
    // the list is being refilled.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (!m_filling && index >= 0)
            emit deviceChosen(static_cast<DeviceHandle>(m_combo->itemData(index).toULongLong()));
    });
}

void CWidgetDeviceCombo::rebuild(bool withAllDevices, DeviceHandle selected)
{
    m_filling = true;
    m_withAll = withAllDevices;
    m_combo->clear();
    if (withAllDevices)
        m_combo->addItem(QString::fromStdString(LoadText(849)), QVariant::fromValue<qulonglong>(kNoDevice));
    for (int i = 0; i < m_devices.count(); ++i) {
        const DeviceHandle d = m_devices.deviceAt(i);
        m_combo->addItem(m_devices.name(d), QVariant::fromValue<qulonglong>(d));
    }
    // The list opens tall enough for all entries.
    m_combo->setMaxVisibleItems(std::max(1, m_combo->count()));
    m_filling = false;
    select(selected);
    updateGeometry();
}

void CWidgetDeviceCombo::select(DeviceHandle device)
{
    int index = m_combo->findData(QVariant::fromValue<qulonglong>(device));
    // Without the all-devices entry, kNoDevice must match nothing. For example, with entries A and
    // B, selecting kNoDevice ends on A.
    if (device == kNoDevice && !m_withAll)
        index = -1;
    m_filling = true;
    // A missing device falls back to the first entry. An empty combo ends with no current item
    // (-1).
    m_combo->setCurrentIndex(index >= 0 ? index : (m_combo->count() > 0 ? 0 : -1));
    m_filling = false;
}

QStringList CWidgetDeviceCombo::entries() const
{
    QStringList list;
    for (int i = 0; i < m_combo->count(); ++i)
        list << m_combo->itemText(i);
    return list;
}

DeviceHandle CWidgetDeviceCombo::selectedDevice() const
{
    return static_cast<DeviceHandle>(m_combo->currentData().toULongLong());
}

QSize CWidgetDeviceCombo::sizeHint() const
{
    // The layout's hint respects the combo's minimum width: narrower, the combo would be cut
    // and lose its arrow.
    return {layout()->sizeHint().width(), theme::kDeviceRowHeight};
}

} // namespace qrn::ui
