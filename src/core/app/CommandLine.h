#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qrn {

// What the command line asked for. The command-line device's connection is kept in plain
// fields here; the site store turns it into that device's record.
struct sCommandLine {
    bool deviceOnCommandLine = false; // "--ip" or "--port" given
    std::string ip;                   // "--ip", without a port
    std::optional<int> tcpPort;       // "--ip HOST:PORT"; without a port the stored one stays
    std::string comPort;              // "--port": a serial device path, kept as typed
    bool mbisip = false;              // transport: true for TCP ("--ip"), false for serial
    std::string deviceName;           // "--devicename"
    std::string siteName;             // "--sitename"
    std::string zqwFile;              // "--zqw"
    std::string exportFile;           // "--wfile"
    int exportMatrixVersion = -1;     // "--wmv"
    std::string exportLanguage;       // "--wlang"
    std::string exportDefaultLanguage; // "--deflang"
    std::string levelName;            // "--level"
    std::string password;             // "--password"

    bool operator==(const sCommandLine&) const = default;
};

// Parses the argument vector (args[0] is the program path) into `result`. Returns false on a
// command-line error; the caller then shows CommandLineUsage(args[0]). A first argument that
// begins with "X" makes the whole command line count as empty.
bool ParseCommandLine(const std::vector<std::string>& args, sCommandLine& result);

// The usage text shown on a command-line error, formatted with the program path.
std::string CommandLineUsage(const std::string& programPath);

} // namespace qrn
