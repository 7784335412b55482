#include "OverviewFixture.h"

#include "core/errors/CFehReader.h"

namespace qrn::test {
namespace {

TEST(DashboardErrorReader, ErrorRegistersOfTheDeviceBecomeActiveErrors)
{
    LiveSite site;
    CDevice& gc = site.add("GC-Nord", LiveSite::analyser());
    ASSERT_TRUE(site.peers[0]->device->setValue("ErrorTab_2", {0x0005, ""}));
    ASSERT_TRUE(site.stepUntil([&] { return gc.Reader().Ready(); }));

    CFehReader reader(site.services.errorTablePath);
    CMbId subscriber;
    EXPECT_TRUE(reader.Attach(gc, subscriber).empty());
    EXPECT_GE(reader.RegisterCount(), CFehReader::kRequiredRegisters);
    EXPECT_EQ(reader.FindByName("ERR_CARRIER_GAS_1"), 16);
    EXPECT_EQ(reader.FindByName("ERR_NOT_THERE"), -1);
    ASSERT_TRUE(eventually([&] { return subscriber.AllValid() && reader.Read(); }));
    EXPECT_TRUE(reader.IsActive(32));
    EXPECT_TRUE(reader.IsActive(34));
    EXPECT_FALSE(reader.IsActive(33));
    EXPECT_FALSE(reader.IsActive(1600));
    subscriber.ReleaseAll();

    // A missing file is reported by every reader that tries to load it.
    for (int i = 0; i < 2; ++i) {
        CFehReader missing(site.services.errorTablePath + ".none");
        CMbId other;
        const std::vector<std::string> problems = missing.Attach(gc, other);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("kann ", 0), 0u) << problems[0];
        other.ReleaseAll();
    }
}

} // namespace
} // namespace qrn::test
