// The parameter reader, the configuration check, the writer and the reference file against the
// simulated analyser on loopback.

#include "tests/core/device/DeviceTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/params/CConfigCheck.h"
#include "core/params/CParReader.h"
#include "core/params/CParWriter.h"
#include "core/params/CReferenceStore.h"
#include "core/params/DeviceFiles.h"
#include "core/params/ICustomLists.h"
#include "core/params/ParamClass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qrn {
namespace {

using namespace std::chrono_literals;
using test::LivePeer;
using test::ProgramSide;
using test::TempFolder;

// Builds the simulated analyser's settings: the calibration switch defaults to open and no
// register is refused unless a forced exception is passed in.
sim::SimDeviceConfig analyser(bool calibrationSwitchOpen = true, std::vector<sim::SimForcedException> refused = {})
{
    sim::SimDeviceConfig config;
    config.process.calibrationSwitchOpen = calibrationSwitchOpen;
    config.faults.exceptions = std::move(refused);
    return config;
}

// Bundles the matrix, the device's matrix entry, its coding and the model's current time, which
// ReadParameterFile needs to resolve each row of a parameter file.
sParContext contextOf(ProgramSide& side)
{
    return sParContext{&side.model.Matrix(), side.device.MatrixDevice(), side.model.CodingFor(side.device),
                       side.model.now()};
}

// Reads the device's parameters into a file and that file back.
sParSet readOut(ProgramSide& side, const std::string& path, int mask = kParMaskParameters)
{
    // The reader is local, so its subscription ends when readOut returns; only the file written
    // from it outlives the call.
    CParReader reader(side.model, side.device);
    EXPECT_GT(reader.Subscribe(mask), 0);
    std::atomic<bool> cancel{false};
    EXPECT_TRUE(reader.WaitAllValid(cancel));
    // Written with ';' between fields and ',' as decimal character, which is why the read-back
    // text of a number carries a comma.
    EXPECT_EQ(WriteParameterFile(reader, path, {';', ',', side.device.Identity().matrixVersionNumber, 0}, false), "");
    sParSet set;
    // Reading the file back checks that everything written is accepted again by the parser; the
    // returned set is what the tests inspect.
    const sParReadResult r = ReadParameterFile(contextOf(side), path, set, true);
    EXPECT_TRUE(r.ok) << r.log;
    return set;
}

// Linear search by macro name; returns a pointer into the given set, so the set must outlive the
// result, and nullptr when no entry has that macro.
const sParWert* find(const sParSet& set, const std::string& macro)
{
    for (const sParWert& e : set)
        if (e.variable->macro == macro)
            return &e;
    return nullptr;
}

TEST(ParReader, ReadsEveryParameterOfTheDeviceIntoAFile)
{
    LivePeer peer(analyser());
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {85.25, ""}));
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    TempFolder folder;
    const sParSet set = readOut(side, folder.path() + "/p.csv");
    // The file holds exactly one entry per variable the mask selects, no more and no fewer.
    EXPECT_EQ(set.size(), SelectedVariables(side.model.Matrix(), side.device.MatrixDevice(), kParMaskParameters).size());
    ASSERT_NE(find(set, "SetColumnTemp_0"), nullptr);
    // 85.25 comes back with one decimal place and the file's comma, as "85,2".
    EXPECT_EQ(find(set, "SetColumnTemp_0")->text, "85,2"); // the file's decimal character
    EXPECT_EQ(find(set, "ColumnTemp_0"), nullptr);         // read-only: not a parameter
}

TEST(ParReader, NoFileWhenAValueCannotBeWrittenBackAndTheOldFileStays)
{
    LivePeer peer(analyser());
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    TempFolder folder;
    const std::string path = folder.path() + "/p.csv";
    // The file exists before the failed write so the test can show it is left untouched.
    ASSERT_EQ(writeFileAtomically(path, "old contents"), "");
    // A menu index without option text shows as "??7", which no device takes back.
    ASSERT_TRUE(peer.device->setValue("StreamEnable_S3", {7, ""}));
    CParReader reader(side.model, side.device);
    reader.Subscribe(kParMaskParameters);
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(reader.WaitAllValid(cancel));
    // The message names the file that was not created and then lists each rejected entry with its
    // number and macro, here "1.3.20 StreamEnable_S3".
    const std::string message = WriteParameterFile(reader, path, {';', '.', 310, 0}, false);
    EXPECT_NE(message.find("enthält ungültige Zahlen. Kann " + path + " nicht erzeugen\r\n1.3.20 StreamEnable_S3 "),
              std::string::npos)
        << message;
    std::string contents;
    ASSERT_TRUE(readWholeFile(path, contents));
    EXPECT_EQ(contents, "old contents");
}

