/*
 * Checks exportTranslationFile, which writes the rows of one installed version as a
 * semicolon-separated file with CRLF line ends in code page 1251 and returns a status text. The
 * fixture installs three rows of version 300 out of coordinate order. The expected files list them
 * by coordinate (Temp at 1.0.0, then UnitHs, then Ho), neither in source order nor by register. On
 * a rejected option the function returns only a message and writes no file.
 */
#include "MatrixTestSupport.h"

#include "core/base/TextCodec.h"
#include "core/matrix/MatrixExport.h"

using namespace qrn;
using namespace qrn::test;

namespace {

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Row unit{.reg = "5", .coord = "1.0.1", .macro = "UnitHs", .count = "1", .type = "Menue", .format = "{kWh/m3|MJ/m3}",
                 .menuEn = "{kWh/m3|MJ/m3}", .menuRu = "{кВт·ч|МДж}", .de = "Einheit", .en = "Unit", .ru = "Единица",
                 .description = "Einheit des Brennwerts"};
        // The unit "&UnitHs" refers to another variable's unit; the expected export leaves Ho's
        // unit column empty.
        Row ho{.reg = "6", .coord = "1.0.2", .macro = "Ho", .unit = "&UnitHs", .de = "Brennwert", .en = "Heating value",
               .description = "Brennwert Hs"};
        Row temp{.reg = "8", .coord = "1.0.0", .macro = "Temp", .unit = "°C", .de = "Temperatur", .en = "Temperature"};
        installMatrix(m_program.path(), 300, source22({ho, unit, temp}));
        m_matrix.load({m_program.path(), m_data.path()});
    }

    // Reads a written file and converts it from code page 1251 back to UTF-8, so tests can compare
    // readable text. Returns "" if the bytes do not convert.
    std::string exported(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(readWholeFile(path, bytes));
        auto text = codePageToUtf8(bytes, "CP1251");
        EXPECT_TRUE(text.has_value());
        return text.value_or("");
    }

    TempDir m_program, m_data, m_out;
    CVariableMatrix m_matrix;
};

} // namespace

TEST_F(ExportFixture, GermanSourceWritesTextsAndDescriptionsInCodePage1251)
{
    std::string path = m_out / "ru.txt";
    // A German source fills the Text column with the German texts and adds the descriptions.
    EXPECT_EQ(exportTranslationFile(m_matrix, path, 300, "ru", "de"), path + "\nwritten.\nlang=ru\ncode page=1251");
    EXPECT_EQ(exported(path), "#Macro;Unit;Menu Text;Text;Description\r\n"
                              "Temp;°C;;Temperatur;\r\n"
                              "UnitHs;;{kWh/m3|MJ/m3};Einheit;Einheit des Brennwerts\r\n"
                              "Ho;;;Brennwert;Brennwert Hs\r\n");
    std::string raw;
    ASSERT_TRUE(readWholeFile(path, raw));
    EXPECT_NE(raw.find("Temp;\xB0" "C;"), std::string::npos); // the degree sign is one byte in 1251
}

TEST_F(ExportFixture, EnglishOrEmptySourceLeavesTheDescriptionOut)
{
    // Both "en" and the empty source give the English texts and an empty Description column.
    for (const char* source : {"en", ""}) {
        std::string path = m_out / (std::string("en") + source + ".txt");
        exportTranslationFile(m_matrix, path, 300, "ru", source);
        EXPECT_EQ(exported(path), "#Macro;Unit;Menu Text;Text;Description\r\n"
                                  "Temp;°C;;Temperature;\r\n"
                                  "UnitHs;;{kWh/m3|MJ/m3};Unit;\r\n"
                                  "Ho;;;Heating value;\r\n");
    }
}

// A version, target language, source language and the exact message the export must return for
// that combination.
struct ExportErrorCase {
    int version;
    const char* target;
    const char* source;
    const char* message;
};

class ExportErrors : public ExportFixture, public ::testing::WithParamInterface<ExportErrorCase> {};

TEST_P(ExportErrors, AreReportedAsWritten)
{
    const ExportErrorCase& c = GetParam();
    std::string path = m_out / "x.txt";
    EXPECT_EQ(exportTranslationFile(m_matrix, path, c.version, c.target, c.source), c.message);
    // A rejected export must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Options, ExportErrors,
                         ::testing::Values(ExportErrorCase{310, "ru", "de", "Matrix version 310 is not installed"},
                                           ExportErrorCase{300, "de", "de", "--wlang de makes no sense"},
                                           ExportErrorCase{300, "en", "de", "--wlang en makes no sense"},
                                           ExportErrorCase{300, "fr", "de", "--wlang fr unknown"},
                                           ExportErrorCase{300, "ru", "ru", "--deflang ru unknown"}));

TEST_F(ExportFixture, UnwritablePathIsReportedAndForeignScriptsBecomeQuestionMarks)
{
    // A path in a folder that does not exist is reported as "can't open" followed by the path.
    EXPECT_EQ(exportTranslationFile(m_matrix, m_out / "no/such/dir.txt", 300, "ru", "de"),
              "can't open " + (m_out / "no/such/dir.txt"));
    TempDir program, data;
    // A row whose German text has two CJK characters, which code page 1251 cannot hold, so they
    // come out as two question marks.
    installMatrix(program.path(), 300, source22({Row{.de = "日本"}}));
    CVariableMatrix matrix;
    matrix.load({program.path(), data.path()});
    // Like a best-fit conversion: what the code page cannot hold becomes "?", the export goes on.
    EXPECT_EQ(exportTranslationFile(matrix, m_out / "cjk.txt", 300, "ru", "de"),
              m_out / "cjk.txt" + "\nwritten.\nlang=ru\ncode page=1251");
    std::string raw;
    ASSERT_TRUE(readWholeFile(m_out / "cjk.txt", raw));
    EXPECT_NE(raw.find(";??;"), std::string::npos) << raw;
}

// /dev/full accepts the open but fails every write with "No space left on device", so the export
// must report the write error. The test is skipped where that device is missing.
TEST(MatrixExportFull, ErrorWritingIsReportedWithTheSystemText)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempDir program, data;
    installMatrix(program.path(), 300, source22({Row{}}));
    CVariableMatrix matrix;
    matrix.load({program.path(), data.path()});
    EXPECT_EQ(exportTranslationFile(matrix, "/dev/full", 300, "ru", "de"),
              "Error writing /dev/full: No space left on device");
}
