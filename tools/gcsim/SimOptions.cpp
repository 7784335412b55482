/*
 * Parses the simulator's command line into SimOptions, one SimDeviceSetup per --listen or --rtu
 * endpoint. Each endpoint's comma-separated key=value settings go through applyKeys and applyKey,
 * which range-check every value and write into the setup's device config, its fault list or its
 * serial and panel fields. A setup starts as a copy of the --defaults collected so far, so the
 * order of arguments matters. Each failure returns at once as a readable message, and on success
 * the result is checked for clashing addresses. simUsage holds the matching help text.
 */
#include "tools/gcsim/SimOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace qrn::sim {

namespace {

// Always returns at least one part: "" gives {""}, and "a,,b" gives {"a", "", "b"}, so callers may
// index the first part without a size check.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

// Accepts decimal or a "0x"/"0X" hex prefix: "0x1F" gives 31, while "0x" alone stays decimal and
// fails. A leading '-' is taken, a leading '+' is not. The whole text must be consumed, so "12a"
// fails.
bool toInt(std::string_view text, long& out)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out, base);
    // The empty check keeps "" from counting as a number, since from_chars fails on it anyway and
    // the text must not be read as zero.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string intIn(const std::string& key, const std::string& text, long min, long max, long& out)
{
    // Gives messages such as "unit=300: expected a number 1..247". On failure `out` may still hold
    // the parsed but out-of-range value.
    if (!toInt(text, out) || out < min || out > max)
        return key + "=" + text + ": expected a number " + std::to_string(min) + ".." + std::to_string(max);
    return {};
}

