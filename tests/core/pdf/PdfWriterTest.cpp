/*
 * Tests the PDF writer by saving documents into a scratch folder and reading them back with
 * poppler's tools, which share no code with the writer. Text and page sizes are checked through
 * pdftotext and pdfinfo, the embedded image through the raw file bytes and pdfimages, and saving
 * through the files left on disk. The parameterised suite gives JpegImageSize hand-built marker
 * segments and shows which byte sequences yield a width and height.
 */
#include "core/pdf/CPdfWriter.h"

#include "PdfTestSupport.h"
#include "core/base/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qrn {
namespace {

using test::pdfText;
using test::ScratchFolder;

// The fixture comes from the source tree, so this file only builds where QRN_SOURCE_DIR is
// defined.
const std::string kLogo = std::string(QRN_SOURCE_DIR) + "/tests/core/pdf/fixtures/logo.jpg";

TEST(PdfWriter, PagesOfTheirSizeWithUnicodeTextThatReadsBack)
{
    ScratchFolder dir;
    CPdfWriter pdf(kA4Portrait);
    pdf.SetFont("Arial", 12);
    // Umlauts and ß check that text outside ASCII survives the writer and pdftotext's UTF-8
    // output.
    pdf.Text(2 * kPointsPerCm, 3 * kPointsPerCm, "Säule 1: Trägergas ÄÖÜß");
    pdf.SetFont("Arial Unicode MS Standard", 10, true);
    pdf.Text(2 * kPointsPerCm, 4 * kPointsPerCm, "Газовый хроматограф №5820");
    pdf.Line(2 * kPointsPerCm, 5 * kPointsPerCm, 19 * kPointsPerCm, 5 * kPointsPerCm);
    pdf.Rectangle(2 * kPointsPerCm, 6 * kPointsPerCm, 5 * kPointsPerCm, 1 * kPointsPerCm);
    EXPECT_EQ(pdf.PageNumber(), 1);
    // NewPage can change the size, and PageSize reports the current page, here landscape.
    pdf.NewPage(kA4Landscape);
    EXPECT_EQ(pdf.PageNumber(), 2);
    EXPECT_EQ(pdf.PageSize(), kA4Landscape);
    pdf.Text(50, 50, "Seite 2");
    ASSERT_EQ(pdf.Save(dir / "a.pdf"), "");

    EXPECT_EQ(test::pdfInfoValue(dir / "a.pdf", "Pages"), "2");
    // With -f and -l, pdfinfo reports one page's size, so page 1 reads portrait and page 2 the
    // same A4 turned, 841.89 x 595.276 points.
    EXPECT_EQ(test::pdfInfoValue(dir / "a.pdf", "Page 1 size", 1), "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(test::pdfInfoValue(dir / "a.pdf", "Page 2 size", 2), "841.89 x 595.276 pts (A4)");
    const std::string text = pdfText(dir / "a.pdf");
    // Each line is searched for as a whole, which works because -layout keeps a line's words on
    // one line.
    for (const char* expected : {"Säule 1: Trägergas ÄÖÜß", "Газовый хроматограф №5820", "Seite 2"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST(PdfWriter, FontsOfTheLayoutsMapToFamiliesWithTheirMetrics)
{
    // Layout font names map to families with the same metrics; a family name that is already known
    // maps to itself.
    EXPECT_EQ(CPdfWriter::FontFamilyFor("Arial"), "Liberation Sans");
    EXPECT_EQ(CPdfWriter::FontFamilyFor("Arial Unicode MS Standard"), "DejaVu Sans");
    EXPECT_EQ(CPdfWriter::FontFamilyFor("Liberation Serif"), "Liberation Serif");
    // Same metrics: a wider text measures wider, a larger size scales the width.
    CPdfWriter pdf;
    pdf.SetFont("Arial", 10);
    const double narrow = pdf.TextWidth("iiii");
    const double wide = pdf.TextWidth("WWWW");
    EXPECT_LT(narrow, wide);
    pdf.SetFont("Arial", 20);
    // Width grows in proportion to size: at 20 points "WWWW" measures twice its 10-point width,
    // within half a point.
    EXPECT_NEAR(pdf.TextWidth("WWWW"), 2 * wide, 0.5);
    EXPECT_GT(pdf.LineHeight(), 20);
}

TEST(PdfWriter, AJpegIsEmbeddedAsJpeg)
{
    ScratchFolder dir;
    CPdfWriter pdf;
    EXPECT_EQ(pdf.Jpeg(kLogo, 500, 30, 60, 30), "");
    // Jpeg returns an empty string on success and a message otherwise; a missing file gives a
    // message.
    EXPECT_NE(pdf.Jpeg(dir / "missing.jpg", 0, 0, 10, 10), "");
    {
        std::ofstream png(dir / "logo.png", std::ios::binary);
        // The file holds nothing but the PNG signature, and the writer refuses it with a message
        // naming the path.
        png << "\x89PNG\r\n\x1a\n";
    }
    // The / operator binds tighter than +, so the expected text is the whole path followed by the
    // message.
    EXPECT_EQ(pdf.Jpeg(dir / "logo.png", 0, 0, 10, 10), dir / "logo.png" + " is not a JPEG image");
    ASSERT_EQ(pdf.Save(dir / "logo.pdf"), "");
    std::string bytes;
    ASSERT_TRUE(readWholeFile(dir / "logo.pdf", bytes));
    // /DCTDecode is the PDF filter for JPEG data, and the check below finds the fixture's first
    // 200 bytes verbatim in the PDF.
    EXPECT_NE(bytes.find("/DCTDecode"), std::string::npos) << "the JPEG data goes in unchanged";
    std::string jpeg;
    ASSERT_TRUE(readWholeFile(kLogo, jpeg));
    EXPECT_NE(bytes.find(jpeg.substr(0, 200)), std::string::npos);
    const std::string images = test::commandOutput("pdfimages -list '" + dir / "logo.pdf" + "'");
    EXPECT_NE(images.find("jpeg"), std::string::npos) << images;
}

TEST(PdfWriter, AFailedSaveLeavesTheOlderFileAsItWas)
{
    ScratchFolder dir;
    {
        std::ofstream old(dir / "old.pdf");
        old << "older protocol";
    }
    CPdfWriter pdf;
    pdf.Text(10, 10, "neu");
    // Saving into a folder that does not exist fails with a message, and the older file keeps its
    // content.
    EXPECT_NE(pdf.Save(dir / "no-such-folder/new.pdf"), "");
    std::string kept;
    ASSERT_TRUE(readWholeFile(dir / "old.pdf", kept));
    EXPECT_EQ(kept, "older protocol");
    // Even after the failed save, a second Save is refused with this message.
    EXPECT_EQ(pdf.Save(dir / "old.pdf"), "the document is finished") << "a writer saves once";
}

// A case's name, its input bytes, and the width and height expected, or nullopt when no size may
// be read.
struct JpegCase {
    const char* name;
    std::string bytes;
    std::optional<std::pair<int, int>> size;
};

// Builds one segment: 0xFF, the marker, then a big-endian length that counts its own two bytes, so
// the 15-byte kFrame gives length 17, bytes 0x00 0x11.
std::string segment(unsigned char marker, std::string payload)
{
    const std::size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)}
           + payload;
}

const std::string kSoi = "\xFF\xD8";
// Six bytes followed by nine 0x01 bytes: a 15-byte frame payload.
const std::string kFrame = std::string("\x08\x00\x14\x00\x28\x03", 6) + std::string(9, '\x01'); // 40 x 20

class JpegSize : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegSize, IsReadFromTheFrameHeader)
{
    EXPECT_EQ(JpegImageSize(GetParam().bytes), GetParam().size);
}

// Frames come from 0xC0 and 0xC2 segments, even after an application segment, while 0xC4 is passed
// over. CutFrame keeps the marker, the length and only four payload bytes; LengthPastTheEnd claims
// 0xFFFF bytes that are not there; a scan segment before any frame, a missing start marker, empty
// input, and ZeroWidth, which differs from kFrame only in two bytes set to zero, all give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegSize,
    ::testing::Values(
        JpegCase{"Baseline", kSoi + segment(0xC0, kFrame), std::make_pair(40, 20)},
        JpegCase{"AfterAnApplicationSegment", kSoi + segment(0xE0, "JFIF") + segment(0xC2, kFrame), std::make_pair(40, 20)},
        JpegCase{"HuffmanTableIsNoFrame", kSoi + segment(0xC4, kFrame), std::nullopt},
        JpegCase{"CutFrame", kSoi + segment(0xC0, kFrame).substr(0, 8), std::nullopt},
        JpegCase{"LengthPastTheEnd", kSoi + std::string("\xFF\xE0\xFF\xFF", 4), std::nullopt},
        JpegCase{"NoStartOfImage", segment(0xC0, kFrame), std::nullopt},
        JpegCase{"ScanBeforeFrame", kSoi + segment(0xDA, "x"), std::nullopt},
        JpegCase{"ZeroWidth", kSoi + segment(0xC0, std::string("\x08\x00\x14\x00\x00\x03", 6) + std::string(9, '\x01')), std::nullopt},
        JpegCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qrn
