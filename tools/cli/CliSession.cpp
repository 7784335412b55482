/*
 * Runs one qrnviewgc-cli command against a device without any windows. RunCli creates the app-data
 * folder and hands over to CliRun::run. run loads the variable matrix, builds the value model, the
 * events sink and the device in that order, and configures and starts the Modbus master from the
 * options. Apart from the offline list and the event archive, the device is then identified before
 * the command method runs. Commands read values by subscribing them with m_subscriber, or through
 * a CParReader, and poll until they are valid or the --timeout deadline passes. Writing commands
 * first log in against the program's settings file and history log.
 */
#include "tools/cli/CliSession.h"

#include "core/access/AccessLevels.h"
#include "core/access/AccessSettings.h"
#include "core/app/AppFolders.h"
#include "core/app/CAppSettings.h"
#include "core/app/CHistoryLog.h"
#include "core/app/CIni.h"
#include "core/base/CMessageLists.h"
#include "core/base/TextParsing.h"
#include "core/base/Texts.h"
#include "core/comm/CMbId.h"
#include "core/comm/sMbQueue.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/device/sDeviceReader.h"
#include "core/errors/ArchiveRegisters.h"
#include "core/errors/CLog_Base.h"
#include "core/errors/LogExport.h"
#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/matrix/MatrixFiles.h"
#include "core/matrix/sAccessKind.h"
#include "core/params/CParReader.h"
#include "core/params/CParWriter.h"
#include "core/params/ICustomLists.h"
#include "core/params/ParamClass.h"
#include "core/reports/ProtocolOutput.h"
#include "core/reports/ReportFiles.h"

#include <fstream>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>

