/*
 * Turns the command line of qrnviewgc-cli into an sCliOptions and produces its usage text.
 * ParseCliOptions reads the arguments in a single pass. Each recognised option takes the next
 * argument as its value, the first other word becomes the command, and later words become its
 * arguments. A second stage then checks the argument counts, the option combinations and the
 * device address per command. The result is copied into the caller's structure only on success or
 * --help, so a failed parse leaves it as it was.
 */
#include "tools/cli/CliOptions.h"

#include "core/base/TextParsing.h"

#include <charconv>
#include <cstdlib>

namespace qrn::cli {

namespace {

// Bounded whole-number parse; on failure `value` keeps its previous content, so the option's
// default stays.
bool toInt(const std::string& text, int& value, int low, int high)
{
    const std::optional<long long> parsed = ParseWholeInteger(text, low, high);
    if (parsed)
        value = static_cast<int>(*parsed);
    return parsed.has_value();
}

// Accepts a positive number of seconds up to a day, for example "0.5" or "120". Trailing text such
// as "5s" fails because end must reach the terminator. NaN fails the !(parsed > 0) test.
bool toSeconds(const std::string& text, double& value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(parsed > 0) || parsed > 86400)
        return false;
    value = parsed;
    return true;
}

// The commands the second stage accepts; anything else is reported as unknown.
const char* const kCommands[] = {"identify", "get", "set", "watch", "status", "list", "archive", "params", "protocol", "report", "live"};

} // namespace

// Text printed with a parse error or for --help; its exit codes match the kExit constants.
std::string CliUsage()
{
    return "usage: qrnviewgc-cli (--ip HOST[:PORT] | --port DEVICE [--baud N] [--format 8N1]) [--unit N]\n"
           "                     [--timeout s] COMMAND [ARGUMENTS]\n"
           "\n"
           "commands:\n"
           "  identify                 matrix version, byte order and text mode of the device\n"
           "  get MACRO...             value and unit of each variable\n"
           "  set MACRO VALUE          write a value (needs --level Configurator or Expert and its\n"
           "                           --password; the variable must be writable)\n"
           "  watch MACRO... [--interval s] [--count n]   values again and again\n"
           "  status                   the device status table and the active error numbers\n"
           "  list                     variables of the device's matrix version (or of\n"
           "                           --matrix-version N without a device)\n"
           "  archive events|params [--csv FILE] [--archive-password PW] [--http-port N]\n"
           "                           the device's event or parameter archive over HTTP (port 80\n"
           "                           by default), printed or written as CSV; asks for nothing\n"
           "  params read FILE [--mask N]\n"
           "                           all parameters of the device into a parameter file (mask 2\n"
           "                           parameters, 6 with version information); as the device's\n"
           "                           <name>.par.cfg it is the configuration check's reference\n"
           "  params write FILE [--blacklist LIST] [--dry-run]\n"
           "                           writes a parameter file back (needs --level Configurator or\n"
           "                           Expert, the calibration switch open); LIST is a file with one\n"
           "                           macro a line that is left out; --dry-run checks and lists only\n"
           "  protocol --html FILE | --pdf FILE | --csv FILE [--mask N] [--logo FILE.jpg]\n"
           "                           reads the device like params read and writes the parameter\n"
           "                           protocol as HTML, PDF or parameter file (mask 2 parameters,\n"
           "                           6 with version information); the PDF shows the program's logo\n"
           "                           or --logo\n"
           "  report --layout FILE.rpr --out FILE.pdf [--ask NAME=VALUE]...\n"
           "                           a PDF report from a layout with the device's values; every\n"
           "                           ask field of the layout takes its --ask answer (none: empty)\n"
           "  live get ITEM...         live values of a running program (its live-value service on\n"
           "                           the session D-Bus); ITEM is MACRO:KIND[:DEVICE], KIND one of\n"
           "                           W value, E unit, N name, K letter coordinate, DEVICE a name or\n"
           "                           #index\n"
           "  live watch ITEM... [--count n]   the values the program pushes once a second\n"
           "\n"
           "exit codes: 0 ok, 1 usage, 2 connection or identification failed, 3 refused (also a\n"
           "            layout that cannot be read), 4 write failed on the device, 5 matrix not\n"
           "            loadable, 6 export, protocol or report not written\n";
}

