// Exports of a loaded chromatogram: peak areas and their shares checked against what the
// simulator put into the trace, and the CSV texts read back.
#include "core/chrom/CChrom.h"
#include "core/chrom/ChromExport.h"
#include "tools/gcsim/SimChromatograms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qrn {
namespace {

std::unique_ptr<CChrom> simulated(const std::vector<double>& molePercent, const std::string& folder)
{
    sim::SimChromatograms store(3);
    const sim::SimChromatogram pair = store.generate({1, 1700000000, molePercent, false, 180});
    auto chrom = std::make_unique<CChrom>();
    chrom->datPath = folder + "/" + pair.baseName + ".dat";
    chrom->pksPath = folder + "/" + pair.baseName + ".pks";
    std::ofstream(chrom->datPath, std::ios::binary) << pair.dat;
    std::ofstream(chrom->pksPath, std::ios::binary) << pair.pks;
    EXPECT_EQ(chrom->load(), "");
    chrom->deleteFilesOnDestruction = true;
    return chrom;
}

// Each peak's expected share is its simulated concentration times its response, over the sum of
// that product for all peaks on the same channel, in percent. For example, two peaks on one
// channel with products 90 and 10 should give 90 % and 10 %.
TEST(ChromExport, AreaSharesFollowTheConcentrationsTimesResponse)
{
    const std::vector<double> x{90.0, 5.0, 1.5, 0.3, 0.3, 0.05, 0.1, 0.08, 0.1, 1.5, 1.07};
    const auto chrom = simulated(x, testing::TempDir());
    const auto& places = sim::SimChromatograms::peakPlaces();
    double channelTotal[3] = {};
    // x is indexed in the order of peakPlaces(), so it needs one entry for each place.
    for (std::size_t c = 0; c < places.size(); ++c)
        channelTotal[places[c].channel] += x[c] * places[c].response;
    const auto rows = ChromPeakAreas(*chrom);
    ASSERT_EQ(rows.size(), places.size());
    double percentSum[3] = {};
    for (const sPeakArea& row : rows) {
        // Rows are matched to places by peak name, so the test does not depend on the order of the
        // rows.
        const auto place = std::find_if(places.begin(), places.end(), [&](const auto& p) { return row.peak->name == p.name; });
        ASSERT_NE(place, places.end());
        const double expected = 100.0 * x[static_cast<std::size_t>(place - places.begin())] * place->response / channelTotal[row.channel];
        // The tolerance is 0.5 percentage points or 5 % of the expected value, whichever is
        // larger. An expected 2 % allows ±0.5, while an expected 40 % allows ±2.
        EXPECT_NEAR(row.percent, expected, std::max(0.5, 0.05 * expected)) << row.peak->name;
        percentSum[row.channel] += row.percent;
    }
    // Each of the three channels must sum to 100 within rounding. A channel with no peaks would
    // sum to 0 and fail.
    for (double sum : percentSum)
        EXPECT_NEAR(sum, 100.0, 1e-9);
}

TEST(ChromExport, TraceCsvHasATimeColumnAndOneColumnPerChannel)
{
    const auto chrom = simulated(std::vector<double>(11, 1.0), testing::TempDir());
    const std::string csv = ChromTraceCsv(*chrom);
    std::istringstream in(csv);
    std::string header, first, second;
    // getline splits only on '\n', so the '\r' of each CRLF line ending stays at the end of the
    // string.
    std::getline(in, header);
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(header, "Zeit [s];Kanal 1;Kanal 2;Kanal 3\r");
    // The second data row lies at 0.100 s and carries three decimals.
    EXPECT_EQ(second.substr(0, 6), "0.100;");
    EXPECT_EQ(std::count(second.begin(), second.end(), ';'), 3);
    // One heading line plus 180 * 10 data lines, all ending in '\n'. The NetCdf test sees
    // point_number = 1800 for the same 180 passed to generate.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 180 * 10);
    const std::string peaks = ChromPeakCsv(*chrom);
    EXPECT_EQ(peaks.substr(0, peaks.find('\r')), "Kanal;Name;Start [s];Stop [s];Retention [s];Fläche;Fläche %");
    // The leading "\r\n" makes "1;C1;" match only at the start of a line, with channel number 1 in
    // the first field.
    EXPECT_NE(peaks.find("\r\n1;C1;"), std::string::npos);
}

} // namespace
} // namespace qrn
