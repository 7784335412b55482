// The simulator's chromatogram store: traces whose peak areas follow the concentrations it
// serves over Modbus, peak tables that match the traces, error analyses while an error is
// active, and the listings and files over loopback HTTP read with the program's own readers.
#include "SimTestSupport.h"

#include "core/chrom/CChromFile.h"
#include "core/chrom/CChromList.h"
#include "core/chrom/CPeakFile.h"
#include "core/chrom/ChromListing.h"
#include "core/comm/CHttpTransfer.h"
#include "core/comm/HttpTexts.h"
#include "tools/gcsim/SimChromatograms.h"
#include "tools/gcsim/SimHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace qrn::sim::test {
namespace {

std::span<const std::uint8_t> bytes(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Area of a peak above the straight line joining the trace at its start and stop.
double peakArea(const std::vector<std::int32_t>& trace, const sPeak& peak, int frequency)
{
    const auto a = static_cast<std::size_t>(peak.start * frequency);
    const auto b = std::min(static_cast<std::size_t>(peak.stop * frequency), trace.size() - 1);
    double area = 0;
    for (std::size_t i = a; i <= b; ++i) {
        const double base = trace[a] + (static_cast<double>(trace[b]) - trace[a]) * double(i - a) / double(b - a);
        area += (trace[i] - base) / frequency;
    }
    return area;
}

TEST(SimChromatograms, PeakAreasFollowConcentrationsTimesResponse)
{
    SimChromatograms store(7);
    SimAnalysis analysis;
    analysis.stream = 2;
    analysis.time = 1700000000;
    analysis.molePercent = {90.0, 5.0, 1.5, 0.3, 0.3, 0.05, 0.1, 0.08, 0.1, 1.5, 1.07};
    const SimChromatogram chrom = store.generate(analysis);
    CChromFile dat;
    CPeakFile pks;
    ASSERT_EQ(dat.parse(bytes(chrom.dat)), "");
    ASSERT_EQ(pks.parse(bytes(chrom.pks)), "");
    EXPECT_EQ(chrom.baseName.substr(0, 3), "01_");
    const auto& places = SimChromatograms::peakPlaces();
    int checked = 0;
    for (std::size_t c = 0; c < places.size(); ++c) {
        const int k = places[c].channel;
        const auto& peaks = pks.peaks(k);
        const auto peak = std::find_if(peaks.begin(), peaks.end(), [&](const sPeak& p) { return p.name == places[c].name; });
        ASSERT_NE(peak, peaks.end()) << places[c].name;
        EXPECT_LT(peak->start, peak->retention);
        EXPECT_LT(peak->retention, peak->stop);
        const double expected = analysis.molePercent[c] * places[c].response * SimChromatograms::kAreaPerPercent;
        // Noise and drift weigh more on the small peaks.
        const double tolerance = expected > 20000 ? 0.03 : 0.25;
        EXPECT_NEAR(peakArea(dat.samples(k), *peak, dat.sampleFrequency(k)), expected, tolerance * expected)
            << places[c].name;
        ++checked;
    }
    EXPECT_EQ(checked, 11);
}

TEST(SimChromatograms, StoreIsBoundedAndDropsTheOldest)
{
    SimChromatograms store(1, 3);
    for (int i = 0; i < 5; ++i) {
        SimAnalysis a;
        a.time = 1700000000 + 60 * i;
        a.molePercent.assign(11, 1.0);
        a.runSeconds = 10;
        store.add(a);
    }
    ASSERT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(store.entries().front().baseName, store.generate({1, 1700000000 + 120, std::vector<double>(11, 1.0), false, 10}).baseName);
}

// One GET with the program's client: status, result text and the body.
struct Fetched {
    int status = 0;
    std::string resultText;
    std::string body;
};

Fetched fetch(int port, const std::string& path)
{
    CHttpTransfer transfer(port);
    std::promise<void> done;
    transfer.DownloadToMemory(DeviceHttpUrl("127.0.0.1", port, path), [&](CHttpTransfer&) { done.set_value(); });
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return {transfer.HttpStatus(), transfer.ResultText(),
            std::string(transfer.Buffer().begin(), transfer.Buffer().begin() + static_cast<std::ptrdiff_t>(transfer.Length()))};
}

TEST(SimChromatograms, ServedListingsAndFilesReadWithTheProgramsReaders)
{
    SimDeviceConfig config;
    config.name = "GC-Chrom";
    config.process.cycleSeconds = 120;
    config.process.eventPeriodSeconds = 300; // the column error is active for 45 s every 900 s
    auto device = makeTestDevice(config);
    device->advance(1800);
    SimHttpServer server(device, "127.0.0.1");
    ASSERT_EQ(server.start(0), "");

    const Fetched dates = fetch(server.port(), "getchromdates");
    ASSERT_EQ(dates.resultText, "");
    const sChromDateListing dateListing = ParseChromDateListing(dates.body);
    ASSERT_FALSE(dateListing.groups.empty());
    EXPECT_EQ(dateListing.skipped, 0);
    // A device that has run keeps the analyses of the two days before as well.
    EXPECT_GE(dateListing.groups.size(), 3u);

    // The leading "//" of a path with a slash, as the program builds some URLs.
    const Fetched all = fetch(server.port(), "/getchromdir");
    ASSERT_EQ(all.resultText, "");
    const sChromFileListing dir = ParseChromFileListing(all.body);
    EXPECT_EQ(dir.skipped, 0);
    CChromList list(true);
    for (const auto& f : dir.files)
        list.enterFile(f.fileName, f.folder, f.size);
    list.purgeAndSort();
    // Six rounds of the six streams from the days before, the initial analyses of the six
    // streams, and one every two minutes since.
    EXPECT_EQ(list.size(), 36u + 6u + 15u);
    int errors = 0;
    for (const auto& c : list.all())
        errors += c->error ? 1 : 0;
    EXPECT_GT(errors, 0);
    EXPECT_LT(errors, static_cast<int>(list.size()));

    const std::string& group = dateListing.groups.back();
    const Fetched ofDay = fetch(server.port(), "getchromfiles?date=" + EscapeUrlText(group));
    ASSERT_EQ(ofDay.resultText, "");
    const sChromFileListing files = ParseChromFileListing(ofDay.body);
    ASSERT_FALSE(files.files.empty());

    // Each file of the day, by its remote path "<folder>\<name>" escaped into the URL.
    const auto folder = std::filesystem::path(testing::TempDir()) / "simchrom";
    std::filesystem::create_directories(folder);
    for (const auto& f : files.files) {
        const Fetched body = fetch(server.port(), "chrom/" + EscapeUrlText(f.folder + "\\" + f.fileName));
        ASSERT_EQ(body.resultText, "") << f.fileName;
        EXPECT_EQ(static_cast<std::int64_t>(body.body.size()), f.size);
        if (f.fileName.ends_with(".dat")) {
            CChromFile dat;
            EXPECT_EQ(dat.parse(bytes(body.body)), "") << f.fileName;
            EXPECT_EQ(dat.dataPoints(0), 120 * SimChromatograms::kFrequency);
        } else {
            CPeakFile pks;
            EXPECT_EQ(pks.parse(bytes(body.body)), "") << f.fileName;
            EXPECT_EQ(pks.peaks(0).size(), 4u);
        }
    }
    EXPECT_EQ(fetch(server.port(), "chrom/" + EscapeUrlText(group + "\\00_000101000000.dat")).status, 404);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace qrn::sim::test