TEST(ParReader, CancelAndSilenceEndTheWaitAndReleaseTheBlocks)
{
    LivePeer peer(analyser());
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    CParReader reader(side.model, side.device);
    reader.Subscribe(kParMaskParameters);
    // Already cancelled before waiting, so the wait returns false at once and the reader must have
    // released its blocks (Total() is 0).
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(reader.WaitAllValid(cancel));
    EXPECT_EQ(reader.Total(), 0);

    peer.server.stop(); // the device goes away
    reader.Subscribe(kParMaskParameters);
    cancel = false;
    // The extra arguments shorten the wait, so the silent device ends it quickly; the blocks are
    // released here too.
    EXPECT_FALSE(reader.WaitAllValid(cancel, 20, 10ms));
    EXPECT_EQ(reader.Total(), 0);
}

// The read-out without a window ends after its attempts when the device stays silent, and at
// once when cancelled; a living device delivers the complete set.
TEST(ParReader, ReadAllIsBoundedByItsAttempts)
{
    LivePeer peer(analyser());
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    std::atomic<bool> cancel{false};
    // ReadAll returns an owning pointer only when every selected value became valid; a failed or
    // cancelled read-out returns null.
    const std::unique_ptr<CParReader> set = ReadAll(side.model, side.device, kParMaskParameters, cancel);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Valid(), set->Total());
    EXPECT_EQ(set->Variables(), SelectedVariables(side.model.Matrix(), side.device.MatrixDevice(), kParMaskParameters));

    struct Case {
        const char* what;
        bool cancelled;
    };
    peer.server.stop();
    // Waits until the program notices the lost connection, so neither case below can finish from
    // data still held as valid.
    ASSERT_TRUE(test::eventually([&] { return !side.device.DataOk(); }));
    for (const Case c : {Case{"silent device", false}, Case{"cancelled", true}}) {
        cancel = c.cancelled;
        // Both cases must return null: the silent device after its attempts run out, the cancelled
        // one at once.
        EXPECT_FALSE(ReadAll(side.model, side.device, kParMaskParameters, cancel, 30, 10ms)) << c.what;
    }
}

// The configuration check: no stored file, the same configuration, a changed protected value.
TEST(ConfigCheck, ComparesTheDeviceWithItsStoredConfiguration)
{
    LivePeer peer(analyser());
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    TempFolder app;
    const CConfigCheck::sOptions options{app.path(), app.path(), ';', '.', 200, 100ms};

    {
        CConfigCheck check(side.model, side.device, side.messages, options);
        check.StartConfigurationCheck();
        ASSERT_TRUE(test::eventually([&] { return !check.IsRunning(); }));
        EXPECT_EQ(check.State(), CConfigCheck::Failed);
        // Without a stored file the check fails, and the message names the expected path, the
        // device name followed by ".par.cfg".
        EXPECT_EQ(check.Result(), "Konfigurationsfile " + app.path() + "/GC1.par.cfg nicht vorhanden");
        // A missing reference counts as Failed but raises no popup.
        EXPECT_EQ(side.messages.PendingPopupCount(), 0u); // a device without a reference is no finding
    }

    // The reference: the device as it is now.
    readOut(side, ConfigurationFilePath(app.path(), "GC1"));
    {
        CConfigCheck check(side.model, side.device, side.messages, options);
        check.StartConfigurationCheck();
        ASSERT_TRUE(test::eventually([&] { return !check.IsRunning(); }));
        EXPECT_EQ(check.State(), CConfigCheck::Same) << check.Result();
        EXPECT_EQ(check.Result(), "");
        // Once per device object: a new identity only refreshes the path.
        check.StartConfigurationCheck();
        EXPECT_FALSE(check.IsRunning());
    }

    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {99.5, ""}));
    // Waits until the program's own model shows the new value, so the next check compares the
    // changed value and not an older one.
    ASSERT_TRUE(test::eventually([&] {
        double v = 0;
        return side.model.ValueAsNumber(side.find("SetColumnTemp_0"), side.device, v) && v == 99.5;
    }));
    CConfigCheck check(side.model, side.device, side.messages, options);
    check.StartConfigurationCheck();
    ASSERT_TRUE(test::eventually([&] { return !check.IsRunning(); }));
    EXPECT_EQ(check.State(), CConfigCheck::Differences);
    // The difference report shows the current value with '.' as decimal character, as set in the
    // check's options.
    EXPECT_NE(check.Result().find("(SetColumnTemp_0) : unterschiedliche Werte\r\naktuell\t\t: 99.5\r\n"), std::string::npos)
        << check.Result();
    // A found difference, unlike a missing file, raises exactly one popup; no parcheck.csv is
    // written alongside.
    EXPECT_EQ(side.messages.PendingPopupCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(app.path() + "/parcheck.csv"));
}

