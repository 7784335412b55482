// The gateway's raw path records served by the simulator's web server, read through the
// program's raw path channel over loopback HTTP: eight paths, the Up/Down shift that the flow
// gives, header values that agree with the signals, and no such data on an analyser.
#include "SimTestSupport.h"

#include "core/comm/CHttpTransfer.h"
#include "core/plots/CRawPathChannel.h"
#include "core/plots/RawPathRecord.h"
#include "tools/gcsim/SimHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>

namespace qrn::sim::test {
namespace {

SimDeviceConfig gateway(double velocity)
{
    SimDeviceConfig config;
    config.name = "Gateway";
    config.variant = 1;
    config.flowVelocity = velocity;
    return config;
}

// One request through the channel, waited for.
sRawPathAnswer ask(CRawPathChannel& channel, int path)
{
    std::promise<sRawPathAnswer> answer;
    auto future = answer.get_future();
    const auto notify = [&answer](const sRawPathAnswer& a) { answer.set_value(a); };
    const bool queued = path < 0 ? channel.RequestPathCount(notify) : channel.RequestRecord(path, notify);
    EXPECT_TRUE(queued);
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return future.get();
}

// Index of the largest sample: the middle of the burst.
long burstPeak(const std::vector<std::int16_t>& samples)
{
    return std::max_element(samples.begin(), samples.end()) - samples.begin();
}

struct FlowCase {
    double velocity;
    int sign; // of (Up peak - Down peak)
};

class RawPathChannelFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(RawPathChannelFlow, EightPathsWithTheShiftOfTheFlowAndHeadersFromTheSignal)
{
    auto device = makeTestDevice(gateway(GetParam().velocity));
    SimHttpServer server(device, "127.0.0.1");
    ASSERT_EQ(server.start(0), "");
    CRawPathChannel channel({"127.0.0.1", server.port()});

    const sRawPathAnswer count = ask(channel, -1);
    ASSERT_TRUE(count.ok) << count.error;
    EXPECT_EQ(count.pathCount, 8);

    SimRawPaths geometry(GetParam().velocity);
    for (int path = 0; path < 8; ++path) {
        const sRawPathAnswer answer = ask(channel, path);
        ASSERT_TRUE(answer.ok) << "path " << path << ": " << answer.error;
        ASSERT_EQ(answer.record.size(), sRawPathRecord::kSize);
        const auto record = ParseRawPathRecord(answer.record);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->pathNo, path + 1);
        const long shift = burstPeak(record->samples[0]) - burstPeak(record->samples[1]);
        const double expected = (geometry.TransitUp(path) - geometry.TransitDown(path)) * SimRawPaths::kSampleRate;
        // The peak sample may sit one carrier period (12.5 samples) off the envelope's middle.
        EXPECT_NEAR(static_cast<double>(shift), expected, 14.0) << "path " << path;
        EXPECT_EQ(shift > 0 ? 1 : -1, GetParam().sign) << "path " << path;
        EXPECT_NEAR(record->deltaT, expected / SimRawPaths::kSampleRate * 1e6, 0.01);
        for (int d = 0; d < 2; ++d) {
            const auto& s = record->samples[static_cast<std::size_t>(d)];
            const int maxAbs = std::abs(*std::max_element(s.begin(), s.end(), [](auto a, auto b) {
                return std::abs(int{a}) < std::abs(int{b});
            }));
            EXPECT_EQ(record->amplitude[static_cast<std::size_t>(d)], static_cast<float>(maxAbs));
            // Every listed peak is a sample of the signal at its index, and the highest one is the burst's.
            for (const auto& peak : record->peakX) {
                const auto at = static_cast<std::size_t>(peak[static_cast<std::size_t>(d)]);
                ASSERT_LT(at, s.size());
            }
            float highest = 0;
            for (std::size_t i = 0; i < 10; ++i) {
                const auto at = static_cast<std::size_t>(record->peakX[i][static_cast<std::size_t>(d)]);
                EXPECT_EQ(record->peakY[i][static_cast<std::size_t>(d)], static_cast<float>(s[at]));
                highest = std::max(highest, record->peakY[i][static_cast<std::size_t>(d)]);
            }
            EXPECT_EQ(highest, static_cast<float>(s[static_cast<std::size_t>(burstPeak(s))]));
            EXPECT_GT(record->signalNoise[static_cast<std::size_t>(d)], 30.0f) << "a clear burst over the noise";
        }
        // Date and time as TTMMJJ and hhmmss numbers.
        const auto date = static_cast<int>(record->settings[0]);
        EXPECT_GE(date / 10000, 1);
        EXPECT_LE(date / 10000, 31);
        EXPECT_LE(date / 100 % 100, 12);
        EXPECT_LT(static_cast<int>(record->settings[1]), 240000);
    }
}

INSTANTIATE_TEST_SUITE_P(Flow, RawPathChannelFlow,
                         ::testing::Values(FlowCase{8.0, 1}, FlowCase{-5.0, -1}, FlowCase{20.0, 1}));

TEST(RawPathChannel, PathsTheDeviceDoesNotHaveAndAnalysersAnswer404)
{
    auto meter = makeTestDevice(gateway(8.0));
    SimHttpServer meterServer(meter, "127.0.0.1");
    ASSERT_EQ(meterServer.start(0), "");
    CRawPathChannel channel({"127.0.0.1", meterServer.port()});
    EXPECT_FALSE(channel.RequestRecord(8, nullptr)) << "paths are 0..7";

    // Path 8 asked for directly: the device has no such path.
    CHttpTransfer transfer(meterServer.port());
    std::promise<void> done;
    ASSERT_TRUE(transfer.DownloadToMemory("http://127.0.0.1:" + std::to_string(meterServer.port()) + "/rawpath?path=8",
                                          [&done](CHttpTransfer&) { done.set_value(); }));
    done.get_future().wait();
    EXPECT_EQ(transfer.HttpStatus(), 404);

    auto analyser = makeTestDevice();
    SimHttpServer analyserServer(analyser, "127.0.0.1");
    ASSERT_EQ(analyserServer.start(0), "");
    CRawPathChannel analyserChannel({"127.0.0.1", analyserServer.port()});
    const sRawPathAnswer count = ask(analyserChannel, -1);
    EXPECT_FALSE(count.ok);
    EXPECT_EQ(count.error, "HTTP 404");
    EXPECT_FALSE(ask(analyserChannel, 0).ok);

    CRawPathChannel serial({"", 80});
    EXPECT_FALSE(serial.RequestPathCount(nullptr)) << "a serial device has no web server";
}

TEST(RawPathChannel, PathCountAnswers)
{
    struct Case {
        const char* text;
        std::optional<int> count;
    };
    for (const Case& c : {Case{"8\n", 8}, Case{" 0 ", 0}, Case{"8\r\n", 8}, Case{"9", std::nullopt},
                          Case{"", std::nullopt}, Case{"-1", std::nullopt}, Case{"08", 8}, Case{"8 8", std::nullopt},
                          Case{"123", std::nullopt}, Case{"x", std::nullopt}})
        EXPECT_EQ(ParseRawPathCount(c.text), c.count) << '"' << c.text << '"';
}

} // namespace
} // namespace qrn::sim::test
