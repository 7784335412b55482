/*
 * Drives the application start, InitInstance, and the end, ExitInstance, inside a fake user setup
 * in a temp folder. The fixture builds the environment from a table and points the program path
 * into a staged tree. It swaps the start steps and the UI hooks for stubs that record what they
 * are called with in a shared log, so each test can check the order of the steps, the folders that
 * were worked out, the settings that were stored and the warnings that were shown. Tests that need
 * a second instance fork a child with the same environment.
 */
#include "core/app/CQRNViewGCApp.h"

#include "core/base/Texts.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qrn;
using qrn::test::readFile;
using qrn::test::TempDir;
using qrn::test::writeFile;

namespace {

// A user's world in a temp folder: home, XDG folders, and a staged program tree.
class AppStart : public testing::Test {
protected:
    // The staged tree is the program folder with its bin and lang subfolders; the program folder
    // is the parent of bin (see the ProgramFolder check).
    void SetUp() override
    {
        writeFile(m_dir / "stage/fehtab.csv", "");
        writeFile(m_dir / "stage/bin/qrnviewgc", "");
        writeFile(m_dir / "stage/lang/en.tsv", "755\t<APP_NAME> is already running\n");
    }
    // Puts the built-in German texts back so a language loaded by one test does not leak into the
    // next.
    void TearDown() override { SetTextCatalog(nullptr); }

    // Every stub appends to *log, so the vector has to outlive the app. chooseSite always picks
    // "Nord", and the environment sets no XDG data or config folders, so the HOME-based defaults
    // apply.
    std::unique_ptr<CQRNViewGCApp> makeApp(std::vector<std::string>* log)
    {
        auto app = std::make_unique<CQRNViewGCApp>(
            test::tableEnvironment({{"HOME", m_dir / "home"}, {"XDG_RUNTIME_DIR", m_dir / "run"},
                                    {"TMPDIR", m_dir / "tmp"}, {"LANG", "de_DE.UTF-8"}}),
            m_dir / "stage/bin/qrnviewgc");
        app->ui.warn = [log](const std::string& text) { log->push_back("warn: " + text); };
        app->steps.loadMatrix = [log](CQRNViewGCApp&) { log->push_back("matrix"); return true; };
        app->steps.chooseSite = [log](CQRNViewGCApp&, const std::string& preselected) {
            log->push_back("selector(" + preselected + ")");
            return std::optional<std::string>("Nord");
        };
        app->steps.openMainWindow = [log](CQRNViewGCApp&) { log->push_back("main window"); };
        app->steps.startTimer = [log](CQRNViewGCApp&) { log->push_back("timer"); };
        app->steps.logIn = [log](CQRNViewGCApp&, const std::string& level, const std::string&) {
            log->push_back("login " + level);
        };
        return app;
    }

    TempDir m_dir;
};

} // namespace

TEST_F(AppStart, SiteModeRunsTheStepsInOrderAndSavesAtExit)
{
    std::vector<std::string> log;
    auto app = makeApp(&log);
    ASSERT_EQ(app->InitInstance({"qrnviewgc", "--level", "Expert", "--password", "x"}), StartResult::Run);
    // The selector gets an empty preselection because no LastSelectedSite is stored yet; the login
    // comes last, with the level from --level.
    EXPECT_EQ(log, (std::vector<std::string>{"matrix", "selector()", "main window", "timer", "login Expert"}));
    const sAppFolders& f = app->Folders();
    EXPECT_EQ(f.ProgramFolder, m_dir / "stage");
    // The app data folder is HOME/.local/share/QRNViewGC2.0, and the matrix folder is its zqx
    // subfolder.
    EXPECT_EQ(f.AppDataFolder, m_dir / "home/.local/share/QRNViewGC2.0");
    EXPECT_EQ(f.MatrixFolder, f.AppDataFolder + "/zqx");
    EXPECT_EQ(f.TempFolder, m_dir / "tmp/QRNViewGC2.0");
    EXPECT_EQ(app->UserDataFolder(), m_dir / "home/Documents/QRNViewGC2.0");
    // The user data folder is created during the start, not only worked out.
    EXPECT_TRUE(IsFolder(app->UserDataFolder()));
    EXPECT_EQ(app->SiteName(), "Nord");
    // LANG=de_DE picks language index 0, German.
    EXPECT_EQ(app->Language().Current(), 0);
    // Once a site is chosen, the crash description file lists the site's XML file as File006.
    EXPECT_NE(readFile(f.AppDataFolder + "/XCrashReport.ini").find("File006=" + f.AppDataFolder + "/Nord.xml"),
              std::string::npos);
    app->Settings().Values().Startmaske = 8;
    // The settings changed after the start are written at exit, together with the chosen site and
    // the user data folder.
    app->ExitInstance();

    CIni stored(m_dir / "home/.config/QRN/QRNViewGC.ini");
    stored.Load();
    EXPECT_EQ(stored.ReadInt("Settings", "Startmaske", 0), 8);
    EXPECT_EQ(stored.ReadString("Settings", "LastSelectedSite", ""), "Nord");
    EXPECT_EQ(stored.ReadString("Settings", "UserDataDir", ""), m_dir / "home/Documents/QRNViewGC2.0");
}