// Handles one "key" or "key=value" item. A key without '=' gets an empty value. Each branch either
// stores the value or leaves the reason in `error`, and an empty return means the item was
// applied.
std::string applyKey(const std::string& item, SimDeviceSetup& setup)
{
    const std::size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    SimDeviceConfig& d = setup.device;
    SimFaults& f = d.faults;
    long n = 0;
    std::string error;
    // Runs the range check, keeps its message in `error` and yields true only when the check
    // passed. On success the parsed value is left in `n`.
    auto number = [&](long min, long max) { return error = intIn(key, value, min, max, n), error.empty(); };

    // Only a bare "echo", "echo=1" or "echo=on" matches. Any other value fails this condition,
    // matches none of the later keys and is reported as an unknown setting.
    if (key == "echo" && (value.empty() || value == "1" || value == "on")) {
        f.echo = true;
    } else if (key == "http") {
        if (number(0, 65535))
            setup.httpPort = static_cast<int>(n);
    } else if (key == "archivepw") {
        d.archivePassword = value;
    } else if (key == "flow") {
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // The negated range test also rejects NaN, which would fail both comparisons.
        if (value.empty() || end != value.c_str() + value.size() || !(v >= -40 && v <= 40))
            return key + "=" + value + ": expected a velocity -40..40 (m/s)";
        d.flowVelocity = v;
    } else if (key == "name") {
        d.name = value;
    } else if (key == "version") {
        if (number(1, 65535))
            d.matrixVersion = static_cast<int>(n);
    } else if (key == "variant") {
        if (value == "gateway" || value == "1")
            d.variant = 1;
        else if (value == "analyser" || value == "analyzer" || value == "0")
            d.variant = 0;
        else
            error = "variant=" + value + ": expected analyser (0) or gateway (1)";
    } else if (key == "byteorder") {
        if (value == "high" || value == "1")
            d.coding.byteOrder = ByteOrder::HighWordFirst;
        else if (value == "low" || value == "0")
            d.coding.byteOrder = ByteOrder::LowWordFirst;
        else
            error = "byteorder=" + value + ": expected high (1) or low (0)";
    } else if (key == "textmode") {
        if (value == "utf16" || value == "1")
            d.coding.textMode = TextMode::Utf16;
        else if (value == "cp437" || value == "0")
            d.coding.textMode = TextMode::CodePage437;
        else
            error = "textmode=" + value + ": expected cp437 (0) or utf16 (1)";
    } else if (key == "unit") {
        if (number(1, 247))
            d.unitId = static_cast<int>(n);
    } else if (key == "mwnr") {
        if (number(0, 2147483647))
            d.measuringUnitNo = n;
    } else if (key == "typecode") {
        if (number(0, 65535))
            d.typeCode = static_cast<int>(n);
    } else if (key == "cycle") {
        if (number(10, 86400))
            d.process.cycleSeconds = static_cast<int>(n);
    } else if (key == "streams") {
        if (number(1, SimProcess::kMaxStreams))
            d.process.streamCount = static_cast<int>(n);
    } else if (key == "events") {
        // "off" and 0 both store 0.
        if (value == "off")
            d.process.eventPeriodSeconds = 0;
        else if (number(0, 86400))
            d.process.eventPeriodSeconds = static_cast<int>(n);
    } else if (key == "calswitch") {
        if (value == "open" || value == "closed")
            d.process.calibrationSwitchOpen = value == "open";
        else
            error = "calswitch=" + value + ": expected open or closed";
    } else if (key == "noise") {
        if (number(0, 2147483647))
            d.process.noiseStart = static_cast<std::uint32_t>(n);
    } else if (key == "latency") {
        if (number(0, 60000))
            f.latencyMs = static_cast<int>(n);
    } else if (key == "drop") {
        if (number(0, 1000000))
            f.dropEvery = static_cast<int>(n);
    } else if (key == "silence") {
        if (number(0, 1000000))
            f.silenceEvery = static_cast<int>(n);
    } else if (key == "outage") {
        // EVERY:FOR seconds
        const std::size_t colon = value.find(':');
        // "120:20" gives a 20-second silence every 120 seconds. Both must be positive and FOR
        // below EVERY, and a value without a colon fails at the first test.
        long every = 0, duration = 0;
        if (colon != std::string::npos && toInt(value.substr(0, colon), every) &&
            toInt(value.substr(colon + 1), duration) && every > 0 && duration > 0 && duration < every) {
            f.outageEvery = static_cast<int>(every);
            f.outageFor = static_cast<int>(duration);
        } else {
            error = "outage=" + value + ": expected EVERY:FOR seconds with FOR below EVERY, e.g. outage=120:20";
        }
    } else if (key == "exchange") {
        // SECONDS:NUMBER
        const std::size_t colon = value.find(':');
        // Within this branch the local long named `number` hides the range-check lambda. The delay
        // is clamped to one year (31,536,000 s), and "300:4799" reports unit number 4799 after 300
        // s.
        long after = 0, number = 0;
        if (colon != std::string::npos && toInt(value.substr(0, colon), after) &&
            toInt(value.substr(colon + 1), number) && after > 0 && number >= 0) {
            d.exchangeAfter = static_cast<int>(std::min(after, 86400L * 365));
            d.exchangedUnitNo = number;
        } else {
            error = "exchange=" + value + ": expected SECONDS:NUMBER, e.g. exchange=300:4799";
        }
    } else if (key == "badcrc") {
        if (number(0, 1000000))
            f.badCrcEvery = static_cast<int>(n);
    } else if (key == "exception") {
        // REG[-REG]:CODE
        const std::size_t colon = value.find(':');
        // "300-309:4" gives registers 300..309 with code 4, and "2017:11" gives 2017..2017 because
        // a missing dash copies `first` into `last`. A missing colon fails the first test before
        // any number is parsed.
        long first = 0, last = 0, code = 0;
        const std::string range = value.substr(0, colon);
        const std::size_t dash = range.find('-');
        const bool ok = colon != std::string::npos &&
                        toInt(range.substr(0, dash), first) &&
                        (dash == std::string::npos ? (last = first, true) : toInt(range.substr(dash + 1), last)) &&
                        toInt(value.substr(colon + 1), code) && first >= 0 && last >= first &&
                        last <= 65535 && code >= 1 && code <= 255;
        // Entries are appended, so the key can be given several times and every range is kept.
        if (ok)
            f.exceptions.push_back({static_cast<int>(first), static_cast<int>(last), static_cast<int>(code)});
        else
            error = "exception=" + value + ": expected REGISTER[-REGISTER]:CODE, e.g. exception=300-309:4";
    } else if (key == "refuse") {
        // REG[-REG]: writes touching them are refused with exception 3 (the device's answer to
        // data it does not take), reads are answered.
        long first = 0, last = 0;
        const std::size_t dash = value.find('-');
        // A leading dash, as in "-5", leaves an empty first part, which toInt rejects.
        const bool ok = toInt(value.substr(0, dash), first) &&
                        (dash == std::string::npos ? (last = first, true) : toInt(value.substr(dash + 1), last)) &&
                        first >= 0 && last >= first && last <= 65535;
        if (ok)
            f.exceptions.push_back({static_cast<int>(first), static_cast<int>(last), 3, true});
        else
            error = "refuse=" + value + ": expected REGISTER[-REGISTER], e.g. refuse=1200-1201";
    } else if (key == "vnc") {
        if (number(0, 65535))
            setup.vncPort = static_cast<int>(n);
    } else if (key == "vncpassword") {
        setup.vncPassword = value;
    } else if (key == "baud") {
        if (number(1200, 115200))
            setup.serial.baud = static_cast<int>(n);
    } else if (key == "format") {
        setup.serial.format = value;
    } else if (key == "link") {
        setup.serial.link = value;
    } else {
        error = "unknown device setting \"" + key + "\" (see --help)";
    }
    return error;
}

