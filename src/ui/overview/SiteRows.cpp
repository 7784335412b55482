/*
 * Turns a device into what the site overview shows. siteRowOf reads the status word and four
 * heating values from the device's status table. siteRowLook maps such a row to icon names, tool
 * tips, the messwerknr text and its colour. The state follows the status word's error and warning
 * bits; without data it is NoConnection, and the heating values and switch icons stay unset.
 */
#include "ui/overview/SiteRows.h"

#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/sDeviceReader.h"

#include <cstdio>

namespace qrn::ui {

namespace {
constexpr int kFirstHeatingEntry = 143; // "Ho_S1"
constexpr std::uint16_t kErrorBit = 0x800;
constexpr std::uint16_t kWarningBit = 0x400;
constexpr std::uint16_t kCalibrationSwitchBit = 0x8000;
constexpr std::uint16_t kCodeWordBit = 0x4000;

QString text(int number)
{
    return QString::fromStdString(qrn::LoadText(number));
}
} // namespace

sSiteRow siteRowOf(const qrn::CDevice& device)
{
    sSiteRow row;
    row.name = QString::fromStdString(device.Name());
    row.messwerknr = device.messwerknr;
    row.messwerkState = device.stateMesswerknr;
    const CDeviceStatusTable& table = device.Reader().Table();
    const double word = table.Value(CDeviceStatusTable::kStatusEntry, 0);
    // The table keeps its last samples while the connection is down; they do not count then.
    row.hasData = word != CDeviceStatusTable::kNoValue && device.DataOk();
    if (!row.hasData)
        return row;
    // Only the low 16 bits are kept: a sample of 0x11400 gives 0x1400, which has the warning bit
    // 0x400 set but not the error bit 0x800.
    row.statusWord = static_cast<std::uint16_t>(static_cast<std::int64_t>(word) & 0xFFFF);
    // Entries 143 to 146 hold the four heating values; each is shown as its value text and unit
    // joined by a space.
    for (int i = 0; i < 4; ++i) {
        const int entry = kFirstHeatingEntry + i;
        row.heatingValues[static_cast<std::size_t>(i)] =
            QStringLiteral("%1 %2").arg(QString::fromStdString(table.ValueText(entry, 0)),
                                        QString::fromStdString(table.Slot(entry).unit));
    }
    return row;
}

ESiteState siteStateOf(bool hasData, std::uint16_t statusWord)
{
    if (!hasData)
        return ESiteState::NoConnection;
    // Error is tested before warning, so a word with both bits set, e.g. 0x0C00, reads as Error.
    if (statusWord & kErrorBit)
        return ESiteState::Error;
    if (statusWord & kWarningBit)
        return ESiteState::Warning;
    return ESiteState::Ok;
}

int stateTextNumber(ESiteState state)
{
    switch (state) {
    case ESiteState::NoConnection: return 81;
    case ESiteState::Error: return 293;
    case ESiteState::Warning: return 876;
    case ESiteState::Ok: return 815;
    }
    // Reached only with a value outside the enumerators; it falls back to the no-connection text.
    return 81;
}

QString stateIconName(ESiteState state)
{
    switch (state) {
    case ESiteState::NoConnection: return QStringLiteral("state-noconn");
    case ESiteState::Error: return QStringLiteral("state-error");
    case ESiteState::Warning: return QStringLiteral("state-warning");
    case ESiteState::Ok: return QStringLiteral("state-ok");
    }
    return {};
}

sSiteRowLook siteRowLook(const sSiteRow& row)
{
    sSiteRowLook look;
    if (row.messwerkState == 1 || row.messwerkState == 2) {
        char buffer[16];
        // Right-aligned in five places: 42 gives "   42"; numbers of more than five digits widen
        // the text rather than being cut.
        std::snprintf(buffer, sizeof buffer, "%5u", static_cast<unsigned>(row.messwerknr));
        look.messwerkText = QString::fromLatin1(buffer);
        // State 2 draws the number in red; state 1 uses the same colour as an unknown number.
        look.messwerkColor = row.messwerkState == 2 ? QColor(255, 0, 0) : QColor(51, 63, 72);
    } else {
        look.messwerkText = QStringLiteral("  ???");
        look.messwerkColor = QColor(51, 63, 72);
    }
    look.state = siteStateOf(row.hasData, row.statusWord);
    look.stateIcon = stateIconName(look.state);
    look.stateTip = text(stateTextNumber(look.state));
    // Without data the heating values stay empty and showSwitches stays false.
    if (!row.hasData)
        return look;
    look.heatingValues = row.heatingValues;
    look.showSwitches = true;
    // Bit 0x8000 set shows the switch as open; bit 0x4000 set shows the code word as free.
    const bool switchOpen = row.statusWord & kCalibrationSwitchBit;
    look.switchIcon = switchOpen ? QStringLiteral("switch-open") : QStringLiteral("switch-closed");
    look.switchTip = text(switchOpen ? 877 : 878);
    const bool codeWordFree = row.statusWord & kCodeWordBit;
    look.codeWordIcon = codeWordFree ? QStringLiteral("codeword-free") : QStringLiteral("codeword-locked");
    look.codeWordTip = text(codeWordFree ? 881 : 882);
    return look;
}

} // namespace qrn::ui
