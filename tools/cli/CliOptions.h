#pragma once

#include <string>
#include <vector>

namespace qrn::cli {

// The command line of qrnviewgc-cli.
struct sCliOptions {
    std::string command;              // identify, get, set, watch, status, list, archive, params, protocol, report, live
    std::vector<std::string> args;    // macros, or macro and value
    std::string host;                 // --ip HOST[:PORT]
    int tcpPort = 502;
    std::string serialPort;           // --port DEVICE
    int baud = 38400;                 // --baud
    std::string serialFormat = "8N1"; // --format
    int unit = 1;                     // --unit
    std::string level;                // --level Monitor|Operator|Configurator|Expert
    std::string password;             // --password
    double interval = 1.0;            // --interval seconds (watch)
    int count = 0;                    // --count n (watch; 0 = until interrupted)
    double timeout = 15.0;            // --timeout seconds for identification and first data
    int matrixVersion = -1;           // --matrix-version N (list without a device)
    int httpPort = 80;                // --http-port N (archive)
    std::string archivePassword;      // --archive-password (archive)
    std::string csvFile;              // --csv FILE (archive)
    int mask = 2;                     // --mask N (params read): 2 parameters, 6 with version information
    std::string blacklist;            // --blacklist FILE (params write): one macro a line
    bool dryRun = false;              // --dry-run (params write)
    std::string htmlFile;             // --html FILE (protocol)
    std::string pdfFile;              // --pdf FILE (protocol)
    std::string logoFile;             // --logo FILE (protocol): JPEG at the top of each PDF page
    std::string layoutFile;           // --layout FILE.rpr (report)
    std::string outFile;              // --out FILE.pdf (report)
    std::vector<std::string> asks;    // --ask NAME=VALUE (report), in order
    bool help = false;
    bool operator==(const sCliOptions&) const = default;
};

// Parses the arguments after the program name; returns an empty text on success, else what is
// wrong (the caller prints it with the usage and ends with exit code kExitUsage).
std::string ParseCliOptions(const std::vector<std::string>& args, sCliOptions& out);
std::string CliUsage();

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitConnection = 2;  // no connection, not identified, data not read in time
inline constexpr int kExitRefused = 3;     // unknown variable, write gate, value refused, foreign device
inline constexpr int kExitWriteFailed = 4; // the device did not take the write
inline constexpr int kExitSetup = 5;       // the matrix cannot be loaded
inline constexpr int kExitOutput = 6;      // the export file cannot be written

} // namespace qrn::cli