// Empty items are skipped, so "a,,b" or a trailing comma is accepted. The first bad item ends the
// loop, and items before it stay applied to `setup`.
std::string applyKeys(const std::vector<std::string>& items, SimDeviceSetup& setup)
{
    for (const std::string& item : items) {
        if (item.empty())
            continue;
        if (auto error = applyKey(item, setup); !error.empty())
            return error;
    }
    return {};
}

} // namespace

std::string parseSimOptions(const std::vector<std::string>& args, SimOptions& out)
{
    // Resets every field, so nothing from an earlier parse survives in `out`.
    out = SimOptions{};
    // Grows with each --defaults and is copied into every endpoint that comes after it, so
    // settings given later do not reach endpoints already parsed.
    SimDeviceSetup defaults;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Consumes the following argument as this option's value. It returns false at the end of
        // the list, without advancing `i`.
        auto next = [&](std::string& value) {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        std::string value;
        if (arg == "-h" || arg == "--help") {
            out.help = true;
        } else if (arg == "--trace") {
            out.trace = true;
        } else if (arg == "--list-versions") {
            out.listVersions = true;
        } else if (arg == "--matrix") {
            if (!next(out.matrixFolder))
                return "--matrix needs a folder";
        } else if (arg == "--speed") {
            char* end = nullptr;
            // An empty value leaves `end` at the terminator and parses as 0, which the range test
            // then rejects. Out-of-range factors fail after `out.speed` has already been written.
            if (!next(value) || (out.speed = std::strtod(value.c_str(), &end), *end != '\0') ||
                !(out.speed >= 0.1 && out.speed <= 1000))
                return "--speed needs a factor 0.1..1000";
        } else if (arg == "--defaults") {
            if (!next(value))
                return "--defaults needs key=value settings";
            if (auto error = applyKeys(split(value, ','), defaults); !error.empty())
                return "--defaults: " + error;
        } else if (arg == "--listen" || arg == "--rtu") {
            if (!next(value))
                return arg + " needs " + (arg == "--rtu" ? "a serial port or pty" : "HOST:PORT");
            const auto items = split(value, ',');
            // Starts from the defaults, so an endpoint's own settings override them key by key.
            SimDeviceSetup setup = defaults;
            if (arg == "--listen") {
                // The last colon splits host and port, so everything before it becomes the host.
                // Colon 0 (":15020") is rejected as an empty host, and port 0 is accepted as "any
                // free port".
                const std::size_t colon = items[0].rfind(':');
                long port = 0;
                if (colon == std::string::npos || colon == 0 || !toInt(items[0].substr(colon + 1), port) ||
                    port < 0 || port > 65535)
                    return "--listen " + items[0] + ": expected HOST:PORT, e.g. 127.0.0.1:15020";
                setup.kind = SimEndpoint::Kind::Tcp;
                setup.host = items[0].substr(0, colon);
                setup.port = static_cast<int>(port);
            } else {
                setup.kind = SimEndpoint::Kind::Rtu;
                setup.serial.path = items[0];
            }
            if (auto error = applyKeys({items.begin() + 1, items.end()}, setup); !error.empty())
                return arg + " " + items[0] + ": " + error;
            // Unnamed devices are numbered by their position among all endpoints, TCP and RTU
            // together: GC1, GC2, ...
            if (setup.device.name.empty())
                setup.device.name = "GC" + std::to_string(out.devices.size() + 1);
            // A noise start still equal to the default config value is replaced by the device's
            // position, so devices differ. An explicit noise= with that same value is treated the
            // same way.
            if (setup.device.process.noiseStart == SimProcessConfig{}.noiseStart)
                setup.device.process.noiseStart = static_cast<std::uint32_t>(out.devices.size() + 1);
            out.devices.push_back(std::move(setup));
        } else {
            return "unknown option \"" + arg + "\" (see --help)";
        }
    }
    // --help and --list-versions need no device. Every other run needs at least one endpoint.
    if (out.devices.empty() && !out.help && !out.listVersions)
        return "no device: give at least one --listen HOST:PORT or --rtu pty (see --help)";
    // Checks every pair once. TCP port 0 is exempt because each such device gets its own free
    // port. Front-panel ports are compared whatever the host, and -1 (none) and 0 (any) are
    // exempt.
    for (std::size_t a = 0; a < out.devices.size(); ++a) {
        for (std::size_t b = a + 1; b < out.devices.size(); ++b) {
            const auto& x = out.devices[a];
            const auto& y = out.devices[b];
            if (x.kind == SimEndpoint::Kind::Tcp && y.kind == x.kind && x.host == y.host && x.port == y.port &&
                x.port != 0)
                return "two devices on " + x.host + ":" + std::to_string(x.port) + ": one device per address";
            if (x.vncPort > 0 && x.vncPort == y.vncPort)
                return "two front panels on port " + std::to_string(x.vncPort) + ": one panel per port";
        }
    }
    return {};
}

