/*
 * Builds the Modbus page's six line edits and two labels, fills them from a device record, and
 * reads them back as sModbusPageFields holding plain std::string copies of the texts. The IP
 * field's text drives the hint line through updateHint, which runs on each edit of that field and
 * after each fill or clear. A 200 ms timer calls sampleState, which polls the shown device's
 * master error state. The last reading is cached in m_lastError so the state label is restyled
 * only when the reading flips, and setDevice resets that cache so the next sample always repaints.
 */
#include "ui/sites/CDlgDeviceSettingsModbus.h"

#include "core/device/CDevice.h"
#include "ui/controls/Theme.h"
#include "ui/sites/SiteTexts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qrn::ui {

namespace {

// Period of the timer started in the constructor; each tick reads the device's error state at most
// once, so a change appears within this time.
constexpr int kStateIntervalMs = 200;

// Builds the state label's stylesheet from the given background, black text and a border in the
// theme's panel border colour; the two arguments fill %1 and %2 in order.
QString styleFor(const QColor& background)
{
    return QStringLiteral("QLabel { background: %1; color: black; padding: 3px; border: 1px solid %2; }")
        .arg(theme::cssColor(background), theme::cssColor(theme::panelBorder()));
}

} // namespace

CDlgDeviceSettingsModbus::CDlgDeviceSettingsModbus(QWidget* parent)
    : QWidget(parent)
    , m_mbadr(new QLineEdit(this))
    , m_ip(new QLineEdit(this))
    , m_port(new QLineEdit(this))
    , m_vncPassword(new QLineEdit(this))
    , m_vncPort(new QLineEdit(this))
    , m_httpPassword(new QLineEdit(this))
    , m_hint(new QLabel(this))
    , m_state(new QLabel(this))
{
    setObjectName(QStringLiteral("CDlgDeviceSettingsModbus"));
    m_vncPassword->setEchoMode(QLineEdit::Password);
    m_httpPassword->setEchoMode(QLineEdit::Password);
    // The hint text uses the theme's fault colour.
    m_hint->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme::cssColor(theme::stateFault())));
    m_state->setMinimumHeight(24);
    for (QLineEdit* e : {m_mbadr, m_ip, m_port, m_vncPassword, m_vncPort, m_httpPassword})
        e->setMinimumWidth(170);
    m_state->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(text(2304), m_mbadr);
    form->addRow(word(words::kIpAddress), m_ip);
    form->addRow(word(words::kIpPort), m_port);
    form->addRow(text(1719), m_vncPassword);
    form->addRow(word(words::kVncPort), m_vncPort);
    form->addRow(text(1671), m_httpPassword);
    layout->addLayout(form);
    layout->addWidget(m_hint);
    layout->addStretch(1);
    layout->addWidget(m_state);

    // Only the IP field feeds the hint, so editing any other field never changes it.
    connect(m_ip, &QLineEdit::textChanged, this, &CDlgDeviceSettingsModbus::updateHint);
    connect(&m_timer, &QTimer::timeout, this, &CDlgDeviceSettingsModbus::sampleState);
    m_timer.start(kStateIntervalMs);
    // Paints the label in its no-device form before the first tick. Without this call the label
    // would stay unstyled, because sampleState returns early while no device is set.
    setDevice(nullptr);
    updateHint();
}

// The texts are copied as typed, with no validation or trimming here.
sModbusPageFields CDlgDeviceSettingsModbus::fields() const
{
    sModbusPageFields f;
    f.mbadr = m_mbadr->text().toStdString();
    f.ipadresse = m_ip->text().toStdString();
    f.ipport = m_port->text().toStdString();
    f.vnc_password = m_vncPassword->text().toStdString();
    f.vnc_ipport = m_vncPort->text().toStdString();
    f.http_password = m_httpPassword->text().toStdString();
    return f;
}

void CDlgDeviceSettingsModbus::fillFrom(const sDeviceRecord& record)
{
    // FieldsFromRecord turns the record into the page's string form. The hint is refreshed once
    // all six fields hold the new values.
    const sModbusPageFields f = FieldsFromRecord(record);
    m_mbadr->setText(QString::fromStdString(f.mbadr));
    m_ip->setText(QString::fromStdString(f.ipadresse));
    m_port->setText(QString::fromStdString(f.ipport));
    m_vncPassword->setText(QString::fromStdString(f.vnc_password));
    m_vncPort->setText(QString::fromStdString(f.vnc_ipport));
    m_httpPassword->setText(QString::fromStdString(f.http_password));
    updateHint();
}

void CDlgDeviceSettingsModbus::clearFields()
{
    for (QLineEdit* e : {m_mbadr, m_ip, m_port, m_vncPassword, m_vncPort, m_httpPassword})
        e->clear();
    updateHint();
}

void CDlgDeviceSettingsModbus::focusField(EPageField field)
{
    // For None no field is chosen and focus stays where it is. A chosen field gets focus with its
    // text selected, so typing replaces it.
    QLineEdit* target = nullptr;
    switch (field) {
    case EPageField::ModbusAddress: target = m_mbadr; break;
    case EPageField::IpAddress: target = m_ip; break;
    case EPageField::IpPort: target = m_port; break;
    case EPageField::VncPort: target = m_vncPort; break;
    case EPageField::None: break;
    }
    if (target) {
        target->setFocus();
        target->selectAll();
    }
}

void CDlgDeviceSettingsModbus::updateHint()
{
    // The hint is empty for a valid address and shows the choose-IP word otherwise.
    m_hint->setText(IsValidIpAddress(m_ip->text().toStdString()) ? QString() : word(words::kChooseIp));
}

void CDlgDeviceSettingsModbus::setDevice(const qrn::CDevice* device)
{
    m_device = device;
    // Forgets the last reading so that the first sample for the new device repaints, even when its
    // state equals the previous device's. Until then, showState(nullopt) shows the label without a
    // state.
    m_lastError.reset();
    showState(std::nullopt);
}

void CDlgDeviceSettingsModbus::sampleState()
{
    if (!m_device)
        return;
    const bool error = m_device->Master().ErrorState();
    // Repaints only on a change. For example, false then false: the second tick returns; false
    // then true: the label is repainted with the error background.
    if (m_lastError && *m_lastError == error)
        return;
    m_lastError = error;
    showState(error);
}

void CDlgDeviceSettingsModbus::showState(std::optional<bool> error)
{
    // Three cases. With no device the label is empty. With a device but no reading yet, it shows
    // the tab word alone on the neutral background. With a reading, it shows the tab word plus the
    // OK or error word, with a matching background.
    if (!m_device) {
        m_state->clear();
        m_state->setStyleSheet(styleFor(QColor(0xEE, 0xEE, 0xEE)));
        return;
    }
    if (!error) {
        m_state->setText(QStringLiteral("%1 ").arg(word(words::kModbusTab)));
        m_state->setStyleSheet(styleFor(QColor(0xEE, 0xEE, 0xEE)));
        return;
    }
    m_state->setText(QStringLiteral("%1 %2").arg(word(words::kModbusTab),
                                                   word(*error ? words::kModbusStateError : words::kModbusStateOk)));
    m_state->setStyleSheet(styleFor(*error ? QColor(0xE0, 0x40, 0x40) : QColor(0x84, 0xBD, 0x00)));
}

} // namespace qrn::ui
