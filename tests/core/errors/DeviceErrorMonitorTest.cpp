/*
 * Checks that CDeviceErrorMonitor turns a device's error registers into the list of active error
 * numbers. Each case uses a simulated peer behind a ProgramSide that must identify the device
 * first. loadedTable fills an error table from the staged program folder. activeWhenSettled keeps
 * evaluating until the expected list appears. The cases cover the register count of the device's
 * version, bits mapped to numbers, an unreadable or unidentified device reduced to kNoData, and
 * the simulator's timed error schedule.
 */
#include "../device/DeviceTestSupport.h"

#include "core/errors/CDeviceErrorMonitor.h"

namespace qrn::test {
namespace {

CErrorTable loadedTable(const CDevice& device)
{
    CErrorTable table;
    const sErrorTableLoad load = LoadGlobalErrorTable(table, stagedProgramFolder());
    EXPECT_TRUE(load.ok);
    // front() is only evaluated when the expectation fails, which is exactly when problems is
    // non-empty.
    EXPECT_TRUE(load.problems.empty()) << load.problems.front();
    return table;
}

std::vector<int> activeWhenSettled(CDeviceErrorMonitor& monitor, const std::vector<int>& expected)
{
    std::vector<int> active;
    // Each pass evaluates afresh, and the lambda returns true once the list matches. The last list
    // read is returned so that a mismatch shows the actual errors in the caller's EXPECT_EQ.
    eventually([&] {
        monitor.Evaluate();
        active = monitor.ActiveErrors();
        return active == expected;
    });
    return active;
}

TEST(DeviceErrorMonitor, CountsTheErrorRegistersOfTheDevicesVersion)
{
    LivePeer peer({});
    ProgramSide program(peer.port);
    ASSERT_TRUE(program.identify());
    const sMatrixDevice md = program.device.MatrixDevice();
    EXPECT_EQ(CountErrorRegisters(program.model.Matrix(), md), 48);
    EXPECT_EQ(CountErrorRegisters(program.model.Matrix(), md, 5), 5);
    // A default-constructed sMatrixDevice gives no registers at all.
    EXPECT_EQ(CountErrorRegisters(program.model.Matrix(), sMatrixDevice{}), 0);
}

TEST(DeviceErrorMonitor, BitsOfTheRegistersAreTheActiveErrors)
{
    ScheduledPeer peer(0);
    ProgramSide program(peer.port);
    ASSERT_TRUE(program.identify());
    const CErrorTable table = loadedTable(program.device);
    CDeviceErrorMonitor monitor(program.device, table);
    // Before any register is set, the peer built with 0 reports no errors, and the identified
    // version has 48 registers to read.
    EXPECT_EQ(activeWhenSettled(monitor, {}), std::vector<int>{});
    EXPECT_EQ(monitor.RegisterCount(), 48);

    // "ErrorTab_2" = 0x0005 activates 32 and 34; bit 15 of "ErrorTab_0" has no line: no row.
    ASSERT_TRUE(peer.device->setValue("ErrorTab_2", {5, ""}));
    // 0x8008 sets bits 3 and 15 of register 0. With error number = register index × 16 + bit, that
    // gives 3 and 15, while register 2's bits 0 and 2 give 32 and 34.
    ASSERT_TRUE(peer.device->setValue("ErrorTab_0", {0x8008, ""}));
    ASSERT_FALSE(table.Entry(15).defined);
    // Only 3 survives from register 0 because entry 15 is undefined, so the settled list is {3,
    // 32, 34} in ascending order.
    EXPECT_EQ(activeWhenSettled(monitor, {3, 32, 34}), (std::vector<int>{3, 32, 34}));
}

TEST(DeviceErrorMonitor, ADeviceThatCannotBeReadShowsOnlyTheCommunicationError)
{
    auto peer = std::make_unique<LivePeer>(sim::SimDeviceConfig{});
    ProgramSide program(peer->port);
    ASSERT_TRUE(program.identify());
    const CErrorTable table = loadedTable(program.device);
    CDeviceErrorMonitor monitor(program.device, table);
    EXPECT_EQ(activeWhenSettled(monitor, {}), std::vector<int>{});
    // Destroying the peer makes every later read fail.
    peer.reset();
    // With no readable registers the list holds only kNoData, not the last errors seen.
    EXPECT_EQ(activeWhenSettled(monitor, {CErrorTable::kNoData}), std::vector<int>{CErrorTable::kNoData});
    EXPECT_EQ(table.Text(CErrorTable::kNoData, 0), "Kommunikationsfehler (Modbus)");
}

TEST(DeviceErrorMonitor, ADeviceNotYetIdentifiedIsNoData)
{
    LivePeer peer({});
    ProgramSide program(peer.port);
    CErrorTable table;
    // Without identify() and with an empty table, a single Evaluate already yields kNoData.
    CDeviceErrorMonitor monitor(program.device, table);
    monitor.Evaluate();
    EXPECT_EQ(monitor.ActiveErrors(), std::vector<int>{CErrorTable::kNoData});
}

TEST(DeviceErrorMonitor, FollowsTheSimulatorsSchedule)
{
    ScheduledPeer peer(300);
    ProgramSide program(peer.port);
    ASSERT_TRUE(program.identify());
    const CErrorTable table = loadedTable(program.device);
    CDeviceErrorMonitor monitor(program.device, table);
    // Error 19 is active from 120 s to 180 s of every 300 s.
    peer.device->advance(130);
    EXPECT_EQ(activeWhenSettled(monitor, {19}), std::vector<int>{19});
    // From 600 s error 0 is active for 45 s; 19 is off then.
    peer.device->advance(480);
    EXPECT_EQ(activeWhenSettled(monitor, {0}), std::vector<int>{0});
}

} // namespace
} // namespace qrn::test
