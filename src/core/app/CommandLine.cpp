/*
 * Turns the argument vector into an sCommandLine by reading option/value pairs. --ip is split into
 * host and optional port, and --ip or --port selects a command-line device that also needs
 * --devicename. Other known options store their value text as typed. CommandLineUsage builds the
 * help text shown when parsing fails.
 */
#include "core/app/CommandLine.h"

#include "core/base/CMessageLists.h"
#include "core/base/TextParsing.h"

#include <charconv>
#include <cstdint>
#include <map>

namespace qrn {

namespace {

// "--ip" takes "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address (several
// colons) has no port. Returns false for a malformed port.
bool splitHostAndPort(const std::string& text, std::string& host, std::optional<int>& port)
{
    // Clearing the port and presetting the host to the whole text means each early true return
    // yields "host only, no port".
    port.reset();
    host = text;
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find(']');
        // "[v6]:502" gives host v6 and port 502, and "[v6]" gives no port, while "[v6" and "[v6]x"
        // fail.
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        std::string rest = text.substr(close + 1);
        if (rest.empty())
            return true;
        if (rest.front() != ':')
            return false;
        portText = rest.substr(1);
    } else {
        auto colon = text.find(':');
        // No colon, or two or more as in a bare IPv6 address, keeps the whole text as host with no
        // port; "host:502" splits at the one colon.
        if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
            return true;
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    // The port text goes through ParseWholeInteger with bounds 1 and 65535.
    const std::optional<long long> value = ParseWholeInteger(portText, 1, 65535);
    if (!value)
        return false;
    port = static_cast<int>(*value);
    return true;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, sCommandLine& result)
{
    // result is reset here and replaced only at the end, so a false return leaves it at its
    // defaults.
    result = sCommandLine{};
    if (args.size() >= 2 && !args[1].empty() && args[1][0] == 'X')
        return true;

    sCommandLine cl;
    bool haveIp = false;
    bool havePort = false;
    bool haveDeviceName = false;
    const std::map<std::string, std::string*> textOptions = {
        {"--devicename", &cl.deviceName}, {"--sitename", &cl.siteName},
        {"--zqw", &cl.zqwFile}, {"--wfile", &cl.exportFile},
        {"--wlang", &cl.exportLanguage}, {"--deflang", &cl.exportDefaultLanguage},
        {"--level", &cl.levelName}, {"--password", &cl.password}};

    // Options come in pairs: a trailing option without a value, or an unknown option, fails, and a
    // repeated option keeps its last value.
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (i + 1 >= args.size())
            return false;
        const std::string& value = args[i + 1];
        if (option == "--ip") {
            haveIp = true;
            if (!splitHostAndPort(value, cl.ip, cl.tcpPort))
                return false;
        } else if (option == "--port") {
            havePort = true;
            cl.comPort = value;
        } else if (option == "--wmv") {
            // The --wmv value must parse as a 32-bit signed number, or the whole parse fails.
            const std::optional<long long> version = ParseWholeInteger(value, INT32_MIN, INT32_MAX);
            if (!version)
                return false;
            cl.exportMatrixVersion = static_cast<int>(*version);
        } else if (auto it = textOptions.find(option); it != textOptions.end()) {
            *it->second = value;
            if (option == "--devicename")
                haveDeviceName = true;
        } else {
            return false;
        }
    }
    if (haveIp || havePort) {
        // Exactly one of --ip and --port, and only together with --devicename: "--ip host
        // --devicename GC1" sets deviceOnCommandLine and mbisip.
        if (haveIp == havePort || !haveDeviceName)
            return false;
        cl.deviceOnCommandLine = true;
        cl.mbisip = haveIp;
    }
    result = std::move(cl);
    return true;
}

std::string CommandLineUsage(const std::string& programPath)
{
    return formatPrintf(
        "error parsing command line\nuse:\n   %s [options]...\n\noptions:\n"
        "   --zqw string, zqw file to use\n"
        "--port COM-port, requires --devicename\n"
        "--ip   IP-address, requires --devicename\n"
        "--devicename string, for port|ip\n"
        "--sitename string for port|ip\n"
        "--wfile string, zqx file to write\n"
        "--wmv number, matrix version for wfile\n"
        "--wlang lang_id, language for wfile\n"
        "--deflang lang_id default language for wfile\n"
        "--level Level\r\n        Monitor\r\n        Operator\r\n        Configurator\r\n        Expert\r\n"
        "--password Passsword\r\n",
        programPath.c_str());
}

} // namespace qrn
