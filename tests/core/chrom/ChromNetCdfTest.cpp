// The AIA/ANDI export read back with netCDF's own ncdump: the template's variable names, the
// trace length and the peak names.
#include "core/chrom/CChrom.h"
#include "core/chrom/ChromNetCdf.h"
#include "tools/gcsim/SimChromatograms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qrn {
namespace {

// Runs the command through the shell and returns everything it printed on standard output. The
// result is empty when popen fails or the command prints nothing. The exit status from pclose is
// not checked.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST(ChromNetCdf, NcdumpReadsTheTemplatesVariables)
{
    // "command -v" prints a path only when ncdump is found, so empty output means it is missing.
    if (!ChromNetCdfAvailable() || run("command -v ncdump").empty())
        GTEST_SKIP() << "libnetcdf or ncdump missing (scripts/install-deps.sh installs them)";
    const std::string folder = testing::TempDir() + "/netcdf";
    std::filesystem::create_directories(folder);
    sim::SimChromatograms store(5);
    const sim::SimChromatogram pair = store.generate({1, 1700000000, {90, 5, 1.5, .3, .3, .05, .1, .08, .1, 1.5, 1.07}, false, 180});
    CChrom chrom;
    chrom.datPath = folder + "/a.dat";
    chrom.pksPath = folder + "/a.pks";
    chrom.baseName = pair.baseName;
    std::ofstream(chrom.datPath, std::ios::binary) << pair.dat;
    std::ofstream(chrom.pksPath, std::ios::binary) << pair.pks;
    ASSERT_EQ(chrom.load(), "");

    const std::string cdf = folder + "/export.cdf";
    // Exports channel 0 of the loaded simulated trace.
    ASSERT_EQ(ExportChromNetCdf(cdf, chrom, 0), "");
    // No ".part" file may remain next to the export once it succeeds.
    EXPECT_FALSE(std::filesystem::exists(cdf + ".part"));
    const std::string header = run("ncdump -h '" + cdf + "'");
    // ncdump -h prints only the header: the dimensions, the typed variable declarations and the
    // global attributes. Channel 0 has 1800 points and 4 peaks.
    for (const char* expected : {"point_number = 1800", "peak_number = 4", "float ordinate_values(point_number)",
                                 "float actual_sampling_interval", "float peak_retention_time(peak_number)",
                                 "float peak_area_percent(peak_number)", "char peak_name(peak_number, _64_byte_string)",
                                 ":dataset_completeness = \"C1+C2\"", ":aia_template_revision = \"1.0\"",
                                 ":retention_unit = \"Seconds\""})
        EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
    const std::string names = run("ncdump -v peak_name '" + cdf + "'");
    // ncdump prints char data in double quotes, so the quotes keep "C1" from also matching inside
    // other text.
    for (const char* name : {"\"N2\"", "\"C1\"", "\"CO2\"", "\"C2\""})
        EXPECT_NE(names.find(name), std::string::npos) << name;
    // A missing target folder and channel 3 both give an error message. The loaded pair has only
    // channels 0 to 2.
    EXPECT_NE(ExportChromNetCdf(folder + "/missing/x.cdf", chrom, 0), "");
    EXPECT_NE(ExportChromNetCdf(cdf, chrom, 3), "");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace qrn