// The text printed for --help. Apart from the GC<n> names, none of the defaults it lists are set
// by this parser, so it must be kept in step with wherever those defaults are set.
std::string simUsage()
{
    return R"(gcsim - simulated GC5820 gas chromatographs (and GC5830 gateways) for training and tests

Usage: gcsim [options] --listen HOST:PORT[,setting...] ... [--rtu PATH|pty[,setting...]] ...

Each --listen serves one device over Modbus TCP (port 0: any free port), each --rtu one device
over Modbus RTU on a serial port or on a new pseudo-terminal ("pty"; its path is printed).
The devices answer function codes 0x43/0x50 and the plain 0x03/0x10; exception 2 for registers
no variable covers, exception 3 for writes to read-only variables or of values out of range.

Options:
  --matrix DIR        folder with the matrix files GC_<version>s.zqx
                      (default: the program's data folder, one up from the program)
  --list-versions     print the installed matrix versions and end
  --speed F           device time runs F times faster than the clock (default 1)
  --defaults SETTINGS settings for every device that follows
  --trace             print every request and what the device did with it
  -h, --help          this text

Device settings (comma-separated after the address):
  name=TEXT           name shown at start-up (default GC1, GC2, ...)
  version=N           matrix version the device runs (default: the newest installed)
  variant=analyser|gateway   "GCVariante" 0 or 1 (the gateway uses the alternate access kinds)
  byteorder=high|low  order of the words of multi-register numbers (register 2017; default high)
  textmode=cp437|utf16       coding of Text and Code variables (default cp437)
  unit=N              Modbus unit id 1..247 (default 1)
  mwnr=N              measuring unit number ("GasAnalyzerNo", default 4711)
  typecode=N          device type code in register 16 (default 1002; 1001, 1003: other devices)
  cycle=S             seconds of one analysis (default 180); streams=N streams analysed (default 6)
  events=S|off        warnings and errors come and go on this time scale (default 300 s)
  calswitch=open|closed  the calibration switch (bit 15 of the status word; default closed)
  noise=N             start value of the noise generator (same value, same run)
  exchange=S:N        after S seconds report measuring unit number N (an exchanged device)
  vnc=PORT            serve the front-panel display (640 x 240, the reduced remote-framebuffer
                      dialect of the device) on this TCP port of the device's address
                      (127.0.0.1 for --rtu); 0: any free port, printed at start
  vncpassword=TEXT    password of the front panel (default empty: any password is accepted)
  http=PORT           serve the device's web pages on HOST:PORT (0: any free port, printed):
                      /protected/getevtlog?typ=bin and /protected/getparlog?typ=bin (the event
                      and parameter archives, basic authentication as user "gcuser") and
                      errorlog (the current errors as a page)
  archivepw=TEXT      password of the archives (default gcarchiv)
  flow=M/S            gateway: axial gas velocity its raw path records show (default 8, may be
                      negative for a reverse flow); with http= the gateway serves rawpaths (the
                      path count, 8) and rawpath?path=N (the 6584-byte record of path N, 0..7)
Faults:
  latency=MS          answer every request MS milliseconds late
  drop=N              close the connection instead of answering every N-th request
  silence=N           leave every N-th request unanswered (silence=1: the device is mute)
  exception=R[-R]:C   answer exception code C to any request touching registers R..R
                      (repeatable, e.g. exception=300-309:4,exception=2017:11)
  refuse=R[-R]        refuse writes touching registers R..R with exception code 3 (as a device
                      refuses data it does not take); reads are answered (repeatable)
  outage=E:F          every E seconds fall silent for F seconds (a pulled cable)
  badcrc=N            RTU: every N-th answer carries a wrong CRC
  echo                RTU: echo every request before the answer, like an RS-485 converter
Serial line (--rtu):
  baud=N, format=8N1  line settings of a real serial port (a pseudo-terminal ignores them)
  link=PATH           create a symbolic link PATH to the pseudo-terminal

Examples:
  gcsim --listen 127.0.0.1:15020 --listen 127.0.0.1:15021,variant=gateway,byteorder=low
  gcsim --listen 127.0.0.1:1502,latency=300,exception=2017:4 --rtu pty,link=/tmp/gc-rtu,echo

Stop with Ctrl+C (SIGINT) or SIGTERM.
)";
}

} // namespace qrn::sim
