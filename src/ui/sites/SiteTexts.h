#pragma once

#include <QString>
#include <QStringList>

namespace qrn::ui {

// Numbered texts for the dialogs, with the device words put in.
QString text(int id);
// Numbered text with its "%s" filled in order.
QString textFilled(int id, const QStringList& args);
// Puts the program's device words into a text that carries "<DEVICE_NAME>" or "<DEVICES_NAME>"
// (texts without a number in the string table).
QString withDeviceWords(QString text);

// Numbered texts of the device settings and access dialogs (German words as comments).
namespace words {
inline constexpr int kIpAddress = 2360; // "IP-Adresse"
inline constexpr int kIpPort = 2361; // "IP-Port (meist 502)"
inline constexpr int kVncPort = 2362; // "IP-Port Fernbedienung"
inline constexpr int kChooseIp = 2363; // "bitte wählen Sie eine IP-Adresse"
inline constexpr int kBadModbusAddress = 2364; // "Modbusadresse unzulässig"
inline constexpr int kDuplicateIp = 2365; // "IP-Adresse doppelt belegt"
inline constexpr int kBadIp = 2366; // "ungültige IP-Adresse"
inline constexpr int kBadPort = 2367; // "IP-Port ungültig"
inline constexpr int kDiscardChanges = 2368; // "Änderungen verwerfen"
inline constexpr int kSaveChanges = 2369; // "Änderungen speichern"
inline constexpr int kAddDevice = 2370; // "neuen <DEVICE_NAME> hinzufügen"
inline constexpr int kDeleteDevice = 2371; // "ausgewählten <DEVICE_NAME> löschen"
inline constexpr int kExport = 2372; // "Exportieren"
inline constexpr int kExportTip = 2373; // "Einstellungen exportieren (Alle <DEVICES_NAME>)"
inline constexpr int kImport = 2374; // "Importieren"
inline constexpr int kImportTip = 2375; // "Einstellungen importieren (Alle <DEVICES_NAME>)"
inline constexpr int kApply = 2376; // "Übernehmen"
inline constexpr int kOk = 2377; // "OK"
inline constexpr int kCancel = 2378; // "Abbrechen"
inline constexpr int kNewDevice = 2379; // "neuer <DEVICE_NAME>"
inline constexpr int kAskDeleteDevice = 2380; // "Soll der <DEVICE_NAME> %s wirklich gelöscht werden?"
inline constexpr int kFiles = 2381; // "Files"
inline constexpr int kNoExportTo = 2382; // "Export kann nicht nach %s erfolgen"
inline constexpr int kAreYouSure = 2383; // "Sind Sie sicher?"
inline constexpr int kModbusTab = 2384; // "Modbus"
inline constexpr int kModbusStateOk = 2385; // "OK"
inline constexpr int kModbusStateError = 2386; // "Fehler"
} // namespace words

// A text of `words` in the language in force, with the device words and its "%s" filled in order.
QString word(int id, const QStringList& args = {});

} // namespace qrn::ui
