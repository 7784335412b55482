#pragma once

#include <string>

namespace qrn {

// The client's messages, numbered texts 3000 + index in the current language.
enum class EVncText : int {
    NoSocket = 0,          // "kann Socket nicht erzeugen"
    ConnectionLost = 1,    // "Verbindung verloren"
    NoAddress = 2,         // "IP-Adresse fehlt"
    BadAddress = 3,        // "IP-Adresse %s ungültig"
    Connecting = 4,        // "Verbindungsaufbau"
    ConnectFailed = 5,     // "Verbindungsaufbau fehlgeschlagen"
    Connected = 6,         // "Verbindung hergestellt"
    Login = 7,             // "Login"
    LoginOk = 8,           // "Login erfolgreich"
    LoginFailed = 9,       // "Login fehlgeschlagen"
    ClosedByDevice = 10,   // "Verbindung durch GC beendet"
    ReceiveError = 11,     // "Fehler beim Empfang"
    SendError = 12,        // "Fehler beim Senden"
    BufferSize = 13,       // "unerwartete Buffergröße (%d Bytes)"
    NotConnected = 14,     // "keine Verbindung"
    UnknownMessage = 15,   // "unbekannte Nachricht %d vom GC"
};

inline constexpr int kVncFirstText = 3000;

std::string VncText(EVncText text);
// The system's own description of a socket error number.
std::string SocketErrorText(int error);

} // namespace qrn