TEST(ConfigCheck, StopEndsARunningCheckWithoutAFinding)
{
    LivePeer peer(analyser());
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    TempFolder app;
    readOut(side, ConfigurationFilePath(app.path(), "GC1"));
    // With the device gone the check's read cannot complete, so only StopConfigurationCheck can
    // end it.
    peer.server.stop(); // the read of the check never completes
    CConfigCheck check(side.model, side.device, side.messages, {app.path(), app.path(), ';', '.', 100000, 10ms});
    check.StartConfigurationCheck();
    check.StopConfigurationCheck();
    // Stop returns only once the check is no longer running, and a stopped check reports nothing.
    EXPECT_FALSE(check.IsRunning());
    EXPECT_EQ(side.messages.PendingPopupCount(), 0u);
}

// A parameter set as the writer gets it from a file.
sParSet setFromFile(ProgramSide& side, const std::vector<sParRow>& rows, const std::string& folder)
{
    const std::string path = folder + "/w.csv";
    // Rows are composed with ';' and '.' and read back the way the writer receives a user's file.
    EXPECT_EQ(writeFileAtomically(path, ComposeParameterFile(rows, {';', '.', 310, 0})), "");
    sParSet set;
    const sParReadResult r = ReadParameterFile(contextOf(side), path, set, false);
    EXPECT_TRUE(r.ok) << r.log << r.message;
    return set;
}

// Records one writer run: sent lists macros in the order they went to the device, asked holds
// "macro:outcome" per askOnError call, history holds each history line.
struct WriterRun {
    std::vector<std::string> sent, asked, history;
    EParWriterEnd end = EParWriterEnd::NotEnded;
    std::string status;
    int written = 0;
};

// The hooks capture run by reference, and RunParWriter drives the writer against the device to its
// end; choice decides each refusal, and an empty mayWrite is handed to the writer unchanged.
WriterRun runWriter(ProgramSide& side, const sParSet& set, std::set<std::string> blacklist,
                    std::function<EParWriteChoice(int outcome)> choice, std::function<bool()> mayWrite = {})
{
    WriterRun run;
    sParWriterHooks hooks;
    hooks.askOnError = [&](const sParWert& e, int outcome) {
        run.asked.push_back(e.variable->macro + ":" + std::to_string(outcome));
        return choice(outcome);
    };
    hooks.history = [&](const std::string& line) { run.history.push_back(line); };
    hooks.mayWrite = std::move(mayWrite);
    CParWriter writer(set, std::move(blacklist), hooks);
    RunParWriter(writer, side.device, 10s, [&](const sParWert& e) { run.sent.push_back(e.variable->macro); });
    run.end = writer.End();
    run.status = writer.Status();
    run.written = writer.Written();
    return run;
}

