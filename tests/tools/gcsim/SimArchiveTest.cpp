// The simulated device's archives (events from its schedule, accepted writes) and its web server,
// read with the program's own HTTP client and archive parsers.
#include "SimTestSupport.h"

#include "core/comm/CHttpTransfer.h"
#include "core/errors/DeviceArchive.h"
#include "tools/gcsim/SimHttpServer.h"

#include <gtest/gtest.h>

#include <future>

namespace qrn::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a named device whose schedule produces events at the given period.
SimDeviceConfig withEvents(int period)
{
    SimDeviceConfig config;
    config.name = "GC-Test";
    config.process.eventPeriodSeconds = period;
    return config;
}

TEST(SimArchives, AcceptedWritesAreArchivedWithOldAndNewValueAndTheirRegister)
{
    auto device = makeTestDevice(withEvents(0));
    // 42.5 into SetColumnTemp_0 at register 400 (start value 80), then a refused one (above 150).
    device->handleRequest(Bytes{1, 0x50, 0x01, 0x90, 0x00, 0x02, 0x04, 0x42, 0x2A, 0x00, 0x00}.data(), 11);
    device->handleRequest(Bytes{1, 0x50, 0x01, 0x90, 0x00, 0x02, 0x04, 0x43, 0x48, 0x00, 0x00}.data(), 11);
    const auto entries = ParseParameterArchive(device->parameterArchive());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u) << "the refused write is not archived";
    EXPECT_EQ((*entries)[0].registerNo, 400);
    EXPECT_EQ((*entries)[0].oldValue, "80");
    EXPECT_EQ((*entries)[0].newValue, "42.5");
    EXPECT_TRUE(ArchiveTimePlausible((*entries)[0].time));
}

TEST(SimArchives, ParameterListKeepsTheNewestWhenFull)
{
    SimArchives archives;
    // Registers 0 to capacity+4 are added. The five oldest are dropped, so the list runs from 5 to
    // capacity+4.
    for (int i = 0; i < SimArchives::kParameterCapacity + 5; ++i)
        archives.addParameterChange(1700000000 + i, i, std::to_string(i), std::to_string(i + 1));
    const auto entries = ParseParameterArchive(archives.parameterArchive());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), static_cast<std::size_t>(SimArchives::kParameterCapacity));
    EXPECT_EQ(entries->front().registerNo, 5);
    EXPECT_EQ(entries->back().registerNo, SimArchives::kParameterCapacity + 4);
}

TEST(SimArchives, EventRingWrapsAndStaysReadableOldestFirst)
{
    SimArchives archives;
    EXPECT_TRUE(ParseEventArchive(archives.eventArchive())->empty()) << "a new device has an empty ring";
    for (int i = 0; i < SimArchives::kEventCapacity + 7; ++i)
        archives.addEvent(1700000000 + i, "+W event " + std::to_string(i));
    const auto entries = ParseEventArchive(archives.eventArchive());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), static_cast<std::size_t>(SimArchives::kEventCapacity));
    EXPECT_EQ(entries->front().text, " event 7");
    EXPECT_EQ(entries->back().text, " event " + std::to_string(SimArchives::kEventCapacity + 6));
    EXPECT_EQ(entries->back().mark, "+ W");
}

