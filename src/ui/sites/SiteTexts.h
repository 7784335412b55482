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

// Texts of the device settings and access dialogs that have no number in the string table.
namespace words {
inline constexpr const char* kIpAddress = "IP-Adresse";
inline constexpr const char* kIpPort = "IP-Port (meist 502)";
inline constexpr const char* kVncPort = "IP-Port Fernbedienung";
inline constexpr const char* kChooseIp = "bitte wählen Sie eine IP-Adresse";
inline constexpr const char* kBadModbusAddress = "Modbusadresse unzulässig";
inline constexpr const char* kDuplicateIp = "IP-Adresse doppelt belegt";
inline constexpr const char* kBadIp = "ungültige IP-Adresse";
inline constexpr const char* kBadPort = "IP-Port ungültig";
inline constexpr const char* kDiscardChanges = "Änderungen verwerfen";
inline constexpr const char* kSaveChanges = "Änderungen speichern";
inline constexpr const char* kAddDevice = "neuen <DEVICE_NAME> hinzufügen";
inline constexpr const char* kDeleteDevice = "ausgewählten <DEVICE_NAME> löschen";
inline constexpr const char* kExport = "Exportieren";
inline constexpr const char* kExportTip = "Einstellungen exportieren (Alle <DEVICES_NAME>)";
inline constexpr const char* kImport = "Importieren";
inline constexpr const char* kImportTip = "Einstellungen importieren (Alle <DEVICES_NAME>)";
inline constexpr const char* kApply = "Übernehmen";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kCancel = "Abbrechen";
inline constexpr const char* kNewDevice = "neuer <DEVICE_NAME>";
inline constexpr const char* kAskDeleteDevice = "Soll der <DEVICE_NAME> %s wirklich gelöscht werden?";
inline constexpr const char* kFiles = "Files";
inline constexpr const char* kNoExportTo = "Export kann nicht nach %s erfolgen";
inline constexpr const char* kAreYouSure = "Sind Sie sicher?";
inline constexpr const char* kModbusTab = "Modbus";
inline constexpr const char* kModbusStateOk = "OK";
inline constexpr const char* kModbusStateError = "Fehler";
} // namespace words

// An unnumbered text with the device words and its "%s" filled in order.
QString word(const char* text, const QStringList& args = {});

} // namespace qrn::ui
