/*
 * Runs the command-line tool end to end against simulated devices and checks its exit codes, its
 * stdout and stderr text, and the device values it leaves behind. Most tests start a LivePeer over
 * TCP. Others use a SimServer serving RTU on a pseudo-terminal, or a SimHttpServer for the
 * archives. The helper run() parses an argument list with ParseCliOptions and hands it to RunCli
 * together with the staged program folder and one app-data folder. That app-data folder is shared
 * by the whole test process, so history entries and files written there pile up from test to test.
 * The parsing tables call ParseCliOptions alone and need no device.
 */
#include "tests/core/device/DeviceTestSupport.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CliSession.h"
#include "tools/gcsim/SimHttpServer.h"
#include "tests/core/pdf/PdfTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/reports/ReportLayout.h"

#include "core/access/AccessLevels.h"
#include "core/access/CAccessControl.h"
#include "core/access/CPasswordList.h"
#include "core/app/CAppSettings.h"
#include "core/app/CHistoryLog.h"
#include "core/app/CIni.h"

#include <algorithm>
#include <fstream>

#include <sstream>

namespace qrn::cli {
namespace {

using qrn::test::LivePeer;
using qrn::test::TempFolder;

// Result of one tool run. The code stays at -1 when parsing fails, so a refused argument list
// never passes for any real exit code.
struct CliRun {
    int code = -1;
    std::string out, err;
};

// Made on the first call and kept until the process ends. Every run() call uses it, so the history
// log and params.csv written by one test are still there in the next.
const std::string& appDataFolder()
{
    static TempFolder appData;
    return appData.path();
}

// Fails the current test when the arguments do not parse and returns the untouched CliRun.
// Otherwise it runs the tool with captured streams. An empty settingsFile is passed through
// unchanged as the third folder entry.
CliRun run(const std::vector<std::string>& args, const std::string& settingsFile = {})
{
    sCliOptions options;
    CliRun result;
    const std::string error = ParseCliOptions(args, options);
    EXPECT_EQ(error, "");
    if (!error.empty())
        return result;
    // Set after parsing, so it replaces any --timeout in args. That is why NoDeviceAnswering calls
    // RunCli itself to keep its 0.5 s limit.
    options.timeout = 10;
    std::ostringstream out, err;
    // Never set, so no run here is ever interrupted.
    std::atomic<bool> interrupted{false};
    result.code = RunCli(options, sCliFolders{qrn::test::stagedProgramFolder(), appDataFolder(), settingsFile}, out, err, interrupted);
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::string address(const LivePeer& peer) { return "127.0.0.1:" + std::to_string(peer.port); }

TEST(Cli, IdentifyPrintsMatrixVersionByteOrderAndTextMode)
{
    sim::SimDeviceConfig config;
    // Uses the non-default coding, so the identify output has to report what the device announces
    // rather than a default.
    config.coding = {sim::ByteOrder::LowWordFirst, sim::TextMode::Utf16};
    LivePeer peer(config);
    const CliRun r = run({"--ip", address(peer), "identify"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("matrix version:  " + std::to_string(peer.device->matrixVersion())), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("byte order:      low word first"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text mode:       UTF-16"), std::string::npos) << r.out;
}

TEST(Cli, GetPrintsFormattedValuesWithUnits)
{
    LivePeer peer(sim::SimDeviceConfig{});
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {85.25, ""}));
    ASSERT_TRUE(peer.device->setValue("Messort", {0, "Kammer 7"}));
    const CliRun r = run({"--ip", address(peer), "get", "SetColumnTemp_0", "Messort", "MSMode"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    // Written as 85.25, the value is expected back with one decimal as 85.2. The literal is split
    // after \xB0 because "\xB0C" would be read as a single longer hex escape. The names are padded
    // so every value starts at the same column.
    EXPECT_NE(r.out.find("SetColumnTemp_0          85.2 \xC2\xB0" "C\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Messort                  Kammer 7\n"), std::string::npos) << r.out;
    // MSMode was never set, so its text comes from the simulator's starting value.
    EXPECT_NE(r.out.find("MSMode                   Automatik\n"), std::string::npos) << r.out;

    // An unknown name ends the whole command with the refused code, not just one missing line.
    const CliRun unknown = run({"--ip", address(peer), "get", "NoSuchMacro"});
    EXPECT_EQ(unknown.code, kExitRefused);
    EXPECT_NE(unknown.err.find("unknown variable NoSuchMacro"), std::string::npos);
}

TEST(Cli, SetGoesThroughTheWriteGate)
{
    LivePeer peer(sim::SimDeviceConfig{});
    const std::string ip = address(peer);
    // Each case is one run against the same peer. Only the last case may succeed, so the final
    // value check can only be met by the "72,5" write, with the comma read as a decimal point.
    const struct {
        std::vector<std::string> args;
        int code;
        // An empty message matches any output, because find("") returns 0. The successful case
        // therefore checks only its exit code.
        const char* message;
    } cases[] = {
        {{"--ip", ip, "--level", "Expert", "--password", "experte5820", "set", "ColumnTemp_0", "12"}, kExitRefused,
         "ColumnTemp_0 is read-only"},
        {{"--ip", ip, "set", "SetColumnTemp_0", "70"}, kExitRefused, "needs access level Konfigurator"},
        {{"--ip", ip, "--level", "Configurator", "--password", "wrong", "set", "SetColumnTemp_0", "70"}, kExitRefused,
         "wrong password"},
        {{"--ip", ip, "--level", "Configurator", "--password", "konfig5820", "set", "SetColumnTemp_0", "hot"},
         kExitRefused, "is not a number"},
        {{"--ip", ip, "--level", "Configurator", "--password", "konfig5820", "set", "SetColumnTemp_0", "72,5"}, kExitOk,
         ""},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        // The last argument names the failing case in the test output.
        EXPECT_EQ(r.code, c.code) << c.args.back() << "\n" << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
    EXPECT_EQ(peer.device->value("SetColumnTemp_0")->number, 72.5);
}

TEST(Cli, GatewayUsesTheAlternateAccessKind)
{
    sim::SimDeviceConfig config;
    // The same variable that the Expert level may write on an analyser must be refused here, and
    // identify must name the gateway mode.
    config.variant = 1; // "GCVariante" 1: a gateway
    LivePeer peer(config);
    // Writable on an analyser (E), read-only on a gateway (alternate kind A).
    const CliRun r = run({"--ip", address(peer), "--level", "Expert", "--password", "experte5820", "set",
                          "SetColumnTemp_0", "70"});
    EXPECT_EQ(r.code, kExitRefused) << r.out << r.err;
    EXPECT_NE(r.err.find("SetColumnTemp_0 is read-only (access kind A)"), std::string::npos) << r.err;
    EXPECT_NE(run({"--ip", address(peer), "identify"}).out.find("gateway (alternate access)"), std::string::npos);
}

TEST(Cli, SetAcceptsAUserPasswordOfTheSettings)
{
    LivePeer peer(sim::SimDeviceConfig{});
    TempFolder config;
    const std::string settings = config.path() + "/QRNViewGC.ini";
    // Writes a user password list into a fresh settings file. Passing that file as run's second
    // argument is the only thing that makes the user password known to the tool.
    CIni ini(settings);
    for (const auto& [key, value] : CPasswordList::ToSection({sJbPw{"anna", "anna-pw", kLevelConfigurator}}))
        ASSERT_EQ(ini.WriteString(kPasswordsSection, key, value), "");
    const CliRun r = run({"--ip", address(peer), "--level", "Configurator", "--password", "anna-pw", "set",
                          "SetColumnTemp_0", "66"},
                         settings);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    // The write went through with the user's password at Configurator level, so the value is now
    // on the device.
    EXPECT_EQ(peer.device->value("SetColumnTemp_0")->number, 66.0);
}

// The installation's own master passwords count, not the defaults, and the history line of the
// write names the operator as the program does.
TEST(Cli, SetUsesTheInstallationsMasterPasswordAndNamesTheOperator)
{
    LivePeer peer(sim::SimDeviceConfig{});
    TempFolder config;
    const std::string settings = config.path() + "/QRNViewGC.ini";
    CIni ini(settings);
    // Stores only the digest of the installation's own master password under
    // MasterDigestConfigurator, not the password itself.
    ASSERT_EQ(ini.WriteString(kSettingsSection, "MasterDigestConfigurator", CAccessControl::MasterDigestOf("neu-5820")),
              "");
    const std::vector<std::string> write = {"set", "SetColumnTemp_0", "64"};
    auto withPassword = [&](const std::string& password) {
        std::vector<std::string> args = {"--ip", address(peer), "--level", "Configurator", "--password", password};
        args.insert(args.end(), write.begin(), write.end());
        return run(args, settings);
    };
    // Once a digest is present, the default master password must be refused even though it is
    // correct elsewhere.
    EXPECT_EQ(withPassword("konfig5820").code, kExitRefused) << "the default password no longer opens level 2";
    const CliRun r = withPassword("neu-5820");
    ASSERT_EQ(r.code, kExitOk) << r.err;

    // The history is read from the shared app-data folder, where earlier tests also wrote
    // SetColumnTemp_0. Searching from the back finds the newest matching line, which is this run's
    // write.
    const auto lines = CHistoryLog(appDataFolder(), appDataFolder()).Read();
    auto written = std::find_if(lines.rbegin(), lines.rend(),
                                [](const sHistoryEntry& e) { return e.message.find("SetColumnTemp_0") != std::string::npos; });
    ASSERT_NE(written, lines.rend());
    // The history line names the operator as "QRN Konfigurator".
    EXPECT_EQ(written->op, "QRN Konfigurator");
}

TEST(Cli, StatusListAndWatch)
{
    LivePeer peer(sim::SimDeviceConfig{});
    // Writing 5 into ErrorTab_2 is what makes the status line list errors 32 and 34.
    ASSERT_TRUE(peer.device->setValue("ErrorTab_2", {5, ""}));
    const CliRun status = run({"--ip", address(peer), "status"});
    EXPECT_EQ(status.code, kExitOk) << status.err;
    EXPECT_NE(status.out.find("active errors: 32 34\n"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("  0 MatrixVersion"), std::string::npos);

    // list takes no --ip and reads only the matrix files. Version 310 is known, while 37 is
    // refused.
    const CliRun list = run({"list", "--matrix-version", "310"});
    EXPECT_EQ(list.code, kExitOk) << list.err;
    EXPECT_NE(list.out.find("SetColumnTemp_0"), std::string::npos);
    EXPECT_EQ(run({"list", "--matrix-version", "37"}).code, kExitRefused);

    // A short interval keeps the three polls quick. Each poll prints one line holding the variable
    // name.
    const CliRun watch = run({"--ip", address(peer), "watch", "GasAnalyzerNo", "--interval", "0.05", "--count", "3"});
    EXPECT_EQ(watch.code, kExitOk) << watch.err;
    std::size_t lines = 0;
    // Searching again from at + 1 counts each occurrence once and ends at npos. Three polls give
    // exactly three hits.
    for (std::size_t at = watch.out.find("GasAnalyzerNo"); at != std::string::npos; at = watch.out.find("GasAnalyzerNo", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << watch.out;
}

TEST(Cli, SerialDeviceOnAPseudoTerminal)
{
    sim::SimMatrix simMatrix;
    ASSERT_EQ(simMatrix.load(qrn::test::stagedProgramFolder()), "");
    std::vector<sim::SimVariable> layout;
    ASSERT_EQ(simMatrix.layout(simMatrix.newestVersion(), layout), "");
    sim::SimDeviceConfig config;
    // The tool is asked for unit 3 below, so a mismatch here would leave the request unanswered.
    config.unitId = 3;
    // Set to 0 for this device before the server is created.
    config.process.eventPeriodSeconds = 0;
    auto device = std::make_shared<sim::SimDevice>(config, layout, simMatrix.newestVersion());
    sim::SimServer server(1.0);
    sim::SimSerialConfig line;
    // Asks the simulator for a pseudo-terminal instead of a real port. The slave path it opened is
    // read back from endpoints() and handed to --port.
    line.path = "pty";
    line.baud = 38400;
    ASSERT_EQ(server.addRtuDevice(device, line), "");
    server.start();
    const std::string path = server.endpoints().at(0).path;
    ASSERT_TRUE(device->setValue("SetColumnTemp_0", {77.0, ""}));
    // The baud given here matches the simulator's line setting.
    const CliRun r = run({"--port", path, "--unit", "3", "--baud", "38400", "get", "SetColumnTemp_0"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("SetColumnTemp_0          77.0 \xC2\xB0" "C"), std::string::npos) << r.out;
    server.stop();
}

TEST(Cli, NoDeviceAnswering)
{
    // Uses its own app-data folder, so nothing is added to the shared one.
    TempFolder unused;
    sCliOptions options;
    // Parsed and run directly, so the 0.5 s timeout stays in effect and the failure is reported
    // quickly. The test relies on nothing answering on loopback port 1.
    ASSERT_EQ(ParseCliOptions({"--ip", "127.0.0.1:1", "--timeout", "0.5", "identify"}, options), "");
    std::ostringstream out, err;
    std::atomic<bool> interrupted{false};
    // An empty settings path is passed, as run() does by default.
    EXPECT_EQ(RunCli(options, {qrn::test::stagedProgramFolder(), unused.path(), ""}, out, err, interrupted), kExitConnection);
    EXPECT_NE(err.str().find("not identified"), std::string::npos) << err.str();
}

TEST(Cli, ArchivesArePrintedOrWrittenAsCsvAndAskForNothing)
{
    // The event archive needs no identification: the device with a schedule serves it, the
    // living one only gives the command an address.
    qrn::test::ScheduledPeer scheduled(60);
    LivePeer peer(sim::SimDeviceConfig{});
    sim::SimHttpServer web(scheduled.device, "127.0.0.1");
    // Port 0 lets the server pick a free port, which is read back through port() and passed to
    // --http-port.
    ASSERT_EQ(web.start(0), "");
    const std::string httpPort = std::to_string(web.port());
    const std::string password = scheduled.device->config().archivePassword;

    const CliRun events = run({"--ip", address(peer), "archive", "events", "--http-port", httpPort, "--archive-password", password});
    EXPECT_EQ(events.code, kExitOk) << events.err;
    // rfind with position 0 checks only that the output begins with the CSV header "Zeit".
    EXPECT_EQ(events.out.rfind("Zeit", 0), 0u) << events.out;
    EXPECT_NE(events.out.find("+ W"), std::string::npos) << events.out;

    const struct {
        std::vector<std::string> extra;
        int code;
        const char* err;
    } failures[] = {
        {{"--archive-password", "falsch"}, kExitRefused, "needs its password"},
        {{}, kExitRefused, "needs its password"},
    };
    for (const auto& f : failures) {
        std::vector<std::string> args{"--ip", address(peer), "archive", "events", "--http-port", httpPort};
        args.insert(args.end(), f.extra.begin(), f.extra.end());
        const CliRun r = run(args);
        EXPECT_EQ(r.code, f.code) << r.err;
        EXPECT_NE(r.err.find(f.err), std::string::npos) << r.err;
    }
    // After stop the same port has no listener, so the next fetch fails. That failure is a
    // connection error, not a refusal.
    web.stop();
    const CliRun gone = run({"--ip", address(peer), "archive", "events", "--http-port", httpPort});
    EXPECT_EQ(gone.code, kExitConnection);
    EXPECT_NE(gone.err.find("Verbindungsfehler"), std::string::npos) << gone.err;
}

TEST(Cli, ParameterArchiveNamesTheWrittenVariable)
{
    sim::SimDeviceConfig config;
    LivePeer peer(config);
    sim::SimHttpServer web(peer.device, "127.0.0.1");
    ASSERT_EQ(web.start(0), "");
    const std::string password = peer.device->config().archivePassword;
    // Writes a new value first so that the parameter archive has a fresh change to report.
    ASSERT_EQ(run({"--ip", address(peer), "--level", "Configurator", "--password", "konfig5820", "set",
                   "SetColumnTemp_0", "95,5"}).code, kExitOk);
    const std::string csv = appDataFolder() + "/params.csv";
    const CliRun r = run({"--ip", address(peer), "archive", "params", "--http-port", std::to_string(web.port()),
                          "--archive-password", password, "--csv", csv});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    std::ifstream in(csv);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_EQ(header, "Zeit;Koordinate;Name;alter Wert;neuer Wert");
    // The header orders old and new value last, so ";80;95.5" is the change from 80 to the 95.5
    // just written.
    EXPECT_NE(row.find(";80;95.5"), std::string::npos) << row;
    EXPECT_EQ(row.find("???"), std::string::npos) << "the register names its variable: " << row;

    // The folder does not exist, so the CSV cannot be created. The exit code is then the output
    // code, not a refusal.
    const CliRun unwritable = run({"--ip", address(peer), "archive", "params", "--http-port", std::to_string(web.port()),
                                   "--archive-password", password, "--csv", "/nonexistent-folder/p.csv"});
    EXPECT_EQ(unwritable.code, kExitOutput);
}

// Each row checks only whether parsing returns an error. The last argument labels the row on
// failure.
TEST(CliOptions, ParsingTable)
{
    const struct {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"--ip", "10.0.0.1", "identify"}, true},
        {{"--ip", "10.0.0.1:1502", "--unit", "3", "get", "A", "B"}, true},
        {{"--port", "/dev/ttyUSB0", "--baud", "9600", "status"}, true},
        {{"--ip", "h", "set", "Temp", "-5"}, true},
        {{"list", "--matrix-version", "310"}, true},
        {{"--help"}, true},
        {{"identify"}, false},
        {{"--ip", "h", "--port", "/dev/x", "identify"}, false},
        {{"--ip", "h:99999", "identify"}, false},
        {{"--ip", "h", "get"}, false},
        {{"--ip", "h", "set", "A"}, false},
        {{"--ip", "h", "fly"}, false},
        {{"--ip", "h", "watch", "A", "--interval", "0"}, false},
        {{"--ip", "h", "--bogus", "identify"}, false},
        {{"--ip", "h", "archive", "events", "--http-port", "8080", "--archive-password", "pw"}, true},
        {{"--ip", "h", "archive", "params", "--csv", "p.csv"}, true},
        {{"--ip", "h", "archive"}, false},
        {{"--ip", "h", "archive", "alarms"}, false},
        {{"--port", "/dev/ttyUSB0", "archive", "events"}, false},
        {{"--ip", "h", "archive", "events", "--http-port", "0"}, false},
    };
    for (const auto& c : cases) {
        sCliOptions options;
        EXPECT_EQ(ParseCliOptions(c.args, options).empty(), c.ok) << c.args.back();
    }
    sCliOptions options;
    // Checks the parsed fields. The host is split from its port, the unit is taken over, and "-5"
    // stays a positional argument instead of being read as an option.
    ASSERT_EQ(ParseCliOptions({"--ip", "10.1.2.3:1502", "--unit", "7", "set", "T", "-5"}, options), "");
    EXPECT_EQ(options.host, "10.1.2.3");
    EXPECT_EQ(options.tcpPort, 1502);
    EXPECT_EQ(options.unit, 7);
    EXPECT_EQ(options.args, (std::vector<std::string>{"T", "-5"}));
}

// A parameter file read from one device and written back to another, through the write gate and
// the calibration switch, with a blacklist and a dry run.
TEST(Cli, ParamsReadAndWriteBack)
{
    sim::SimDeviceConfig config;
    // Source and target have the calibration switch open. The third peer keeps the default config
    // and stands for a device whose switch is closed.
    config.process.calibrationSwitchOpen = true;
    LivePeer source(config), target(config), closed(sim::SimDeviceConfig{});
    ASSERT_TRUE(source.device->setValue("SetColumnTemp_0", {91.5, ""}));
    // Set to 0 on the source only, so the target's value shows whether the blacklist held the
    // entry back.
    ASSERT_TRUE(source.device->setValue("StreamEnable_S1", {0, ""}));
    TempFolder folder;
    const std::string file = folder.path() + "/GC1.par.cfg";
    const CliRun read = run({"--ip", address(source), "params", "read", file});
    ASSERT_EQ(read.code, kExitOk) << read.err;
    EXPECT_NE(read.out.find("variables written to " + file), std::string::npos);

    const std::string blacklist = folder.path() + "/black.txt";
    std::ofstream(blacklist) << "StreamEnable_S1\n";
    const std::string ip = address(target);
    const std::vector<std::string> login = {"--level", "Configurator", "--password", "konfig5820"};
    // Prepends --ip and the given address, so each case can pick its own device.
    auto with = [&](std::vector<std::string> args, const std::string& at) {
        std::vector<std::string> all = {"--ip", at};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    };
    const struct {
        std::vector<std::string> args;
        std::string at;
        int code;
        const char* message;
    } cases[] = {
        {{"params", "write", file}, ip, kExitRefused, "needs access level Konfigurator"},
        {{"--level", "Configurator", "--password", "konfig5820", "params", "write", file}, address(closed), kExitRefused,
         "Öffnen Sie bitte zunächst den Eichschalter"},
        {{"--level", "Configurator", "--password", "konfig5820", "params", "write", folder.path() + "/none.csv"}, ip,
         kExitRefused, "nicht öffnen"},
        {{"--level", "Configurator", "--password", "konfig5820", "params", "write", file, "--dry-run"}, ip, kExitOk,
         "would write SetColumnTemp_0 = 91.5"},
        {{"--level", "Configurator", "--password", "konfig5820", "params", "write", file, "--blacklist", blacklist}, ip,
         kExitOk, "entries written: Fertig"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(with(c.args, c.at));
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
    // Value carried from the source through the file.
    EXPECT_EQ(target.device->value("SetColumnTemp_0")->number, 91.5);
    EXPECT_EQ(target.device->value("StreamEnable_S1")->number, 1); // blacklisted: left as it was
}

TEST(Cli, ParamsWriteRefusesAFileWithBadLinesAndNamesItsErrorFile)
{
    sim::SimDeviceConfig config;
    config.process.calibrationSwitchOpen = true;
    LivePeer peer(config);
    TempFolder folder;
    const std::string file = folder.path() + "/p.csv";
    // The file starts with a UTF-8 byte order mark and uses CRLF line ends. After the title and
    // column lines, its one data row names a macro the matrix lacks.
    std::ofstream(file) << "\xEF\xBB\xBFQRNView Configuration File\r\na;b;c;d;e\r\n1;x;1;;NoSuchMacro\r\n";
    const CliRun r = run({"--ip", address(peer), "--level", "Configurator", "--password", "konfig5820", "params", "write", file});
    EXPECT_EQ(r.code, kExitRefused);
    // The error list is written next to the parameter file, and stderr names its path.
    EXPECT_NE(r.err.find(folder.path() + "/prot_errors.csv"), std::string::npos) << r.err;
    std::ifstream errors(folder.path() + "/prot_errors.csv");
    std::string contents((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_NE(contents.find("Makro NoSuchMacro nicht gefunden"), std::string::npos);
}

} // namespace
} // namespace qrn::cli

namespace qrn::cli {
namespace {

// Extracts the PDF's text with pdftotext, keeping the layout and writing UTF-8 to stdout ("-").
// The tool must be on the PATH.
std::string pdfTextOf(const std::string& path)
{
    return qrn::test::commandOutput("pdftotext -layout -enc UTF-8 '" + path + "' -");
}

// Each row checks only whether parsing succeeds. Every row has at least three arguments, so
// args[2] names the command in failure output.
TEST(Cli, ProtocolAndReportOptions)
{
    const struct {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"--ip", "h", "protocol", "--pdf", "p.pdf"}, true},
        {{"--ip", "h", "protocol", "--html", "p.html", "--mask", "6"}, true},
        {{"--ip", "h", "protocol", "--csv", "p.csv", "--logo", "l.jpg"}, true},
        {{"--ip", "h", "protocol"}, false},
        {{"--ip", "h", "protocol", "--pdf", "p.pdf", "--html", "p.html"}, false},
        {{"--ip", "h", "protocol", "--pdf"}, false},
        {{"--ip", "h", "report", "--layout", "a.rpr", "--out", "a.pdf", "--ask", "Prüfer=Anna", "--ask", "X="}, true},
        {{"--ip", "h", "report", "--layout", "a.rpr"}, false},
        {{"--ip", "h", "report", "--out", "a.pdf"}, false},
        {{"--ip", "h", "report", "--layout", "a.rpr", "--out", "a.pdf", "--ask", "=x"}, false},
        {{"--ip", "h", "report", "--layout", "a.rpr", "--out", "a.pdf", "--ask", "novalue"}, false},
    };
    for (const auto& c : cases) {
        sCliOptions options;
        EXPECT_EQ(ParseCliOptions(c.args, options).empty(), c.ok) << c.args[2] << " " << c.args.back();
    }
    sCliOptions options;
    // An --ask needs a non-empty name before its first '=' but may have an empty value. The whole
    // text is kept as given, with later '=' signs included.
    ASSERT_EQ(ParseCliOptions({"--ip", "h", "report", "--layout", "a.rpr", "--out", "a.pdf", "--ask", "A=1=2"}, options),
              "");
    EXPECT_EQ(options.asks, (std::vector<std::string>{"A=1=2"}));
}

// The three protocol formats of one read-out; the PDF shows the program's logo.
TEST(Cli, ProtocolWritesHtmlPdfAndParameterFile)
{
    LivePeer peer(sim::SimDeviceConfig{});
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {77.5, ""}));
    TempFolder folder;
    const std::string pdf = folder.path() + "/GC1.pdf";
    const std::string html = folder.path() + "/GC1.html";
    const std::string csv = folder.path() + "/GC1.csv";
    // One separate run per format. Each run must report the path it wrote.
    for (const auto& [option, path] : {std::pair{"--pdf", pdf}, std::pair{"--html", html}, std::pair{"--csv", csv}}) {
        const CliRun r = run({"--ip", address(peer), "protocol", option, path});
        ASSERT_EQ(r.code, kExitOk) << option << r.err;
        EXPECT_NE(r.out.find("variables written to " + path), std::string::npos) << r.out;
    }
    const std::string text = pdfTextOf(pdf);
    EXPECT_NE(text.find("Parameterprotokoll"), std::string::npos);
    EXPECT_NE(text.find("Sollwert Säulentemperatur"), std::string::npos);
    EXPECT_NE(text.find("77.5"), std::string::npos);
    // pdfimages -list shows a JPEG image in the PDF, which is the logo.
    EXPECT_NE(qrn::test::commandOutput("pdfimages -list '" + pdf + "'").find("jpeg"), std::string::npos);
    std::string page;
    // In the HTML the value sits alone in its table cell.
    ASSERT_TRUE(readWholeFile(html, page));
    EXPECT_NE(page.find("<td>77.5</td>"), std::string::npos);
    std::string file;
    ASSERT_TRUE(readWholeFile(csv, file));
    EXPECT_NE(file.find("SetColumnTemp_0"), std::string::npos);

    // A protocol that cannot be written ends with exit code 6.
    const CliRun blocked = run({"--ip", address(peer), "protocol", "--pdf", folder.path() + "/no/such/x.pdf"});
    EXPECT_EQ(blocked.code, kExitOutput) << blocked.err;
}

TEST(Cli, ReportFillsALayoutWithTheAskAnswersAndListsMissingValues)
{
    LivePeer peer(sim::SimDeviceConfig{});
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {81.0, ""}));
    TempFolder folder;
    const std::string layout = folder.path() + "/Prüfschein.rpr";
    const std::vector<std::string> rows = {"$(TEXT:t=0.6)Prüfschein $(A:Auftrag)", "$(TEXT)Prüfer: $(A:Prüfer)",
                                           "$(TEXT)$(N:SetColumnTemp_0) $(W:SetColumnTemp_0) $(E:SetColumnTemp_0)",
                                           "$(TEXT)$(W:GibtEsNicht)", "$(FF)", "$(TEXT)$(Z:SetColumnTemp_0)"};
    // Stores the rows in the tool's layout file encoding before the report reads them.
    ASSERT_EQ(writeFileAtomically(layout, EncodeLayoutFile(rows)), "");
    const std::string pdf = folder.path() + "/out.pdf";
    const CliRun r = run({"--ip", address(peer), "report", "--layout", layout, "--out", pdf, "--ask", "Auftrag=A-42",
                          "--ask", "Farbe=rot"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("report of 2 pages written to " + pdf), std::string::npos) << r.out;
    // An answer for a field the layout does not ask for only warns on stderr, and the exit code
    // stays OK.
    EXPECT_NE(r.err.find("has no ask field Farbe"), std::string::npos) << r.err;
    // Rows are counted from 1, so the unknown macro in the fourth row is reported as "Zeile 4".
    EXPECT_NE(r.err.find("Zeile 4: GibtEsNicht: Macro nicht gefunden"), std::string::npos) << r.err;
    const std::string text = pdfTextOf(pdf);
    EXPECT_NE(text.find("Prüfschein A-42"), std::string::npos) << text;
    EXPECT_NE(text.find("Sollwert Säulentemperatur 81.0 °C"), std::string::npos) << text;
    // The unknown macro's place in the PDF is filled with "###".
    EXPECT_NE(text.find("###"), std::string::npos);

    // A layout file that cannot be opened is refused, and stderr names its path.
    const CliRun missing = run({"--ip", address(peer), "report", "--layout", folder.path() + "/none.rpr", "--out", pdf});
    EXPECT_EQ(missing.code, kExitRefused);
    EXPECT_NE(missing.err.find("kann " + folder.path() + "/none.rpr nicht öffnen"), std::string::npos) << missing.err;
}

} // namespace
} // namespace qrn::cli