TEST_F(AppStart, TheSameSiteTwiceIsRefusedInTheSecondProcess)
{
    std::vector<std::string> log;
    auto first = makeApp(&log);
    // The first instance keeps its lock on "Nord" until ExitInstance below.
    ASSERT_EQ(first->InitInstance({"qrnviewgc"}), StartResult::Run);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The child builds a second app with the same environment, so it reaches the same lock. It
    // sends "end|" or "run|" plus its last log line through the pipe and ends with _exit.
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<std::string> childLog;
        auto second = makeApp(&childLog);
        StartResult result = second->InitInstance({"qrnviewgc"});
        std::string report = (result == StartResult::End ? "end|" : "run|") + childLog.back();
        ::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    ::waitpid(pid, nullptr, 0);
    // The second start ends after a warning that names the site which is already taken.
    EXPECT_EQ(report, "end|warn: QRNViewGC2.0 läuft schon\n(Anlage: Nord)");
    first->ExitInstance();
}

TEST_F(AppStart, ExportModeEndsAfterTheExportWithoutWindow)
{
    std::vector<std::string> log;
    auto app = makeApp(&log);
    app->steps.exportMatrix = [&](CQRNViewGCApp& a) { log.push_back("export " + a.CommandLine().exportFile); };
    app->ui.showSplash = [&] { log.push_back("splash"); };
    // With --wfile the start loads the matrix, runs the export and ends: no splash, no selector,
    // no main window and no timer.
    EXPECT_EQ(app->InitInstance({"qrnviewgc", "--wfile", "t.txt", "--wmv", "5"}), StartResult::End);
    EXPECT_EQ(log, (std::vector<std::string>{"matrix", "export t.txt"}));
}

TEST_F(AppStart, CommandLineErrorShowsTheUsage)
{
    std::vector<std::string> log;
    auto app = makeApp(&log);
    testing::internal::CaptureStderr();
    // --ip without --devicename is an error; the usage text goes both to stderr and to the warn
    // hook, and no step runs.
    EXPECT_EQ(app->InitInstance({"qrnviewgc", "--ip", "1.2.3.4"}), StartResult::CommandLineError);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText, CommandLineUsage("qrnviewgc"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "warn: " + CommandLineUsage("qrnviewgc"));
}

TEST_F(AppStart, CommandLineDeviceLocksItsNameAndOpensItsSiteFile)
{
    std::vector<std::string> log;
    auto app = makeApp(&log);
    std::string opened;
    app->steps.openCommandLineDevice = [&](CQRNViewGCApp&, const std::string& file) {
        opened = file;
        return true;
    };
    // The device name " GC:7 " ends up as the file GC_7.xml: the blanks are trimmed and the colon
    // becomes an underscore. The site selector is skipped.
    ASSERT_EQ(app->InitInstance({"qrnviewgc", "--port", "/dev/ttyUSB0", "--devicename", " GC:7 "}), StartResult::Run);
    EXPECT_EQ(opened, app->Folders().AppDataFolder + "/GC_7.xml");
    EXPECT_EQ(app->CommandLine().comPort, "/dev/ttyUSB0");
    EXPECT_EQ(std::count(log.begin(), log.end(), "selector()"), 0);
}

TEST_F(AppStart, MissingLanguageCatalogIsReportedAndGermanIsUsed)
{
    std::vector<std::string> log;
    // Sprache=2 asks for Russian, but no ru.tsv is staged.
    writeFile(m_dir / "home/.config/QRN/QRNViewGC.ini", "[Settings]\nSprache=2\n");
    auto app = makeApp(&log);
    ASSERT_EQ(app->InitInstance({"qrnviewgc"}), StartResult::Run);
    EXPECT_NE(std::find(log.begin(), log.end(), "warn: couldn't load ru.tsv"), log.end());
    // Without a catalog, the German built-in text is in force.
    EXPECT_EQ(LoadText(755), "QRNViewGC2.0 läuft schon");
    app->ExitInstance();
}

