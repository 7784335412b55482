#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// What the site overview shows of one device, read from its status table.
struct sSiteRow {
    QString name;
    std::uint32_t messwerknr = 0;
    int messwerkState = 0;     // 1 confirmed, 2 declared impossible, else unknown
    bool hasData = false;      // the status word has a value and the connection works
    std::uint16_t statusWord = 0;
    std::array<QString, 4> heatingValues; // "Ho_S1".."Ho_S4" with their units
    bool operator==(const sSiteRow&) const = default;
};

sSiteRow siteRowOf(const qrn::CDevice& device);

enum class ESiteState { NoConnection, Error, Warning, Ok };

// How a row looks: the icons by name, their tool tips, the texts and their colours.
struct sSiteRowLook {
    ESiteState state = ESiteState::NoConnection;
    QString stateIcon;
    QString stateTip;
    QString messwerkText;
    QColor messwerkColor;
    std::array<QString, 4> heatingValues; // empty without data
    bool showSwitches = false;
    QString switchIcon;
    QString switchTip;
    QString codeWordIcon;
    QString codeWordTip;
};

sSiteRowLook siteRowLook(const sSiteRow& row);

// The state the device status word stands for (0x800 error wins over 0x400 warning).
ESiteState siteStateOf(bool hasData, std::uint16_t statusWord);
// Numbered text of a state: 81 "keine Verbindung", 293 "Fehler", 876 "Warnung", 815 "OK".
int stateTextNumber(ESiteState state);
QString stateIconName(ESiteState state);

} // namespace qrn::ui