TEST(ParWriter, WritesTheSetAndAsksOnEveryRefusal)
{
    // The device refuses (exception 3) the register of "StreamEnable_S3".
    LivePeer peer(analyser(true, {{1353, 1353, 3}}));
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    TempFolder folder;
    const sParSet fromFile = setFromFile(side,
                                         {{"4.2.3", "x", "72.5", "", "SetColumnTemp_0"},
                                          {"1.3.20", "x", "Aus", "", "StreamEnable_S3"},
                                          {"4.2.4", "x", "12", "", "ColumnTemp_0"},
                                          {"1.1.20", "x", "Aus", "", "StreamEnable_S1"}},
                                         folder.path());
    std::vector<std::string> skipped;
    // ColumnTemp_0 is read-only, so WritableEntries drops it and reports it in skipped; the other
    // three keep their file order.
    const sParSet set = WritableEntries(side.model.Matrix(), side.device.MatrixDevice(), fromFile, skipped);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("ColumnTemp_0"), std::string::npos);

    const WriterRun ignore = runWriter(side, set, {}, [](int) { return EParWriteChoice::Ignore; });
    EXPECT_EQ(ignore.sent, (std::vector<std::string>{"SetColumnTemp_0", "StreamEnable_S3", "StreamEnable_S1"}));
    // Only the refused entry triggers a question, with outcome 2; Ignore moves on to the next
    // entry.
    EXPECT_EQ(ignore.asked, (std::vector<std::string>{"StreamEnable_S3:2"}));
    EXPECT_EQ(ignore.end, EParWriterEnd::Done);
    EXPECT_EQ(ignore.status, "Fertig");
    // Two of the three sent entries are written, since the refused one does not count, and each
    // written entry leaves one history line.
    EXPECT_EQ(ignore.written, 2);
    ASSERT_EQ(ignore.history.size(), 2u);
    EXPECT_NE(ignore.history[0].find("(SetColumnTemp_0) parametriert neuer Wert: 72.5"), std::string::npos);
    EXPECT_EQ(peer.device->value("SetColumnTemp_0")->number, 72.5);
    // "Aus" from the file arrives on the device as 0.
    EXPECT_EQ(peer.device->value("StreamEnable_S1")->number, 0);

    // Retry sends the same entry again; Abort ends the run.
    int answers = 0;
    // The blacklist removes SetColumnTemp_0, so the run starts with the refused entry: the first
    // answer (Retry) sends it again, the second (Abort) ends the run before StreamEnable_S1 is
    // sent.
    const WriterRun retry = runWriter(side, set, {"SetColumnTemp_0"},
                                      [&](int) { return ++answers == 1 ? EParWriteChoice::Retry : EParWriteChoice::Abort; });
    EXPECT_EQ(retry.sent, (std::vector<std::string>{"StreamEnable_S3", "StreamEnable_S3"}));
    EXPECT_EQ(retry.end, EParWriterEnd::Aborted);
    EXPECT_EQ(retry.status, "Abgebrochen");
}

TEST(ParWriter, BlacklistsLevelAndCancel)
{
    LivePeer peer(analyser());
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    TempFolder folder;
    const sParSet set = setFromFile(side,
                                    {{"4.2.3", "x", "70", "", "SetColumnTemp_0"}, {"1.1.20", "x", "Ein", "", "StreamEnable_S1"}},
                                    folder.path());
    auto never = [](int) { return EParWriteChoice::Abort; };

    CStaticCustomLists lists;
    lists.Add("alles", {"SetColumnTemp_0", "StreamEnable_S1"});
    // A blacklist covering every entry sends nothing, yet the run still ends as finished.
    const WriterRun all = runWriter(side, set, lists.Macros("alles"), never);
    EXPECT_TRUE(all.sent.empty());
    EXPECT_EQ(all.status, "Fertig");

    int asked = 0;
    // mayWrite is asked before each entry: the first call gives asked 1 (true), the second asked 2
    // (false), so only the first entry is sent and the run aborts with the access-level message.
    const WriterRun logout = runWriter(side, set, {}, never, [&] { return ++asked < 2; });
    EXPECT_EQ(logout.sent, (std::vector<std::string>{"SetColumnTemp_0"}));
    EXPECT_EQ(logout.end, EParWriterEnd::Aborted);
    EXPECT_EQ(logout.status, "Die Zugriffsebene reicht zum Schreiben nicht mehr aus");

    // Cancel while a write is in flight: that write completes, the run ends as aborted.
    CParWriter writer(set, {}, {});
    const sParWert* first = writer.Start();
    ASSERT_NE(first, nullptr);
    writer.Cancel();
    EXPECT_EQ(writer.OnResult(kMbWriteOk), nullptr);
    EXPECT_EQ(writer.End(), EParWriterEnd::Aborted);
    EXPECT_EQ(writer.Status(), "Abgebrochen");
    EXPECT_EQ(writer.Written(), 1);
    EXPECT_EQ(writer.Start(), nullptr); // a finished writer does not start again

    // An empty set has nothing to start and counts as finished at once.
    CParWriter empty({}, {}, {});
    EXPECT_EQ(empty.Start(), nullptr);
    EXPECT_EQ(empty.Status(), "Fertig");
}