namespace qrn::cli {

namespace {

using Clock = std::chrono::steady_clock;

// What the device tells a program without windows: warnings to stderr, history lines to the
// history log, an unexpected measuring unit number answered by the headless default.
class CliEvents : public CDeviceEvents {
public:
    // Holds references only; the streams and history log belong to CliRun and outlive the device
    // that reports here.
    CliEvents(std::ostream& err, CHistoryLog& history) : m_err(err), m_history(history) {}
    void Warning(const CDevice& device, const std::string& text) override
    {
        m_err << "warning: " << text << "\n";
    }
    // History lines are filed under the device's name.
    void History(const CDevice& device, const std::string& line) override { m_history.AddLine(device.Name(), line); }

private:
    std::ostream& m_err;
    CHistoryLog& m_history;
};

// Waits for the outcome of one queued write.
class WriteOutcome : public IMbWriteResultTarget {
public:
    // May be called from another thread; the lock and notify hand the outcome to wait().
    void OnMbWriteResult(int outcome, int) override
    {
        std::lock_guard lock(m_lock);
        m_outcome = outcome;
        m_changed.notify_all();
    }
    // -1 when nothing came before the deadline.
    int wait(Clock::duration limit)
    {
        std::unique_lock lock(m_lock);
        // Returns as soon as any outcome of 0 or more is stored, or after `limit` with the initial
        // -1.
        m_changed.wait_for(lock, limit, [this] { return m_outcome >= 0; });
        return m_outcome;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_outcome = -1;
};

const char* byteOrderName(int order)
{
    return order == kLowWordFirst ? "low word first" : order == kHighWordFirst ? "high word first" : "unknown";
}

const char* textModeName(int mode)
{
    return mode == kTextCodePage437 ? "8-bit (code page 437)" : mode == kTextUtf16 ? "UTF-16" : "unknown";
}

// Strips the folder part at the last slash or backslash, for example "m/v12.csv" gives "v12.csv".
std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class CliRun {
public:
    CliRun(const sCliOptions& options, const sCliFolders& folders, std::ostream& out, std::ostream& err,
            const std::atomic<bool>& interrupted)
        : m_options(options), m_folders(folders), m_out(out), m_err(err), m_interrupted(interrupted),
          m_history(folders.appDataFolder, folders.appDataFolder)
    {
    }

    // Returns the process exit code; every failure path prints its reason to m_err first.
    int run()
    {
        try {
            m_matrix.load(sMatrixFolders{m_folders.programFolder, m_folders.appDataFolder});
        } catch (const CMatrixLoadError& error) {
            m_err << "error: the variable matrix cannot be loaded: " << error.what() << "\n";
            return kExitSetup;
        }
        // A load without an exception can still find no matrix files; that is also a setup failure
        // (5).
        if (m_matrix.versionCount() == 0) {
            m_err << "error: no matrix files in " << m_folders.programFolder << "\n";
            return kExitSetup;
        }
        // The offline list needs only the matrix, so it returns before any device or connection
        // exists.
        if (m_options.command == "list" && m_options.matrixVersion >= 0)
            return listOffline();

        m_model = std::make_unique<CValueModel>(m_matrix);
        m_events = std::make_unique<CliEvents>(m_err, m_history);
        // The model needs the matrix, and the device needs the model, messages and events, hence
        // the order of these three steps.
        m_device = std::make_unique<CDevice>(deviceName(), 0, 0, *m_model, m_messages, *m_events);
        sModbusSettings settings;
        // TCP unless --port was given; the parser allows only one of the two.
        settings.useTcp = m_options.serialPort.empty();
        settings.ipAddress = m_options.host;
        settings.tcpPort = m_options.tcpPort;
        settings.comPort = m_options.serialPort;
        settings.baud = m_options.baud;
        settings.serialFormat = m_options.serialFormat;
        settings.unitId = static_cast<std::uint8_t>(m_options.unit);
        m_device->Master().SetSettings(settings);
        m_device->Master().Start();
        // Only serial settings are checked for an error after Start; such an error is reported as
        // a usage error (1).
        if (!settings.useTcp && !m_device->Master().LastSettingsError().empty()) {
            m_err << "error: " << m_device->Master().LastSettingsError() << "\n";
            return kExitUsage;
        }
        // The parameter archive below needs the identified matrix version for its register lookup;
        // the event archive does not.
        if (c_isEventArchive())
            return archive(); // the event archive names no variables: no identification needed
        const int identified = identify();
        if (identified != kExitOk)
            return identified;

        const std::string& c = m_options.command;
        if (c == "identify")
            return printIdentity();
        if (c == "get")
            return get();
        if (c == "set")
            return set();
        if (c == "watch")
            return watch();
        if (c == "status")
            return status();
        if (c == "archive")
            return archive();
        if (c == "params")
            return m_options.args[0] == "read" ? paramsRead() : paramsWrite();
        if (c == "protocol")
            return protocol();
        if (c == "report")
            return report();
        // Every command not matched above ends here as "list" for the identified matrix version.
        return list(*m_device->Identity().matrixVersion, m_device->MatrixDevice());
    }

private:
    bool c_isEventArchive() const { return m_options.command == "archive" && m_options.args[0] == "events"; }

    // Fetches an archive over HTTP; prints it as aligned columns or writes it as CSV.
    int archive()
    {
        // Host, HTTP port (80 unless --http-port) and optional archive password of the archive to
        // fetch.
        const sArchiveSource source{m_options.host, m_options.httpPort, m_options.archivePassword};
        CLog_Base::sHandlers handlers;
        std::string failure;
        // No password is supplied interactively; the Cancelled case below reports the missing
        // --archive-password as refused (3).
        handlers.askPassword = [] { return std::optional<std::string>(); }; // a script is asked nothing
        // Keeps the last warning text so a Failed read can print why.
        handlers.warn = [&](const std::string& text) { failure = text; };
        std::unique_ptr<CLog_Base> log;
        if (c_isEventArchive())
            log = std::make_unique<CEvtLog>(source, handlers);
        else
            log = std::make_unique<CParLog>(source, handlers,
                                            ArchiveRegisterLookup(m_device->Identity().matrixVersion, 0));
        sLogTable table;
        switch (ReadArchiveBlocking(*log, table)) {
        case CLog_Base::EOutcome::Cancelled:
            m_err << "error: the archive needs its password (--archive-password)\n";
            return kExitRefused;
        case CLog_Base::EOutcome::Failed:
            m_err << "error: " << log->Url() << ": " << failure << "\n";
            return kExitConnection;
        default:
            break;
        }
        // With --csv the table goes to the file and only a count is printed; otherwise it is
        // printed as columns.
        if (!m_options.csvFile.empty()) {
            if (const std::string error = ExportLogCsv(m_options.csvFile, table); !error.empty()) {
                m_err << "error: " << error << "\n";
                return kExitOutput;
            }
            m_out << table.rows.size() << " entries written to " << m_options.csvFile << "\n";
            return kExitOk;
        }
        printTable(table);
        return kExitOk;
    }

    // Widths are counted in UTF-8 code points, so multi-byte text lines up. Every column but the
    // last is padded to its width plus two spaces. With a header "No" and a widest cell "12345",
    // "No" is followed by 5 - 2 + 2 = 5 spaces.
    void printTable(const sLogTable& table)
    {
        std::vector<std::size_t> widths(table.header.size(), 0);
        auto measure = [&](const std::vector<std::string>& row) {
            for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
                widths[i] = std::max(widths[i], Utf8Length(row[i]));
        };
        measure(table.header);
        for (const auto& row : table.rows)
            measure(row);
        auto print = [&](const std::vector<std::string>& row) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                line += row[i];
                if (i + 1 < row.size())
                    line += std::string(widths[i] - Utf8Length(row[i]) + 2, ' ');
            }
            m_out << line << "\n";
        };
        print(table.header);
        for (const auto& row : table.rows)
            print(row);
    }

