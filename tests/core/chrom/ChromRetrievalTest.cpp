// Fetching chromatograms into the local archive: from the simulator over loopback HTTP, and from
// a scripted server for the faults (no dates, a cancelled or failed or oversized copy over an
// old pair, device texts that need escaping in the URL).
#include "LoopbackHttp.h"

#include "core/chrom/CChromRetrieval.h"
#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qrn {
namespace {

namespace fs = std::filesystem;

// Pumps until the retrieval is idle (each transfer ends by itself or by its time-out).
void settle(CChromRetrieval& r)
{
    while (r.busy()) {
        if (!r.pump())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ChromRetrieval : public testing::Test {
protected:
    void SetUp() override
    {
        folder = testing::TempDir() + "/chromarchive_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
};

TEST_F(ChromRetrieval, CopiesTheSimulatorsChromatogramsOfADateIntoTheArchive)
{
    sim::SimDeviceConfig config;
    config.name = "GC-Nord";
    config.process.cycleSeconds = 120;
    // The chromatograms need no register layout.
    auto device = std::make_shared<sim::SimDevice>(config, std::vector<sim::SimVariable>{}, 310);
    device->advance(600);
    sim::SimHttpServer server(device, "127.0.0.1");
    ASSERT_EQ(server.start(0), "");

    CChromRetrieval r({"127.0.0.1", server.port()}, folder);
    ASSERT_TRUE(r.refresh());
    settle(r);
    EXPECT_EQ(r.statusText(), "");
    ASSERT_FALSE(r.deviceList().groups().empty());
    const std::string group = r.deviceList().groups().back()->name;
    ASSERT_TRUE(r.listDate(group));
    settle(r);
    // The newest date holds the analyses since the start and, depending on the time of day, some
    // of the rounds the device keeps from before; the simulator's own tests count those.
    const auto offered = r.deviceList().findGroup(group)->entries;
    ASSERT_FALSE(offered.empty());
    const int count = static_cast<int>(offered.size());

    CChromRetrieval::sCopyPlan plan = r.planCopy(offered);
    EXPECT_EQ(plan.existing, 0);
    EXPECT_EQ(r.startCopy(plan, true), count);
    settle(r);
    EXPECT_EQ(r.copyPosition(), r.copyTotal());
    EXPECT_EQ(r.pcList().size(), offered.size());
    EXPECT_EQ(filesIn(folder).size(), 2 * offered.size()); // no temporary file left
    for (const auto& c : offered)
        EXPECT_EQ(c->loadState, CChrom::kOnDisk);
    auto local = r.pcList().all().front();
    EXPECT_EQ(local->load(), "");
    EXPECT_EQ(local->channels[0].points, 120 * 10);
    EXPECT_GT(local->channels[0].peakCount, 0);

    // A second copy finds them all; without overwriting nothing is queued.
    plan = r.planCopy(offered);
    EXPECT_EQ(plan.existing, count);
    EXPECT_EQ(r.startCopy(plan, false), 0);
}

constexpr const char* kBase = "01_191128080000";

// A device that knows no dates and lists one chromatogram in a folder whose name needs escaping;
// its .pks answer is what the test says.
class ScriptedDevice {
public:
    explicit ScriptedDevice(test::HttpReply pksReply)
        : m_server([this, pksReply](const test::HttpRequest& request) -> test::HttpReply {
              if (request.url == "/getchromdates")
                  return {404, "no", false, false};
              if (request.url == "/getchromdir")
                  return {200, std::string("Name;Ordner;Groesse\r\n") + kBase + ".dat;" + kFolder + ";4\r\n" + kBase
                                   + ".pks;" + kFolder + ";4\r\nbroken line\r\n",
                          false, false};
              if (request.url == std::string("/chrom/") + kFolder + "\\" + kBase + ".dat")
                  return {200, "NEWD", false, false};
              if (request.url == std::string("/chrom/") + kFolder + "\\" + kBase + ".pks")
                  return pksReply;
              return {404, "", false, false};
          })
    {
    }
    int port() const { return m_server.Port(); }
    std::vector<test::HttpRequest> received() const { return m_server.Received(); }
    static constexpr const char* kFolder = "GC 1\\chrom?x#y&z";

private:
    test::HttpTestServer m_server;
};

struct CopyFault {
    const char* name;
    test::HttpReply pks;
    bool cancel;
};

void PrintTo(const CopyFault& c, std::ostream* os) { *os << c.name; }

class CopyOverOldPair : public ChromRetrieval, public testing::WithParamInterface<CopyFault> {};

TEST_P(CopyOverOldPair, LeavesTheOldPairIntactAndNoHalfPair)
{
    const std::string dat = folder + "/" + kBase + ".dat";
    const std::string pks = folder + "/" + kBase + ".pks";
    std::ofstream(dat) << "OLDD";
    std::ofstream(pks) << "OLDP";

    ScriptedDevice device(GetParam().pks);
    CChromRetrieval r({"127.0.0.1", device.port()}, folder);
    r.scanPcFolder();
    ASSERT_TRUE(r.refresh());
    settle(r); // 404 for the dates: asks for the directory instead, without an error
    EXPECT_FALSE(r.datesSupported());
    EXPECT_EQ(r.statusText(), "");
    EXPECT_EQ(r.skippedLines(), 1);
    ASSERT_EQ(r.deviceList().size(), 1u);

    const auto plan = r.planCopy(r.deviceList().all());
    EXPECT_EQ(plan.existing, 1);
    ASSERT_EQ(r.startCopy(plan, true), 1);
    if (GetParam().cancel) {
        // Wait until the .pks step runs, then stop.
        while (r.copyPosition() < 4)
            r.pump(), std::this_thread::sleep_for(std::chrono::milliseconds(2));
        r.cancel();
        EXPECT_EQ(r.deviceList().all().front()->loadState, CChrom::kOnDevice);
    }
    settle(r);
    EXPECT_EQ(r.queued(), 0);
    EXPECT_EQ(contentOf(dat), "OLDD");
    EXPECT_EQ(contentOf(pks), "OLDP");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{std::string(kBase) + ".dat", std::string(kBase) + ".pks"}));
    EXPECT_EQ(r.pcList().size(), 1u);
    // The folder text reached the device as it is: escaped in the URL, not cut at "?" or "#".
    bool asked = false;
    for (const auto& request : device.received())
        asked = asked || request.url == std::string("/chrom/") + ScriptedDevice::kFolder + "\\" + kBase + ".dat";
    EXPECT_TRUE(asked);
}

INSTANTIATE_TEST_SUITE_P(ChromRetrieval, CopyOverOldPair, testing::Values(
    CopyFault{"Cancelled", {200, "slow", false, true}, true},
    CopyFault{"ServerError", {500, "", false, false}, false},
    CopyFault{"Oversized", {200, std::string(CChromRetrieval::kMaxChromFileBytes + 1, 'x'), false, false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChromRetrieval, ASuccessfulCopyReplacesTheOldPair)
{
    std::ofstream(folder + "/" + kBase + ".dat") << "OLDD";
    std::ofstream(folder + "/" + kBase + ".pks") << "OLDP";
    ScriptedDevice device({200, "NEWP", false, false});
    CChromRetrieval r({"127.0.0.1", device.port()}, folder);
    r.scanPcFolder();
    r.refresh();
    settle(r);
    ASSERT_EQ(r.startCopy(r.planCopy(r.deviceList().all()), true), 1);
    settle(r);
    EXPECT_EQ(contentOf(folder + "/" + kBase + ".dat"), "NEWD");
    EXPECT_EQ(contentOf(folder + "/" + kBase + ".pks"), "NEWP");
    EXPECT_EQ(filesIn(folder).size(), 2u);
}

TEST_F(ChromRetrieval, ScanListsOnlyWholePairsWithLowerCaseExtensions)
{
    for (const char* name : {"01_191128080000.dat", "01_191128080000.pks", "01_191128090000.dat",
                             "01_191128100000.DAT", "01_191128100000.PKS", ".01_191128110000.dat.part"})
        std::ofstream(folder + "/" + name) << "x";
    std::ofstream(folder + "/02_191128080000.dat"); // empty files are no chromatogram
    std::ofstream(folder + "/02_191128080000.pks");
    fs::create_directories(folder + "/03_191128080000.dat");
    CChromRetrieval r({}, folder);
    EXPECT_FALSE(r.refresh()); // no device address
    r.scanPcFolder();
    ASSERT_EQ(r.pcList().size(), 1u);
    EXPECT_EQ(r.pcList().all().front()->baseName, "01_191128080000");
}

} // namespace
} // namespace qrn