TEST(SimArchives, ScheduledEventsComeAndGoWithMarksAndClassLetters)
{
    auto device = makeTestDevice(withEvents(60));
    const auto history = ParseEventArchive(device->eventArchive());
    ASSERT_TRUE(history);
    ASSERT_FALSE(history->empty()) << "a device that has run has a history";
    int came = 0, went = 0;
    for (const sEventEntry& e : *history) {
        // "+" marks an event that came and "-" one that went. The letters W, A and H are its
        // class.
        ASSERT_TRUE(e.mark == "+ W" || e.mark == "- W" || e.mark == "+ A" || e.mark == "- A" || e.mark == "+ H"
                    || e.mark == "- H") << e.mark << e.text;
        (e.mark[0] == '+' ? came : went)++;
    }
    EXPECT_GT(came, 0);
    EXPECT_GT(went, 0);
    EXPECT_TRUE(std::is_sorted(history->begin(), history->end(),
                               [](const auto& a, const auto& b) { return a.time < b.time; }));

    const std::size_t before = history->size();
    device->advance(120); // two event periods: the warning of the schedule comes and goes
    const auto after = ParseEventArchive(device->eventArchive());
    ASSERT_TRUE(after);
    // Either new events were added, or the ring was already full and stays at capacity.
    EXPECT_TRUE(after->size() > before || after->size() == SimArchives::kEventCapacity);
}

// One GET with the program's client; returns the transfer's results.
struct Fetched {
    int status = 0;
    std::string resultText;
    std::string body;
};

// Blocks until the transfer's callback runs or 20 s pass. The body is the first Length() bytes of
// the buffer.
Fetched fetch(int port, const std::string& path, const std::string& password)
{
    CHttpTransfer transfer(port);
    transfer.SetCredentials("gcuser", password);
    std::promise<void> done;
    transfer.DownloadToMemory("http://127.0.0.1:" + std::to_string(port) + "/" + path,
                              [&](CHttpTransfer&) { done.set_value(); });
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return {transfer.HttpStatus(), transfer.ResultText(),
            std::string(transfer.Buffer().begin(), transfer.Buffer().begin() + static_cast<std::ptrdiff_t>(transfer.Length()))};
}

TEST(SimHttpServer, ServesTheArchivesBehindThePasswordAndThePages)
{
    SimDeviceConfig config = withEvents(60);
    config.archivePassword = "geheim";
    auto device = makeTestDevice(config);
    SimHttpServer server(device, "127.0.0.1");
    ASSERT_EQ(server.start(0), "");
    ASSERT_GT(server.port(), 0);

    // Paths with and without a leading slash are both requested.
    const Fetched events = fetch(server.port(), "/protected/getevtlog?typ=bin", "geheim");
    EXPECT_EQ(events.resultText, "");
    const Bytes eventBytes(events.body.begin(), events.body.end());
    ASSERT_TRUE(ParseEventArchive(eventBytes));
    EXPECT_FALSE(ParseEventArchive(eventBytes)->empty());

    const Fetched params = fetch(server.port(), "protected/getparlog?typ=bin", "geheim");
    EXPECT_EQ(params.resultText, "");
    EXPECT_TRUE(ParseParameterArchive(Bytes(params.body.begin(), params.body.end())));

    struct Case {
        std::string path;
        std::string password;
        int status;
    };
    // A wrong or empty password gives 401, a text archive type and an unknown chromatogram give
    // 404, and the error log page needs no password.
    for (const Case& c : {Case{"/protected/getevtlog?typ=bin", "falsch", 401},
                          Case{"/protected/getevtlog?typ=bin", "", 401},
                          Case{"protected/getparlog?typ=txt", "geheim", 404},
                          Case{"chrom/x.dat", "", 404},
                          Case{"errorlog", "", 200}})
        EXPECT_EQ(fetch(server.port(), c.path, c.password).status, c.status) << c.path << " " << c.password;
}

TEST(SimHttpServer, ErrorLogPageListsTheActiveErrors)
{
    // The name is HTML-escaped in the heading; an empty error list shows "No errors".
    const std::string page = ErrorLogPage("GC <1>", {"A Column 1 temperature out of range"});
    EXPECT_NE(page.find("<h1>GC &lt;1&gt;</h1>"), std::string::npos);
    EXPECT_NE(page.find("<li>A Column 1 temperature out of range</li>"), std::string::npos);
    EXPECT_NE(ErrorLogPage("GC", {}).find("No errors"), std::string::npos);
}

} // namespace
} // namespace qrn::sim::test