TEST_F(AppStart, TimerStepShowsQueuedPopupsAndAnnouncesNewDeviceMessages)
{
    std::vector<std::string> log;
    auto app = makeApp(&log);
    std::vector<unsigned> broadcasts;
    // Records only the message id of each broadcast.
    app->steps.broadcast = [&](unsigned m, std::uintptr_t, std::intptr_t) { broadcasts.push_back(m); };
    app->MessageLists().AddDeviceMessage("GC1", "Timeout");
    app->MessageLists().AddPopupMessage("GC1", "Schreiben fehlgeschlagen");
    // A single step announces the changed device log once and shows the queued popup as a warning
    // headed by its device.
    app->TimerStep();
    EXPECT_EQ(broadcasts, (std::vector<unsigned>{kMsgMessageListChanged}));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "warn: GC GC1:\nSchreiben fehlgeschlagen");
}

TEST_F(AppStart, AUserDataFolderThatCannotBeCreatedAsksForAnother)
{
    // A file at blocker makes blocker/data impossible to create.
    writeFile(m_dir / "blocker", "a file where a folder should be");
    writeFile(m_dir / "home/.config/QRN/QRNViewGC.ini",
              "[Settings]\nUserDataDir=\"" + (m_dir / "blocker/data") + "\"\n");
    std::filesystem::create_directories(m_dir / "chosen");
    // The first pass cancels the question, so the start ends; the second accepts and picks a
    // folder through chooseFolder.
    for (bool ok : {false, true}) {
        std::vector<std::string> log;
        auto app = makeApp(&log);
        std::vector<std::string> asked;
        app->ui.askOkCancel = [&](const std::string& text) {
            asked.push_back(text);
            return ok;
        };
        app->ui.chooseFolder = [&](const std::string& title, const std::string&) {
            asked.push_back(title);
            return std::optional<std::string>(m_dir / "chosen/");
        };
        EXPECT_EQ(app->InitInstance({"qrnviewgc"}), ok ? StartResult::Run : StartResult::End);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], "Kann Directory " + (m_dir / "blocker/data") +
                                " nicht erzeugen. Bitte wählen sie eine andere aus.");
        if (ok) {
            EXPECT_EQ(asked.at(1), "Bitte wählen sie einen Ordner für Benutzerdaten aus");
            // The trailing slash of the chosen folder is dropped.
            EXPECT_EQ(app->UserDataFolder(), m_dir / "chosen");
        }
        app->ExitInstance();
    }
}

// With QRN_STARTUP_TIMES set the start prints its phases in order with rising times, so a script
// can tell where a slow start goes; without it (or with 0) it prints nothing.
TEST_F(AppStart, StartupTimesArePrintedOnlyWhenAskedFor)
{
    // The variable unset and set to "0" must print nothing; set to "1" it must print the phases.
    const struct {
        const char* value;
        bool printed;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    for (const auto& c : cases) {
        std::map<std::string, std::string> env{
            {"HOME", m_dir / "home"}, {"XDG_RUNTIME_DIR", m_dir / ("run" + std::string(c.value ? c.value : "-"))},
            {"TMPDIR", m_dir / "tmp"}, {"LANG", "de_DE.UTF-8"}};
        if (c.value)
            env["QRN_STARTUP_TIMES"] = c.value;
        // Built without makeApp, so apart from the two stubs below the app runs its own steps.
        CQRNViewGCApp app(test::tableEnvironment(env), m_dir / "stage/bin/qrnviewgc");
        app.steps.chooseSite = [](CQRNViewGCApp&, const std::string&) { return std::optional<std::string>("Nord"); };
        // The 20 ms sleep gives the device phase a time that can be measured.
        app.steps.waitForDevices = [](CQRNViewGCApp&) { usleep(20000); };
        testing::internal::CaptureStderr();
        ASSERT_EQ(app.InitInstance({"qrnviewgc"}), StartResult::Run);
        const std::string out = testing::internal::GetCapturedStderr();
        app.ExitInstance();
        if (!c.printed) {
            EXPECT_EQ(out.find("start-up:"), std::string::npos) << (c.value ? c.value : "unset") << ": " << out;
            continue;
        }
        double previous = -1;
        std::size_t at = 0;
        for (const char* phase : {"matrix loaded", "site loaded", "devices identified", "main window opened"}) {
            // The search starts just after the previous match, so the phases must come in this
            // order.
            const std::size_t line = out.find(std::string("start-up: ") + phase, at);
            ASSERT_NE(line, std::string::npos) << phase << " in\n" << out;
            // 10 is the length of "start-up: "; the time is read 24 characters after that, so the
            // phase name takes a fixed 24-character field.
            const double ms = std::stod(out.substr(line + 10 + 24));
            EXPECT_GE(ms, previous) << phase;
            previous = ms;
            at = line + 1;
        }
        // Times add up from the start, so the last one includes the 20 ms wait.
        EXPECT_GE(previous, 20.0) << "the wait for the devices counts";
    }
}