    // Counts every byte that is not a continuation byte (10xxxxxx), so a two-byte "é" counts as 1.
    static std::size_t Utf8Length(const std::string& text)
    {
        std::size_t n = 0;
        for (unsigned char c : text)
            n += (c & 0xC0) != 0x80;
        return n;
    }

    std::string deviceName() const
    {
        if (!m_options.serialPort.empty())
            return m_options.serialPort;
        return m_options.host + ":" + std::to_string(m_options.tcpPort);
    }

    // Each call starts a fresh --timeout window, so identification and the first data each get the
    // full time.
    Clock::time_point deadline() const
    {
        return Clock::now() + std::chrono::milliseconds(static_cast<long long>(m_options.timeout * 1000));
    }

    // Prints the device messages collected so far, indented, under a connection error.
    void reportConnectionMessages()
    {
        for (const auto& message : m_messages.ReadDeviceMessages())
            m_err << "  " << message.text << "\n";
    }

    // Steps the device reader (fifty times a second instead of once) until the device has been
    // identified and its status table read once.
    int identify()
    {
        sDeviceReader& reader = m_device->Reader();
        reader.Start();
        const auto until = deadline();
        while (!reader.Ready() && !m_interrupted) {
            // A device that is not of this kind ends the run as refused (3) with the last device
            // message.
            if (reader.Foreign()) {
                m_err << "error: " << m_messages.ReadDeviceMessages().back().text << "\n";
                return kExitRefused;
            }
            if (Clock::now() > until) {
                m_err << "error: device " << deviceName() << " not identified within " << m_options.timeout
                      << " s (reader state " << reader.State() << ")\n";
                reportConnectionMessages();
                return kExitConnection;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            reader.Step();
        }
        // An interruption before Ready counts as a connection failure (2).
        return m_interrupted ? kExitConnection : kExitOk;
    }

    int printIdentity()
    {
        const sDeviceIdentity& id = m_device->Identity();
        m_out << "device:          " << deviceName() << " (unit " << m_options.unit << ")\n";
        m_out << "matrix version:  " << id.matrixVersionNumber;
        // The matrix file name is shown only when the identity holds a matched matrix version.
        if (id.matrixVersion)
            m_out << " (using " << fileNameOf(id.matrixVersion->filePath) << ")";
        m_out << "\n";
        m_out << "byte order:      " << byteOrderName(m_model->Coding().byteOrder) << "\n";
        m_out << "text mode:       " << textModeName(m_model->Coding().textMode) << "\n";
        m_out << "variant:         " << (id.alternateAccess ? "gateway (alternate access)" : "analyser") << "\n";
        m_out << "measuring unit:  " << m_device->messwerknr << "\n";
        return kExitOk;
    }

    // Prints an error and returns null both for a macro the matrix does not know and for one that
    // has no variant in the device's matrix version.
    const CDeviceValue* lookup(const std::string& macro)
    {
        const sMatrixDevice md = m_device->MatrixDevice();
        const CDeviceValue* value = m_matrix.find(&md, macro);
        if (!value)
            m_err << "error: unknown variable " << macro << "\n";
        else if (!m_model->Variant(value, *m_device))
            m_err << "error: " << macro << " does not exist in matrix version " << m_device->Identity().matrixVersionNumber
                  << "\n";
        return value && m_model->Variant(value, *m_device) ? value : nullptr;
    }

    // Registers the variables and waits until every block has been read.
    bool subscribe(const std::vector<const CDeviceValue*>& values)
    {
        for (const CDeviceValue* value : values)
            m_model->Subscribe(m_subscriber, value, *m_device);
        const auto until = deadline();
        // Polls every 20 ms; an interruption returns true without the values being valid.
        while (!m_subscriber.AllValid() && !m_interrupted) {
            if (Clock::now() > until) {
                m_err << "error: the values were not read within " << m_options.timeout << " s\n";
                reportConnectionMessages();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Builds the output line: the macro left-aligned in 24 columns, then the value text and unit
    // if any, for example "TEMP                     21.5 °C". The 64-byte buffer cuts a macro
    // beyond 62 characters.
    std::string line(const CDeviceValue* value)
    {
        std::string text = m_model->ValueAsText(value, *m_device);
        const std::string unit = m_model->UnitText(value, *m_device);
        if (!unit.empty())
            text += " " + unit;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%-24s ", value->macro.c_str());
        return buffer + text;
    }

    // Looks up every macro so each unknown one gets its own error. Null entries are kept, so
    // `values` stays parallel to the arguments.
    bool lookupAll(std::vector<const CDeviceValue*>& values)
    {
        bool ok = true;
        for (const std::string& macro : m_options.args) {
            const CDeviceValue* value = lookup(macro);
            ok = ok && value;
            values.push_back(value);
        }
        return ok;
    }

    // Unknown macros are skipped and the known ones are still printed, but the exit code becomes
    // refused (3).
    int get()
    {
        std::vector<const CDeviceValue*> values;
        const bool known = lookupAll(values);
        std::vector<const CDeviceValue*> present;
        for (const CDeviceValue* v : values)
            if (v)
                present.push_back(v);
        if (!subscribe(present))
            return kExitConnection;
        for (const CDeviceValue* value : present)
            m_out << line(value) << "\n";
        return known ? kExitOk : kExitRefused;
    }

    // Unlike get, a single unknown macro stops watch before anything is read.
    int watch()
    {
        std::vector<const CDeviceValue*> values;
        if (!lookupAll(values))
            return kExitRefused;
        if (!subscribe(values))
            return kExitConnection;
        // Round 0 prints at once. Later rounds first wait --interval in 20 ms slices so an
        // interruption is noticed quickly. A count of 0 runs until interrupted.
        for (int round = 0; !m_interrupted && (m_options.count == 0 || round < m_options.count); ++round) {
            if (round > 0) {
                const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long long>(m_options.interval * 1000));
                while (!m_interrupted && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            // POSIX localtime_r fills a local `tm`, so the timestamp uses the local time zone.
            localtime_r(&now, &tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
            for (const CDeviceValue* value : values)
                m_out << stamp << "  " << line(value) << "\n";
            m_out.flush();
        }
        return kExitOk;
    }

    // Steps in order: look up the variable, log in, check that it is writable and that the level
    // may write, read its current value, write, then wait for the device's answer.
    int set()
    {
        const std::string& macro = m_options.args[0];
        const std::string& text = m_options.args[1];
        const CDeviceValue* value = lookup(macro);
        if (!value)
            return kExitRefused;

        // The same login as the program: the master digests and the user list of the settings, the
        // operator in every history line.
        CIni settings(m_folders.settingsFile);
        // Without a settings file the access control works on an empty settings object.
        if (!m_folders.settingsFile.empty())
            settings.Load();
        CBoundAccessControl bound(settings, m_history);
        CAccessControl& access = bound.Access();
        // Without --level no login is tried, and the level check below decides with whatever level
        // access control starts with.
        if (!m_options.level.empty() && !access.LoginFromCommandLine(m_options.level, m_options.password)) {
            m_err << "error: wrong password for level " << m_options.level << "; writing needs access level "
                  << AccessLevelName(kLevelConfigurator) << " or higher\n";
            return kExitRefused;
        }
        const CDeviceValue& variant = *m_model->Variant(value, *m_device);
        const sAccessKind* kind = m_matrix.accessKind(variant, m_device->MatrixDevice());
        const bool writable = kind && kind->writable;
        if (!writable) {
            m_err << "error: " << macro << " is read-only (access kind " << (kind ? kind->letter : '?')
                  << "); nothing was written\n";
            return kExitRefused;
        }
        // Writability is already known to be true here, so this check depends on the access level.
        if (!MayWriteVariable(access.Level(), writable)) {
            m_err << "error: writing " << macro << " needs access level " << AccessLevelName(kLevelConfigurator)
                  << " or higher (--level Configurator --password ...); current level "
                  << AccessLevelName(access.Level()) << "\n";
            return kExitRefused;
        }
        // The value is read once so the output can show the old value next to the new one.
        if (!subscribe({value}))
            return kExitConnection;
        const std::string before = m_model->ValueAsText(value, *m_device);
        auto outcome = std::make_shared<WriteOutcome>();
        // A non-empty error means the text was rejected before anything was sent to the device.
        if (std::string error = m_model->WriteFromText(value, *m_device, text, true, outcome); !error.empty()) {
            m_err << "error: " << macro << ": " << error << "; nothing was written\n";
            return kExitRefused;
        }
        const int result = outcome->wait(std::chrono::milliseconds(static_cast<long long>(m_options.timeout * 1000)));
        if (result == kMbWriteOk) {
            m_out << macro << ": " << before << " -> " << text << " written\n";
            return kExitOk;
        }
        // Mapping of the outcome: refused is the Modbus exception 3, -1 means nothing came before
        // the time-out, and any other code is a plain failure.
        if (result == kMbWriteRefused)
            m_err << "error: the device refused the value for " << macro << " (exception code 3)\n";
        else if (result < 0)
            m_err << "error: no answer to the write of " << macro << " within " << m_options.timeout << " s\n";
        else
            m_err << "error: writing " << macro << " failed\n";
        reportConnectionMessages();
        return kExitWriteFailed;
    }

    // The settings of the program: CSV separator and decimal character, the login.
    void loadSettings()
    {
        if (m_settingsIni)
            return;
        m_settingsIni = std::make_unique<CIni>(m_folders.settingsFile);
        if (!m_folders.settingsFile.empty())
            m_settingsIni->Load();
        m_settings = std::make_unique<CAppSettings>(*m_settingsIni);
        m_settings->Load(0, {});
    }

    // Logs in with --level and --password; writing needs level 2.
    bool logInForWriting(const std::string& what)
    {
        loadSettings();
        CBoundAccessControl bound(*m_settingsIni, m_history);
        CAccessControl& access = bound.Access();
        if (!m_options.level.empty() && !access.LoginFromCommandLine(m_options.level, m_options.password)) {
            m_err << "error: wrong password for level " << m_options.level << "; writing needs access level "
                  << AccessLevelName(kLevelConfigurator) << " or higher\n";
            return false;
        }
        if (!MayWriteVariable(access.Level(), true)) {
            m_err << "error: " << what << " needs access level " << AccessLevelName(kLevelConfigurator)
                  << " or higher (--level Configurator --password ...); current level "
                  << AccessLevelName(access.Level()) << "\n";
            return false;
        }
        m_level = access.Level();
        m_operator = access.HistoryOperator();
        return true;
    }

    // Matrix, device variant, value coding and the model's time used when reading a parameter
    // file.
    sParContext parContext() const
    {
        return sParContext{&m_matrix, m_device->MatrixDevice(), m_model->CodingFor(*m_device), m_model->now()};
    }

    // Reads every variable of --mask into a parameter file.
    int paramsRead()
    {
        loadSettings();
        const std::string& path = m_options.args[1];
        CParReader reader(*m_model, *m_device);
        const int blocks = reader.Subscribe(m_options.mask);
        // The wait is counted in attempts, ten per second of --timeout and at least one: 15 s
        // gives 150 attempts and 0.05 s gives 1.
        const int attempts = std::max(1, static_cast<int>(m_options.timeout * 10));
        if (!reader.WaitAllValid(m_interrupted, attempts)) {
            m_err << "error: " << LoadText(3617) << "(" << blocks << " blocks, not all read within " << m_options.timeout
                  << " s)\n";
            reportConnectionMessages();
            return kExitConnection;
        }
        const sParFileLayout layout{m_settings->SeparatorChar(), m_settings->DecimalChar(),
                                    m_device->Identity().matrixVersionNumber, std::time(nullptr)};
        if (const std::string error = WriteParameterFile(reader, path, layout, false); !error.empty()) {
            m_err << "error: " << error << "\n";
            // An error text that names the file and spans several lines is reported as refused
            // (3); any other is an output failure (6).
            return error.find(path) != std::string::npos && error.find("\r\n") != std::string::npos ? kExitRefused
                                                                                                      : kExitOutput;
        }
        m_out << reader.Variables().size() << " variables written to " << path << "\n";
        return kExitOk;
    }

    // Subscribes the variables of `mask` and waits for all of them, as params read does.
    bool readAll(CParReader& reader, int mask)
    {
        const int blocks = reader.Subscribe(mask);
        const int attempts = std::max(1, static_cast<int>(m_options.timeout * 10));
        if (reader.WaitAllValid(m_interrupted, attempts))
            return true;
        m_err << "error: " << LoadText(3617) << "(" << blocks << " blocks, not all read within " << m_options.timeout
              << " s)\n";
        reportConnectionMessages();
        return false;
    }

    int protocol()
    {
        loadSettings();
        // HTML is chosen before PDF before parameter file; the parser ensures exactly one of them
        // is set.
        const EProtocolFormat format = !m_options.htmlFile.empty() ? EProtocolFormat::Html
            : !m_options.pdfFile.empty()                            ? EProtocolFormat::Pdf
                                                                    : EProtocolFormat::ParameterFile;
        const std::string& path = format == EProtocolFormat::Html ? m_options.htmlFile
            : format == EProtocolFormat::Pdf                     ? m_options.pdfFile
                                                                 : m_options.csvFile;
        // Without --logo the program folder's protlogo.jpg is offered. A given logo that is
        // rejected only produces a warning, and the protocol is written without one.
        const std::string logo = m_options.logoFile.empty()
            ? ProtocolLogoPath({}, m_folders.programFolder + "/protlogo.jpg")
            : ProtocolLogoPath(m_options.logoFile, {});
        if (!m_options.logoFile.empty() && logo.empty())
            m_err << "warning: " << m_options.logoFile << " is no JPEG file (.jpg); the protocol has no logo\n";
        CParReader reader(*m_model, *m_device);
        if (!readAll(reader, m_options.mask))
            return kExitConnection;
        const sProtocolSettings settings{{m_settings->SeparatorChar(), m_settings->DecimalChar(),
                                          m_device->Identity().matrixVersionNumber, std::time(nullptr)},
                                         logo};
        if (const std::string error = WriteProtocol(format, path, reader, *m_model, *m_device, settings);
            !error.empty()) {
            m_err << "error: " << error << "\n";
            // A value that cannot be written as a number refuses the parameter file.
            const bool refused = format == EProtocolFormat::ParameterFile && error.find("\r\n") != std::string::npos;
            return refused ? kExitRefused : kExitOutput;
        }
        m_out << reader.Variables().size() << " variables written to " << path << "\n";
        return kExitOk;
    }

    // The layout and the output file are checked before the device is read, so a bad path fails
    // without waiting for the data.
    int report()
    {
        const std::string& layout = m_options.layoutFile;
        const auto lines = LoadLayoutLines(layout);
        if (!lines) {
            m_err << "error: " << FillText(LoadText(28), {layout}) << "\n";
            return kExitRefused;
        }
        std::vector<CAskField> asks = CollectAskFields(*lines);
        for (const std::string& ask : m_options.asks) {
            // The name ends at the first '=' and the answer is everything after it: "Site=A=1"
            // gives name "Site" and answer "A=1". Every field with that name gets the answer; an
            // unmatched name is only a warning.
            const std::string name = ask.substr(0, ask.find('='));
            bool known = false;
            for (CAskField& field : asks)
                if (field.name == name) {
                    field.answer = ask.substr(ask.find('=') + 1);
                    known = true;
                }
            if (!known)
                m_err << "warning: " << layout << " has no ask field " << name << "\n";
        }
        if (const std::string why = CheckReportWritable(m_options.outFile); !why.empty()) {
            m_err << "error: " << FillText(LoadText(28), {m_options.outFile}) << ": " << why << "\n";
            return kExitOutput;
        }
        CParReader reader(*m_model, *m_device);
        // Reports read every parameter class, whatever --mask says.
        if (!readAll(reader, kParMaskAll))
            return kExitConnection;
        const sLayoutData data = LayoutDataFor(*m_model, *m_device, std::move(asks), layout);
        const sLayoutReport report = WriteLayoutReport(m_options.outFile, *lines, data, LayoutMessages());
        if (!report.error.empty()) {
            m_err << "error: " << report.error << "\n";
            return kExitOutput;
        }
        // Missing values are marked in the report; the lines say which.
        if (!report.outcome.errorLog.empty())
            m_err << "warning: " << FillText(LoadText(3704), {layout}) << "\n" << report.outcome.errorLog;
        // Chooses the singular "page" only when exactly one page was written.
        m_out << "report of " << report.outcome.pages << (report.outcome.pages == 1 ? " page" : " pages")
              << " written to " << m_options.outFile << "\n";
        return kExitOk;
    }

    // Steps in order: log in, read and check the file, drop entries that are not writable, load
    // the blacklist, check the calibration switch, then either list (--dry-run) or write.
    int paramsWrite()
    {
        const std::string& path = m_options.args[1];
        if (!logInForWriting("writing parameters"))
            return kExitRefused;
        sParSet set;
        const sParReadResult read = ReadParameterFile(parContext(), path, set, false);
        if (read.openFailed) {
            m_err << "error: " << read.message << "\n";
            return kExitRefused;
        }
        // Any logged line or a fatal read stops the run before anything is written. The invalid
        // lines go to an error file, or its own error text is printed when none could be written.
        if (!read.log.empty() || read.fatal) {
            std::string error;
            const std::string errors = WriteProtErrors(path, read.log, error);
            m_err << "error: " << (read.message.empty() ? "" : read.message + "\n")
                  << path << " has invalid lines" << (errors.empty() ? ": " + error : " (see " + errors + ")")
                  << "; nothing was written\n";
            return kExitRefused;
        }
        std::vector<std::string> skipped;
        // Entries that may not be written are listed as skipped; they still count in the "of N"
        // totals below.
        const sParSet writable = WritableEntries(m_matrix, m_device->MatrixDevice(), set, skipped);
        if (!skipped.empty()) {
            m_err << LoadText(3639) << "\n";
            for (const std::string& line : skipped)
                m_err << "  " << line << "\n";
        }
        std::set<std::string> blacklist;
        if (!m_options.blacklist.empty()) {
            std::ifstream list(m_options.blacklist);
            if (!list) {
                m_err << "error: " << FillText(LoadText(28), {m_options.blacklist}) << "\n";
                return kExitRefused;
            }
            // One macro per line after trimming white space; blank lines are ignored.
            for (std::string line; std::getline(list, line);)
                if (const std::string_view macro = TrimWhiteSpace(line); !macro.empty())
                    blacklist.insert(std::string(macro));
        }
        if (!CalibrationSwitchOpen(*m_model, *m_device)) {
            m_err << "error: " << LoadText(3629) << "\n";
            return kExitRefused;
        }
        // A dry run counts the writable entries that are not blacklisted and compares them with
        // all entries of the file.
        if (m_options.dryRun) {
            int count = 0;
            for (const sParWert& e : writable)
                if (!blacklist.count(e.variable->macro)) {
                    m_out << "would write " << e.variable->macro << " = " << e.text << "\n";
                    ++count;
                }
            m_out << count << " of " << set.size() << " entries would be written (dry run)\n";
            return kExitOk;
        }
        sParWriterHooks hooks;
        std::string failed;
        // Records the failing macro for the message below and always aborts, so the first failed
        // write ends the run.
        hooks.askOnError = [&](const sParWert& e, int outcome) {
            failed = e.variable->macro + (outcome == kMbWriteRefused ? " (refused by the device, exception code 3)" : "");
            return EParWriteChoice::Abort; // a script is asked nothing: the first failure ends the run
        };
        // Uses the level stored by logInForWriting, since the login object no longer exists.
        hooks.mayWrite = [this] { return MayWriteVariable(m_level, true); };
        hooks.history = [this](const std::string& line) { m_history.AddLine(deviceName(), line); };
        m_history.operatorName = [this] { return m_operator; };
        CParWriter writer(writable, blacklist, hooks);
        RunParWriter(writer, *m_device,
                     std::chrono::milliseconds(static_cast<long long>(m_options.timeout * 1000)));
        m_out << writer.Written() << " of " << set.size() << " entries written: " << writer.Status() << "\n";
        // Any end other than Done, including an abort, gives exit code 4 after the written count
        // is printed.
        if (writer.End() != EParWriterEnd::Done) {
            m_err << "error: writing " << failed << " failed; the run stopped there\n";
            reportConnectionMessages();
            return kExitWriteFailed;
        }
        return kExitOk;
    }

    // Prints each status table slot that has a descriptor as index, macro, value and unit, then
    // the active error numbers. The table was read during identification.
    int status()
    {
        const CDeviceStatusTable& table = m_device->Reader().Table();
        for (int i = 0; i < CDeviceStatusTable::kEntryCount; ++i) {
            const sStatusSlot& slot = table.Slot(i);
            if (!slot.descriptor)
                continue;
            std::string text = table.ValueText(i, 0);
            if (!slot.unit.empty())
                text += " " + slot.unit;
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%3d %-24s ", i, slot.macro.c_str());
            m_out << buffer << text << "\n";
        }
        m_out << "active errors:";
        int count = 0;
        // Walks the active error numbers from 0 upward until NextActiveError returns a negative
        // value; no error at all prints "none".
        for (int n = table.NextActiveError(0); n >= 0; n = table.NextActiveError(n + 1), ++count)
            m_out << " " << n;
        m_out << (count == 0 ? " none\n" : "\n");
        return kExitOk;
    }

    // One row per descriptor of the version; '?' marks a variable with no access kind for this
    // device.
    int list(const CDeviceWerte& version, const sMatrixDevice& md)
    {
        m_out << "matrix version " << version.versionNumber << " (" << fileNameOf(version.filePath) << ")\n";
        m_out << "coordinate  macro                         register count type      access\n";
        for (const CDeviceValue* value : version.descriptors) {
            const sAccessKind* kind = m_matrix.accessKind(*value, md);
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, "%-11s %-29s %8d %5d %-9s %c%s\n", value->coordinate.text().c_str(),
                          value->macro.c_str(), value->registerNo, value->registerCount,
                          valueTypeName(static_cast<int>(value->type)), kind ? kind->letter : '?',
                          kind && kind->writable ? " (writable)" : "");
            m_out << buffer;
        }
        return kExitOk;
    }

    // With no such version installed, the file name the matrix would look for is printed and the
    // exit code is refused (3).
    int listOffline()
    {
        const CDeviceWerte* version = m_matrix.version(m_options.matrixVersion);
        if (!version) {
            m_err << "error: matrix version " << m_options.matrixVersion << " is not installed ("
                  << matrixFileName(m_options.matrixVersion, CVariableMatrix::kEdition) << " missing)\n";
            return kExitRefused;
        }
        // A matrix device built from the version alone, so access kinds are looked up without a
        // connected device.
        return list(*version, sMatrixDevice{version, version->versionNumber, false});
    }

    const sCliOptions& m_options;
    const sCliFolders& m_folders;
    std::ostream& m_out;
    std::ostream& m_err;
    const std::atomic<bool>& m_interrupted;
    // Constructed from the app-data folder, which RunCli creates before this object exists.
    CHistoryLog m_history;
    CVariableMatrix m_matrix;
    CMessageLists m_messages;
    std::unique_ptr<CValueModel> m_model;
    std::unique_ptr<CliEvents> m_events;
    std::unique_ptr<CDevice> m_device;
    std::unique_ptr<CIni> m_settingsIni;
    std::unique_ptr<CAppSettings> m_settings;
    int m_level = 0;
    std::string m_operator;
    CMbId m_subscriber; // declared after the device: released before the master goes
};

} // namespace

// Program, app-data and settings locations derived from the environment and this executable's
// path.
sCliFolders DefaultCliFolders()
{
    const sAppFolders folders = MakeAppFolders(SystemEnvironment(), CurrentExecutablePath());
    return {folders.ProgramFolder, folders.AppDataFolder, folders.SettingsFile};
}

int RunCli(const sCliOptions& options, const sCliFolders& folders, std::ostream& out, std::ostream& err,
           const std::atomic<bool>& interrupted)
{
    // Created with owner-only permissions before CliRun, whose history log lives in this folder.
    CreateFolderTree(folders.appDataFolder, 0700);
    CliRun cli(options, folders, out, err, interrupted);
    return cli.run();
}

} // namespace qrn::cli
