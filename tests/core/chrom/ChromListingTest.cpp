// The device's listing answers: heading, line ends, fields, sizes and the bounds.
#include "core/chrom/ChromListing.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(ChromListing, ReadsFilesAndSkipsLinesThatDoNotFit)
{
    // The first line is a heading and is never read as a file. Fields are trimmed of spaces, and
    // CRLF and LF both end a line. The second line's size "12a" gives 12 from its leading digits,
    // while "a12" is refused. A line is also refused when it lacks a name, has two or four fields,
    // or has a size that overflows.
    const auto listing = ParseChromFileListing(
        "name;folder;size\r\n"
        "01_191128080000.dat ; /chrom/20191128 ; 1234\r\n"
        "01_191128080000.pks;/chrom/20191128;12a\n"
        "\n"
        "two;fields\n"
        ";/chrom;5\n"
        "01_191128090000.dat;/chrom;a12\n"
        "01_191128090000.pks;/chrom;5;extra\n"
        "01_191128100000.dat;/chrom;99999999999999999999\n"
        "01_191128110000.dat;/chrom;77");
    ASSERT_EQ(listing.files.size(), 2u);
    EXPECT_EQ(listing.files[0], (sChromListingFile{"01_191128080000.dat", "/chrom/20191128", 1234}));
    EXPECT_EQ(listing.files[1].size, 12);
    EXPECT_EQ(listing.skipped, 5); // the empty line is no line that failed
    EXPECT_FALSE(listing.truncated);
}

TEST(ChromListing, HeadingOnlyOrNothing)
{
    EXPECT_TRUE(ParseChromFileListing("").files.empty());
    // A single line counts as the heading, so it yields no files.
    EXPECT_TRUE(ParseChromFileListing("01_191128080000.dat;/c;5\n").files.empty());
    EXPECT_TRUE(ParseChromDateListing("dates").groups.empty());
}

TEST(ChromListing, Dates)
{
    // Dates are trimmed and CHROM_ERROR is kept. "a;b" and ";" are refused, and empty lines count
    // as neither a date nor a refusal.
    const auto listing = ParseChromDateListing("dates\n20191128\r\n 20191129 \nCHROM_ERROR\na;b\n\n;\n");
    EXPECT_EQ(listing.groups, (std::vector<std::string>{"20191128", "20191129", "CHROM_ERROR"}));
    EXPECT_EQ(listing.skipped, 2);
}

TEST(ChromListing, OverlongFieldsAndTooManyLinesAreBounded)
{
    std::string answer = "h\n" + std::string(300, 'x') + ";/c;5\n";
    // A 300-character name is refused.
    EXPECT_EQ(ParseChromFileListing(answer).skipped, 1);
    std::string many = "h\n";
    // One line more than kMaxChromListingLines, not counting the heading, sets truncated and keeps
    // exactly the maximum.
    for (std::size_t i = 0; i <= kMaxChromListingLines; ++i)
        many += "20191128\n";
    const auto dates = ParseChromDateListing(many);
    EXPECT_TRUE(dates.truncated);
    EXPECT_EQ(dates.groups.size(), kMaxChromListingLines);
}

} // namespace
} // namespace qrn
