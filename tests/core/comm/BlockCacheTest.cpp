/*
 * Tests how CBlockCache merges registered register blocks into read requests and hands a read
 * answer back to the blocks it covers, and how CModbusMaster and CMbId subscribers register, share
 * and release blocks. cycleRequests walks one read cycle by feeding each request back into
 * NextRequest until a zero count ends it. The merge cases pin the rules by example: a gap between
 * blocks is bridged only up to a limit, a merged request never exceeds 100 registers, and a block
 * that cannot join a request is still read on its own.
 */
#include <gtest/gtest.h>

#include "core/base/CMessageLists.h"
#include "core/comm/CBlockCache.h"
#include "core/comm/CMbId.h"
#include "core/comm/CModbusMaster.h"

namespace qrn {
namespace {

struct Block {
    int start;
    int count;
};
struct Range {
    int start;
    int count;
    bool operator==(const Range&) const = default;
};

// Each NextRequest call takes the previous request and returns the one after it, starting from a
// default sReadRequest. The guard stops a cache that never returns a zero count after 1000
// requests, so the test fails on the comparison instead of hanging.
std::vector<Range> cycleRequests(const CBlockCache& cache)
{
    std::vector<Range> requests;
    sReadRequest request;
    for (int guard = 0; guard < 1000; ++guard) {
        request = cache.NextRequest(request);
        if (request.count == 0)
            break;
        requests.push_back({request.start, request.count});
    }
    return requests;
}

struct MergeCase {
    const char* name;
    std::vector<Block> blocks;
    std::vector<Range> requests;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class MergeRule : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRule, RequestsOfOneCycle)
{
    CBlockCache cache;
    for (auto b : GetParam().blocks)
        ASSERT_NE(cache.Add(b.start, b.count), nullptr);
    EXPECT_EQ(cycleRequests(cache), GetParam().requests);
    // The next cycle starts over with the same requests.
    EXPECT_EQ(cycleRequests(cache), GetParam().requests);
}

// Worked limits: 100+2 and 122+2 leave a gap of 20 registers (102..121), which is bridged into one
// read of 24; a start at 123 leaves 21 and stays apart. 0+60 and 60+40 make exactly 100 and merge,
// while 60+60 would be 120. In Single100, 5+100 already fills the limit, so 106 is read alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRule,
    ::testing::Values(
        MergeCase{"GapOf2AndSeparateBlock", {{100, 2}, {104, 2}, {130, 10}}, {{100, 6}, {130, 10}}},
        MergeCase{"GapOf48", {{100, 2}, {150, 2}}, {{100, 2}, {150, 2}}},
        MergeCase{"GapOf20Bridged", {{100, 2}, {122, 2}}, {{100, 24}}},
        MergeCase{"GapOf21NotBridged", {{100, 2}, {123, 2}}, {{100, 2}, {123, 2}}},
        MergeCase{"TogetherOver100", {{0, 60}, {60, 60}}, {{0, 60}, {60, 60}}},
        MergeCase{"Exactly100", {{0, 60}, {60, 40}}, {{0, 100}}},
        MergeCase{"Nested", {{10, 10}, {12, 2}}, {{10, 10}}},
        // A block that starts inside a request but cannot be merged into it is read on its own
        // rather than skipped for good.
        MergeCase{"PartialOverlapReadOnItsOwn", {{0, 60}, {50, 60}, {200, 1}}, {{0, 60}, {50, 60}, {200, 1}}},
        MergeCase{"Single100", {{5, 100}, {106, 1}}, {{5, 100}, {106, 1}}},
        MergeCase{"Nothing", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockCache, NestedBlockGetsItsSliceAndPartialOverlapWaitsForItsOwnRequest)
{
    CBlockCache cache;
    sWert* outer = cache.Add(10, 10);
    sWert* nested = cache.Add(12, 2);
    sWert* partial = cache.Add(15, 100); // reaches past any request that starts at 10
    ASSERT_TRUE(outer && nested && partial);
    // 20 bytes are 10 registers of two bytes each, from register 10, and byte i holds the value i.
    std::vector<std::uint8_t> data(20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    cache.Distribute({10, 10, 15}, data);
    EXPECT_TRUE(outer->valid);
    EXPECT_TRUE(nested->valid);
    // The partial block starts at 15 but runs to 114, past the 10 registers from 10 that the
    // answer covers, so it gets no data.
    EXPECT_FALSE(partial->valid);
    std::uint8_t out[4] = {};
    EXPECT_TRUE(cache.Get(12, 2, out));
    // Register 12 lies 2 registers after the start, so its bytes sit at offset (12 - 10) * 2 = 4:
    // the values 4, 5, 6 and 7.
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{4, 5, 6, 7}));
    EXPECT_FALSE(cache.Get(12, 3, out)) << "a different count never matches";
    EXPECT_FALSE(cache.Get(13, 1, out)) << "no block starts there";
}

TEST(BlockCache, BlocksOver100RegistersAreRefused)
{
    CMessageLists lists;
    CModbusMaster master(lists, "GC1");
    CMbId id;
    // A block is accepted only with 1 to 100 registers; 101 and 0 are refused, and the first
    // refusal leaves a device message.
    EXPECT_FALSE(master.AddBlock(id, 0, 101));
    EXPECT_FALSE(master.AddBlock(id, 0, 0));
    EXPECT_TRUE(master.AddBlock(id, 200, 100));
    EXPECT_EQ(id.Size(), 1u);
    auto texts = lists.ReadDeviceMessages();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, "register block 0 with 101 registers refused: 1..100 registers per request");
}

TEST(BlockCache, SubscribersShareBlocksAndReleaseThem)
{
    CMessageLists lists;
    auto master = std::make_unique<CModbusMaster>(lists, "GC1");
    CMbId first;
    CMbId second;
    EXPECT_TRUE(first.AllValid()) << "nothing registered counts as all valid";
    ASSERT_TRUE(master->AddBlock(first, 100, 2));
    // The same block registered twice by one subscriber is accepted again; the cache shares one
    // block for all subscribers.
    ASSERT_TRUE(master->AddBlock(first, 100, 2)); // the same block twice
    ASSERT_TRUE(master->AddBlock(second, 100, 2));
    ASSERT_TRUE(master->AddBlock(second, 300, 4));
    EXPECT_FALSE(first.AllValid());
    EXPECT_EQ(second.CountValid(), 0);

    master->RemoveBlock(second, 999); // not registered by it: nothing happens
    first.ReleaseAll();
    EXPECT_EQ(first.Size(), 0u);
    std::uint8_t out[8];
    EXPECT_FALSE(master->GetBlock(100, 2, out)) << "registered but never read";
    // second releases its block at 300 and keeps the shared block at 100, which is why one
    // registration remains.
    master->RemoveBlock(second, 300);
    EXPECT_EQ(second.Size(), 1u);

    // A subscriber that outlives its master still releases safely.
    master.reset();
    second.ReleaseAll();
    EXPECT_EQ(second.Size(), 0u);
}

} // namespace
} // namespace qrn
