// The per-device configuration checks and reference files as the program drives them through a
// device's events, against the simulated analyser on loopback.

#include "tests/core/device/DeviceTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/params/CDeviceParamHelpers.h"
#include "core/params/CParReader.h"
#include "core/params/DeviceFiles.h"
#include "core/params/ParamClass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qrn {
namespace {

using namespace std::chrono_literals;
using test::LivePeer;
using test::TempFolder;

sim::SimDeviceConfig analyser()
{
    sim::SimDeviceConfig config;
    config.process.calibrationSwitchOpen = true;
    return config;
}

// The program's answers to the device's events, as far as the parameters are concerned.
class ParamEvents : public test::RecordingEvents {
public:
    void MatrixVersionChanged(CDevice& device) override
    {
        RecordingEvents::MatrixVersionChanged(device);
        if (helpers)
            helpers->IdentityKnown(device);
    }
    void MesswerkNrChanged(CDevice& device, bool numberChanged) override
    {
        RecordingEvents::MesswerkNrChanged(device, numberChanged);
        if (helpers && numberChanged)
            helpers->MesswerkNrChanged(device, false);
    }
    CDeviceParamHelpers* helpers = nullptr;
};

struct ProgramWithHelpers {
    ProgramWithHelpers(int port, const std::string& appData)
        : model(test::shippedMatrix())
        , helpers(model, messages, {appData, appData, ';', '.', 200, 100ms})
        , device("GC1", 0, 0, model, messages, events)
    {
        events.helpers = &helpers;
        test::connectToLoopback(device, port, clock);
    }
    ~ProgramWithHelpers() { events.helpers = nullptr; }

    std::int64_t clock = 1000000;
    CMessageLists messages;
    ParamEvents events;
    CValueModel model;
    CDeviceParamHelpers helpers;
    CDevice device;
};

std::vector<std::string> linesOf(const std::string& path)
{
    std::string contents;
    EXPECT_TRUE(readWholeFile(path, contents)) << path;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = contents.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(contents.substr(at, end - at));
    return lines;
}

TEST(DeviceParamHelpers, TheIdentityStartsTheCheckOnceAndItsFindingIsAPopUp)
{
    LivePeer peer(analyser());
    TempFolder app;
    // The stored configuration: the device as it was, before a set point changed.
    {
        test::ProgramSide before(peer.port);
        ASSERT_TRUE(before.identify());
        CParReader reader(before.model, before.device);
        reader.Subscribe(kParMaskParameters);
        std::atomic<bool> cancel{false};
        ASSERT_TRUE(reader.WaitAllValid(cancel));
        ASSERT_EQ(WriteParameterFile(reader, ConfigurationFilePath(app.path(), "GC1"),
                                     {';', '.', before.device.Identity().matrixVersionNumber, 0}, true),
                  "");
    }
    ASSERT_TRUE(peer.device->setValue("SetColumnTemp_0", {91.5, ""}));

    ProgramWithHelpers program(peer.port, app.path());
    EXPECT_EQ(program.helpers.Check(program.device), nullptr);
    ASSERT_TRUE(test::identifyDevice(program.device));
    const CConfigCheck* check = program.helpers.Check(program.device);
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(test::eventually([&] { return !check->IsRunning(); }));
    EXPECT_EQ(check->State(), CConfigCheck::Differences) << check->Result();
    EXPECT_EQ(program.messages.PendingPopupCount(), 1u);

    // Another identity of the same device object only refreshes the path.
    program.helpers.IdentityKnown(program.device);
    EXPECT_FALSE(check->IsRunning());
    EXPECT_EQ(program.messages.PendingPopupCount(), 1u);

    // The measuring unit number was learnt at identification: the reference file has its header.
    const std::string reference = app.path() + "/GC1.ref.csv";
    const std::vector<std::string> lines = linesOf(reference);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "MesswerkNr " + std::to_string(program.device.messwerknr));
    EXPECT_NE(lines[3].find(";GC5820Status;"), std::string::npos) << lines[3];

    // A new name: the reference file and the configuration path follow it.
    program.device.SetName("GC-Nord");
    program.helpers.Renamed(program.device);
    EXPECT_FALSE(std::filesystem::exists(reference));
    EXPECT_TRUE(std::filesystem::exists(app.path() + "/GC-Nord.ref.csv"));
    EXPECT_EQ(check->CfgPath(), app.path() + "/GC-Nord.par.cfg");
    EXPECT_EQ(check->State(), CConfigCheck::Differences);

    program.helpers.Removing(program.device);
    EXPECT_EQ(program.helpers.Check(program.device), nullptr);
}

TEST(DeviceParamHelpers, RemovingADeviceStopsItsRunningCheckWithoutAFinding)
{
    LivePeer peer(analyser());
    TempFolder app;
    ASSERT_EQ(writeFileAtomically(ConfigurationFilePath(app.path(), "GC1"),
                                  "\xEF\xBB\xBFQRNView Configuration File\r\nPosition;Name;Wert;Einheit;Makro\r\n"),
              "");
    ProgramWithHelpers program(peer.port, app.path());
    program.events.helpers = nullptr; // the identity is told below, once the device is gone
    ASSERT_TRUE(test::identifyDevice(program.device));
    peer.server.stop(); // the check's read-out never completes
    ASSERT_TRUE(test::eventually([&] { return !program.device.DataOk(); }));
    program.helpers.IdentityKnown(program.device);
    const CConfigCheck* check = program.helpers.Check(program.device);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsRunning());
    program.helpers.Removing(program.device);
    EXPECT_EQ(program.helpers.Check(program.device), nullptr);
    EXPECT_EQ(program.messages.PendingPopupCount(), 0u);
}

} // namespace
} // namespace qrn