// Works on a local copy `o`, so every early return leaves `out` untouched.
std::string ParseCliOptions(const std::vector<std::string>& args, sCliOptions& out)
{
    sCliOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument as the option's value by advancing i. It returns false when
        // the option is the last word, which each caller turns into its message.
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--ip") {
            if (!value(v) || v.empty())
                return "--ip needs HOST[:PORT]";
            const auto colon = v.rfind(':');
            if (colon != std::string::npos && v.find(':') == colon) {
                if (!toInt(v.substr(colon + 1), o.tcpPort, 1, 65535))
                    return "--ip: port must be 1..65535";
                v = v.substr(0, colon);
            }
            o.host = v;
        } else if (a == "--port") {
            if (!value(o.serialPort) || o.serialPort.empty())
                return "--port needs a serial device, for example /dev/ttyUSB0";
        } else if (a == "--unit") {
            // The unit number must fit the 8-bit Modbus unit id that CliRun casts it to.
            if (!value(v) || !toInt(v, o.unit, 0, 255))
                return "--unit must be 0..255";
        } else if (a == "--baud") {
            if (!value(v) || !toInt(v, o.baud, 1, 4000000))
                return "--baud needs a baud rate";
        } else if (a == "--format") {
            if (!value(o.serialFormat))
                return "--format needs data bits, parity and stop bits, for example 8N1";
        } else if (a == "--level") {
            if (!value(o.level))
                return "--level needs Monitor, Operator, Configurator or Expert";
        } else if (a == "--password") {
            if (!value(o.password))
                return "--password needs the password";
        } else if (a == "--interval") {
            if (!value(v) || !toSeconds(v, o.interval))
                return "--interval needs seconds (above 0)";
        } else if (a == "--timeout") {
            if (!value(v) || !toSeconds(v, o.timeout))
                return "--timeout needs seconds (above 0)";
        } else if (a == "--count") {
            // A count of 0 is not accepted here; 0 is only the default, meaning until interrupted.
            if (!value(v) || !toInt(v, o.count, 1, 1000000000))
                return "--count needs a number of rounds";
        } else if (a == "--http-port") {
            if (!value(v) || !toInt(v, o.httpPort, 1, 65535))
                return "--http-port must be 1..65535";
        } else if (a == "--archive-password") {
            if (!value(o.archivePassword))
                return "--archive-password needs the password";
        } else if (a == "--csv") {
            if (!value(o.csvFile) || o.csvFile.empty())
                return "--csv needs a file name";
        } else if (a == "--mask") {
            if (!value(v) || !toInt(v, o.mask, 1, 255))
                return "--mask needs a class mask, for example 2 or 6";
        } else if (a == "--blacklist") {
            if (!value(o.blacklist) || o.blacklist.empty())
                return "--blacklist needs a file with one macro a line";
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--html") {
            if (!value(o.htmlFile) || o.htmlFile.empty())
                return "--html needs a file name";
        } else if (a == "--pdf") {
            if (!value(o.pdfFile) || o.pdfFile.empty())
                return "--pdf needs a file name";
        } else if (a == "--logo") {
            if (!value(o.logoFile) || o.logoFile.empty())
                return "--logo needs a JPEG file";
        } else if (a == "--layout") {
            if (!value(o.layoutFile) || o.layoutFile.empty())
                return "--layout needs a layout file (.rpr)";
        } else if (a == "--out") {
            if (!value(o.outFile) || o.outFile.empty())
                return "--out needs a file name";
        } else if (a == "--ask") {
            // The name before '=' must not be empty. "=x" fails, while "name=" is accepted with an
            // empty answer.
            if (!value(v) || v.find('=') == std::string::npos || v.front() == '=')
                return "--ask needs NAME=VALUE";
            o.asks.push_back(v);
        } else if (a == "--matrix-version") {
            if (!value(v) || !toInt(v, o.matrixVersion, 0, 65535))
                return "--matrix-version needs a version number";
        } else if (a.size() > 1 && a[0] == '-' && !(o.command == "set" && o.args.size() == 1)) {
            return "unknown option " + a;
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.args.push_back(a);
        }
    }
    // --help skips all later checks, even without a command or device.
    if (o.help) {
        out = o;
        return {};
    }
    bool known = false;
    for (const char* c : kCommands)
        known = known || o.command == c;
    if (o.command.empty())
        return "no command given";
    if (!known)
        return "unknown command " + o.command;
    // The checks below run only for their own command; a command without one here takes any
    // arguments.
    if ((o.command == "get" || o.command == "watch") && o.args.empty())
        return o.command + " needs at least one macro";
    if (o.command == "set" && o.args.size() != 2)
        return "set needs a macro and a value";
    if (o.command == "archive" && (o.args.size() != 1 || (o.args[0] != "events" && o.args[0] != "params")))
        return "archive needs events or params";
    if (o.command == "archive" && o.host.empty())
        return "archive needs the device's address: --ip HOST";
    if ((o.command == "identify" || o.command == "status" || o.command == "list") && !o.args.empty())
        return o.command + " takes no arguments";
    if (o.command == "params" && (o.args.size() != 2 || (o.args[0] != "read" && o.args[0] != "write")))
        return "params needs read FILE or write FILE";
    if (o.command == "protocol") {
        // Each bool adds 0 or 1, so `outputs` counts how many of the three files were given.
        const int outputs = !o.htmlFile.empty() + !o.pdfFile.empty() + !o.csvFile.empty();
        if (outputs != 1 || !o.args.empty())
            return "protocol needs exactly one of --html FILE, --pdf FILE or --csv FILE";
    }
    if (o.command == "report" && (o.layoutFile.empty() || o.outFile.empty() || !o.args.empty()))
        return "report needs --layout FILE.rpr and --out FILE.pdf";
    // "live" talks to a running program over D-Bus, so it returns before the device address check.
    if (o.command == "live") {
        if (o.args.size() < 2 || (o.args[0] != "get" && o.args[0] != "watch"))
            return "live needs get or watch and at least one item MACRO:KIND[:DEVICE]";
        out = o;
        return {};
    }
    // Only "list --matrix-version N" works without a device. Otherwise exactly one of --ip and
    // --port is required: equal emptiness means both were given or neither was.
    const bool offlineList = o.command == "list" && o.matrixVersion >= 0;
    if (!offlineList && o.host.empty() == o.serialPort.empty())
        return "give the device with either --ip HOST[:PORT] or --port DEVICE";
    out = o;
    return {};
}

} // namespace qrn::cli
