// The program's own Modbus master against the simulator: what every screen will see.

#include "SimTestSupport.h"

#include "core/base/CMessageLists.h"
#include "core/comm/CMbId.h"
#include "core/comm/CModbusMaster.h"
#include "tools/gcsim/SimServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace qrn::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Waits for the worker; the limit only ends a hung test, it judges no speed.
bool waitUntil(const std::function<bool()>& done)
{
    // Checks every 5 ms; returns false only after 10 s without success.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// True if any device message contains part as a substring.
bool logged(const CMessageLists& lists, const std::string& part)
{
    for (const auto& entry : lists.ReadDeviceMessages()) {
        if (entry.text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// Keeps the outcome of one queued write. -1 means no result has arrived yet. The value is atomic
// because the master's worker sets it while the test thread reads it.
class Outcome : public IMbWriteResultTarget {
public:
    void OnMbWriteResult(int outcome, int) override { m_outcome = outcome; }
    int get() const { return m_outcome.load(); }

private:
    std::atomic<int> m_outcome{-1};
};

// A simulated device and the program's master talking to it over TCP or RTU.
class MasterAndDevice {
public:
    // One device on a loopback TCP port chosen by the system, or on an RTU endpoint. The master's
    // pauses are cut to a few milliseconds so the polling loops finish quickly.
    MasterAndDevice(bool tcp, SimDeviceConfig config = {})
    {
        // An empty string means the device was added.
        const std::string error = tcp ? m_server.addTcpDevice(makeTestDevice(std::move(config)), "127.0.0.1", 0)
                                      : m_server.addRtuDevice(makeTestDevice(std::move(config)), {});
        EXPECT_EQ(error, "");
        m_server.start();
        sModbusSettings settings;
        settings.useTcp = tcp;
        settings.ipAddress = "127.0.0.1";
        // endpoints()[0] is the only device. Both port and path are set, and useTcp decides which
        // one the master uses.
        settings.tcpPort = m_server.endpoints()[0].port;
        settings.comPort = m_server.endpoints()[0].path;
        settings.baud = 38400;
        m_master.SetSettings(settings);
        sModbusTimings timings;
        timings.pauseAfterTcpResponseMs = 0;
        timings.idlePauseMs = 5;
        timings.writeRetryPauseMs = 5;
        timings.serialReadTotalMs = 300;
        m_master.SetTimings(timings);
        m_master.Start();
    }
    // The master is stopped before the members are destroyed, so its worker no longer talks to the
    // server as the server is torn down.
    ~MasterAndDevice() { m_master.Stop(); }

    // Returns 2*count bytes from the master's copy of the block, or an empty vector when GetBlock
    // fails. For example, an empty vector comes back for a block the master holds in error.
    Bytes block(int start, int count)
    {
        Bytes bytes(static_cast<std::size_t>(2 * count));
        return m_master.GetBlock(start, count, bytes.data()) ? bytes : Bytes{};
    }
    // Registers the identification blocks and a set point; true once all have been read.
    bool identified()
    {
        // Subscribes four blocks of start and count; the master polls them in its worker.
        for (auto [start, count] : {std::pair{10, 10}, std::pair{200, 1}, std::pair{2017, 1},
                                    std::pair{kRegSetColumnTemp0, 2}})
            m_master.AddBlock(m_subscriber, start, count);
        // Also requires the master to be out of error, so a device that answers with faults does
        // not count as identified.
        return waitUntil([&] { return m_subscriber.AllValid() && !m_master.ErrorState(); });
    }
    int write(int start, const Bytes& bytes)
    {
        // Shared ownership lets the master's worker use the data and the result target after this
        // call returns. The register count is bytes/2, so bytes must have an even length.
        auto data = std::make_shared<sMbWriteData>();
        std::copy(bytes.begin(), bytes.end(), data->data.begin());
        auto outcome = std::make_shared<Outcome>();
        m_master.QueueWrite(start, static_cast<int>(bytes.size() / 2), data, outcome);
        // If the write never finishes, waitUntil times out and the outcome stays -1.
        waitUntil([&] { return data->done.load(); });
        return outcome->get();
    }

    // Declared before m_master because the master is built with a reference to it, and members are
    // built in declaration order.
    CMessageLists messages;
    SimServer m_server;
    CModbusMaster m_master{messages, "GC"};
    CMbId m_subscriber;
};

class MasterOverBothMedia : public ::testing::TestWithParam<bool> {};

TEST_P(MasterOverBothMedia, IdentifiesReadsAndWrites)
{
    MasterAndDevice link(GetParam());
    ASSERT_TRUE(link.identified());
    const Bytes identification = link.block(10, 10);
    ASSERT_EQ(identification.size(), 20u);
    // Register 12 read as little-endian must be 81.
    EXPECT_EQ(identification[4] | identification[5] << 8, 81);   // "Q", read little-endian
    EXPECT_EQ(identification[12] | identification[13] << 8, 1002);
    // 310 is 0x0136.
    EXPECT_EQ(link.block(200, 1), (Bytes{0x01, 0x36}));             // version 310
    EXPECT_EQ(link.block(2017, 1), (Bytes{0x00, 0x01}));            // high word first

    // 0x42A00000 is the float 80.0.
    EXPECT_EQ(link.write(kRegSetColumnTemp0, {0x42, 0xA0, 0x00, 0x00}), kMbWriteOk);
    // Polled again because the cached block only changes after the master reads it anew.
    EXPECT_TRUE(waitUntil([&] { return link.block(kRegSetColumnTemp0, 2) == Bytes{0x42, 0xA0, 0x00, 0x00}; }));
    // The measured column temperature is read-only, so the device refuses the write and the master
    // logs it as invalid data.
    EXPECT_EQ(link.write(kRegColumnTemp0, {0x42, 0xA0, 0x00, 0x00}), kMbWriteRefused);
    EXPECT_TRUE(logged(link.messages, "Modbusfehler: Ungültige Daten"));
}

INSTANTIATE_TEST_SUITE_P(TcpAndRtu, MasterOverBothMedia, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tcp" : "Rtu"; });

TEST(MasterAgainstFaults, ConverterEchoIsTakenInItsStride)
{
    SimDeviceConfig config;
    // With the echo fault, identification must still succeed over RTU.
    config.faults.echo = true;
    MasterAndDevice link(false, config);
    EXPECT_TRUE(link.identified());
}

TEST(MasterAgainstFaults, WrongCrcIsLoggedAndTheDeviceRecovers)
{
    SimDeviceConfig config;
    // Every fifth reply carries a wrong CRC. The test expects the CRC error to be logged and later
    // "Modbus ok" once good replies follow.
    config.faults.badCrcEvery = 5;
    MasterAndDevice link(false, config);
    link.identified();
    EXPECT_TRUE(waitUntil([&] { return logged(link.messages, "Modbusfehler: CRC falsch"); }));
    EXPECT_TRUE(waitUntil([&] { return logged(link.messages, "Modbus ok"); }));
}

TEST(MasterAgainstFaults, ChosenExceptionKeepsTheDeviceInError)
{
    SimDeviceConfig config;
    // Registers 200 to 200 answer with Modbus exception code 4, which Modbus defines as server
    // device failure.
    config.faults.exceptions.push_back({200, 200, 4});
    MasterAndDevice link(true, config);
    CMbId subscriber;
    link.m_master.AddBlock(subscriber, 200, 1);
    EXPECT_TRUE(waitUntil([&] { return logged(link.messages, "Modbusfehler: DEV_FAILURE"); }));
    EXPECT_TRUE(link.m_master.ErrorState());
    // A block in error gives no data.
    EXPECT_EQ(link.block(200, 1), Bytes{});
}

TEST(MasterAgainstFaults, DroppedConnectionsAreRebuilt)
{
    SimDeviceConfig config;
    // With dropEvery set, the server closes connections. The test expects the close to be logged
    // and a later recovery.
    config.faults.dropEvery = 7;
    MasterAndDevice link(true, config);
    link.identified();
    EXPECT_TRUE(waitUntil([&] { return logged(link.messages, "Connection closed gracefully"); }));
    EXPECT_TRUE(waitUntil([&] { return logged(link.messages, "Modbus ok"); }));
}

} // namespace
} // namespace qrn::sim::test