TEST(ParWriter, AWriteWithoutAnswerFails)
{
    sim::SimDeviceConfig config = analyser();
    // The simulated device takes longer to answer than the receive timeout set below.
    config.faults.latencyMs = 400;
    LivePeer peer(config);
    ProgramSide side(peer.port);
    ASSERT_TRUE(side.identify());
    TempFolder folder;
    const sParSet set = setFromFile(side, {{"4.2.3", "x", "70", "", "SetColumnTemp_0"}}, folder.path());
    // The new timings are set between stopping and starting the master.
    side.device.Master().Stop();
    sModbusTimings timings = test::fastTimings();
    timings.tcpReceiveTimeoutMs = 100; // shorter than the device takes to answer
    timings.writeReceiveAttempts = 1;
    side.device.Master().SetTimings(timings);
    side.device.Master().Start();
    const WriterRun run = runWriter(side, set, {}, [](int) { return EParWriteChoice::Ignore; });
    // The write without an answer is reported with outcome 1; after Ignore nothing counts as
    // written, yet the run ends as finished.
    EXPECT_EQ(run.asked, (std::vector<std::string>{"SetColumnTemp_0:1"}));
    EXPECT_EQ(run.written, 0);
    EXPECT_EQ(run.status, "Fertig");
}

TEST(ParWriter, CalibrationSwitch)
{
    for (const bool open : {true, false}) {
        LivePeer peer(analyser(open));
        ProgramSide side(peer.port);
        ASSERT_TRUE(side.identify());
        // While the device is reachable, the reported switch state follows the simulator for both
        // settings.
        EXPECT_EQ(CalibrationSwitchOpen(side.model, side.device), open);
        peer.server.stop();
        ASSERT_TRUE(test::eventually([&] { return !side.device.DataOk(); }));
        EXPECT_FALSE(CalibrationSwitchOpen(side.model, side.device)); // not available: closed
    }
}

TEST(ParWriter, ProtErrorsBesideTheFile)
{
    TempFolder folder;
    std::string error;
    // The error file goes into the folder of the given file under the name prot_errors.csv, and
    // its path is returned.
    const std::string path = WriteProtErrors(folder.path() + "/p.csv", "line: Makro X nicht gefunden\n", error);
    EXPECT_EQ(path, folder.path() + "/prot_errors.csv");
    std::string contents;
    ASSERT_TRUE(readWholeFile(path, contents));
    EXPECT_EQ(contents, "line: Makro X nicht gefunden\n");
    // When the file cannot be opened the result is empty and error names the path that failed.
    EXPECT_EQ(WriteProtErrors("/nonexistent/p.csv", "x", error), "");
    EXPECT_EQ(error, "kann /nonexistent/prot_errors.csv nicht öffnen");
}

TEST(ReferenceStore, HeaderOnlyFileFollowsTheDeviceName)
{
    TempFolder app;
    CReferenceStore store(app.path(), "GC1");
    ASSERT_TRUE(store.ResetReferenceStore(4711, {{"Brennwert", "HoS1", "kWh/m3"}, {"Geschw.", "V", "ft/s"}}));
    std::string contents;
    ASSERT_TRUE(readWholeFile(app.path() + "/GC1.ref.csv", contents));
    // The unit row shows "m/s" for the second column although "ft/s" was passed in.
    EXPECT_EQ(contents, "QRNViewGC Reference File Ver2.0\r\nMesswerkNr 4711\r\n;Brennwert;Geschw.\r\nTime;HoS1;V\r\n"
                        ";kWh/m3;m/s\r\n");
    // The '/' in the new name becomes '_'; the file is moved, so the old name no longer exists.
    store.RenameReferenceFile("GC/2");
    EXPECT_EQ(store.Path(), app.path() + "/GC_2.ref.csv");
    EXPECT_TRUE(std::filesystem::exists(store.Path()));
    EXPECT_FALSE(std::filesystem::exists(app.path() + "/GC1.ref.csv"));

    CReferenceStore nowhere("/nonexistent", "GC1");
    // Writing fails when the folder does not exist, and Message() names the file that could not be
    // opened.
    EXPECT_FALSE(nowhere.WriteReferenceFile(1, {}));
    EXPECT_EQ(nowhere.Message(), "kann /nonexistent/GC1.ref.csv nicht öffnen");
}

} // namespace
} // namespace qrn
