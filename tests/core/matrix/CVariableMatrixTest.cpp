/*
 * Checks the variable matrix built from compiled matrix files: lookups by macro, register and
 * case, the access kind chosen by a device's alternate flag, texts per language, the report of
 * missing macros, how loading treats the program and data folders, and the matrix file names. Most
 * tests use a matrix loaded by a fixture. Lookups take an sMatrixDevice, built from a version
 * pointer, a version number and the alternate flag. A null device means the macro's head
 * descriptor. Errors while loading come out as CMatrixLoadError, whose text the tests compare
 * exactly.
 */
#include "MatrixTestSupport.h"

#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/CMatrixTexts.h"

using namespace qrn;
using namespace qrn::test;
namespace fs = std::filesystem;

namespace {

// Installs versions 300 and 310 from the same three rows, differing only in Flow's register, then
// loads them. Mode is the same row in both versions, while Flow differs, so each version gets its
// own Flow descriptor.
class LoadedMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mode is a menu with access letter C and alternate letter A; its option lists are German
        // in the format column, then English and Russian.
        Row mode{.reg = "20", .coord = "2.0.1", .macro = "Mode", .count = "1", .type = "Menue", .access = "C",
                 .alternate = "A", .format = "{Aus|Ein}", .menuEn = "{Off|On}", .menuRu = "{Выкл|Вкл}",
                 .de = "Modus", .en = "Mode", .ru = "Режим"};
        Row flow{.reg = "30", .coord = "2.0.2", .macro = "Flow", .unit = "l/h", .de = "Fluss", .en = "Flow"};
        installMatrix(m_program.path(), 300, source22({head("2.0.0", "H2", "Betrieb"), mode, flow}));
        // Changing only the register is enough to make Flow of 310 a separate descriptor from Flow
        // of 300.
        flow.reg = "32";
        installMatrix(m_program.path(), 310, source22({head("2.0.0", "H2", "Betrieb"), mode, flow}));
        // The first folder holds the shipped files and the second is the data folder; loading
        // reads the copies it makes under the data folder's zqx subfolder.
        m_matrix.load({m_program.path(), m_data.path()});
        m_on300 = {m_matrix.version(300), 300, false};
        // The alternate flag set here is what makes accessKind pick the alternate letter for this
        // device.
        m_on310Alternate = {m_matrix.version(310), 310, true};
    }

    TempDir m_program;
    TempDir m_data;
    CVariableMatrix m_matrix;
    sMatrixDevice m_on300;
    sMatrixDevice m_on310Alternate;
};

} // namespace

TEST_F(LoadedMatrix, FindsByMacroRegisterAndCase)
{
    const CDeviceValue* flow300 = m_matrix.find(&m_on300, "Flow");
    const CDeviceValue* flow310 = m_matrix.find(&m_on310Alternate, "Flow");
    ASSERT_NE(flow300, nullptr);
    ASSERT_NE(flow310, nullptr);
    EXPECT_NE(flow300, flow310);
    EXPECT_EQ(m_matrix.find(nullptr, "Flow"), flow300); // the macro head
    // Plain find compares macros case-sensitively, so "flow" misses while findIgnoreCase with
    // "fLOW" hits.
    EXPECT_EQ(m_matrix.find(&m_on300, "flow"), nullptr);
    EXPECT_EQ(m_matrix.findIgnoreCase(m_on300, "fLOW"), flow300);
    // Register 32 exists only in version 310, so the same register looked up for the 300 device
    // gives null.
    EXPECT_EQ(m_matrix.findByRegister(&m_on310Alternate, 32), flow310);
    EXPECT_EQ(m_matrix.findByRegister(&m_on300, 32), nullptr);
    // With a null device, register 20 resolves to the same head descriptor that a null-device
    // macro lookup gives.
    EXPECT_EQ(m_matrix.findByRegister(nullptr, 20), m_matrix.find(nullptr, "Mode"));
    sMatrixDevice unidentified;
    EXPECT_EQ(m_matrix.find(&unidentified, "Flow"), flow300); // the first installed version
}

TEST_F(LoadedMatrix, AccessKindFollowsTheAlternateFlag)
{
    const CDeviceValue* mode = m_matrix.find(nullptr, "Mode");
    // A device without the alternate flag gets the access column's letter, C, which is writable;
    // the alternate device gets the letter A from the alternate column.
    EXPECT_EQ(m_matrix.accessKind(*mode, m_on300)->letter, 'C');
    EXPECT_TRUE(m_matrix.accessKind(*mode, m_on300)->writable);
    EXPECT_EQ(m_matrix.accessKind(*mode, m_on310Alternate)->letter, 'A');
    // The mask has one bit set for each of the two installed versions, because both share the one
    // Mode descriptor.
    EXPECT_EQ(mode->versionMask, 0b11u);
}

TEST_F(LoadedMatrix, TextsFollowTheLanguageAndTheDevicesVariant)
{
    CMatrixTexts texts(m_matrix);
    const CDeviceValue* mode = m_matrix.find(nullptr, "Mode");
    const CDeviceValue* flow = m_matrix.find(nullptr, "Flow");
    // Language 0 is the default and picks the German text and German options.
    EXPECT_EQ(texts.text(*mode, m_on300), "Modus");
    EXPECT_EQ(texts.optionText(*mode, 1), "Ein");
    EXPECT_EQ(texts.optionText(*mode, 7), "??7");
    // optionIndex accepts the option text of any language ("On" or the Russian one both give 1),
    // but compares case-sensitively, so "on" gives -1.
    EXPECT_EQ(texts.optionIndex(*mode, "On"), 1);
    EXPECT_EQ(texts.optionIndex(*mode, "Вкл"), 1);
    EXPECT_EQ(texts.optionIndex(*mode, "on"), -1);
    EXPECT_EQ(texts.typeName(*mode, m_on300), "Menue");
    EXPECT_EQ(texts.coordinateText(*flow, m_on310Alternate), "2.0.2");
    EXPECT_EQ(texts.unit(*flow, m_on300), "l/h");
    // The group path comes from the head row that precedes Flow, whose text is "Betrieb".
    EXPECT_EQ(texts.groupPath(*flow, m_on300), "Betrieb");
    m_matrix.setLanguage(2);
    EXPECT_EQ(texts.text(*mode, m_on300), "Режим");
    EXPECT_EQ(texts.optionText(*mode, 0), "Выкл");
    // A language index outside the known columns falls back to 0 rather than keeping 2.
    m_matrix.setLanguage(7);
    EXPECT_EQ(m_matrix.language(), 0);
    EXPECT_STREQ(valueTypeName(9), "???");
}

TEST_F(LoadedMatrix, MissingReportListsCollectedNamesOnceAndClears)
{
    sMatrixDevice old = m_on300;
    // Before setCollectMissing(true), a failed lookup returns null but records nothing.
    EXPECT_EQ(m_matrix.findOrCollect(&old, "Nothing"), nullptr);
    EXPECT_TRUE(m_matrix.missingMacros().empty());
    m_matrix.setCollectMissing(true);
    m_matrix.findOrCollect(&old, "Nothing");
    m_matrix.findOrCollect(&old, "Nothing");
    m_matrix.findOrCollect(&old, "Flow");
    // "Nothing" is listed once despite two misses, and the found "Flow" is not listed. The name is
    // padded to 16 columns: 7 letters plus 9 blanks.
    EXPECT_EQ(m_matrix.missingReport(), "Nothing         (in keiner Version vorhanden)\n");
    // Reading the report clears the collected names, so a second read is empty.
    EXPECT_EQ(m_matrix.missingReport(), "");
}

TEST(MatrixMissingReport, NamesTheFirstVersionAndStopsAfter31Lines)
{
    TempDir program, data;
    installMatrix(program.path(), 310, source22({Row{.macro = "New"}}));
    CVariableMatrix matrix;
    matrix.load({program.path(), data.path()});
    matrix.setCollectMissing(true);
    // A device with no version and number -1, so nothing can be found for it.
    sMatrixDevice nowhere{nullptr, -1, false};
    matrix.findOrCollect(nullptr, "absent");
    std::string report = matrix.missingReport();
    EXPECT_EQ(report, "absent          (in keiner Version vorhanden)\n");
    for (int i = 0; i < 40; ++i)
        matrix.findOrCollect(&nowhere, "M" + std::to_string(i));
    report = matrix.missingReport();
    // Forty missing names produce 31 newline characters, and the report then ends in the
    // "(mehr..)" marker with no newline after it.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 31);
    EXPECT_EQ(report.substr(report.size() - 8), "(mehr..)");
    // A name that exists in some version but not the device's one.
    TempDir program2, data2;
    installMatrix(program2.path(), 300, source22({Row{.macro = "Old"}}));
    installMatrix(program2.path(), 310, source22({Row{.macro = "New"}}));
    CVariableMatrix two;
    two.load({program2.path(), data2.path()});
    two.setCollectMissing(true);
    sMatrixDevice on300{two.version(300), 300, false};
    two.findOrCollect(&on300, "New");
    // "New" exists only in 310, so the note on the 300 device names 310 as the first version
    // holding it; the name is padded to 16 columns, 3 letters plus 13 blanks.
    EXPECT_EQ(two.missingReport(), "New             (ab Version 310)\n");
}

// The data folder already has its own version 300 file and gcfeh.csv before loading. Loading
// copies shipped files into it but keeps the existing ones, so "Local" is found and "Shipped" is
// not.
TEST(MatrixLoad, CopiesShippedFilesWithoutOverwriting)
{
    TempDir program, data;
    installMatrix(program.path(), 300, source22({Row{.macro = "Shipped"}}));
    writeBytes(program / "gcfeh.csv", "shipped");
    writeBytes(program / "GC_301t.zqx", "other edition");
    fs::create_directories(data / "zqx");
    installMatrix(data / "zqx", 300, source22({Row{.macro = "Local"}}));
    writeBytes(data / "gcfeh.csv", "local");
    CVariableMatrix matrix;
    matrix.load({program.path(), data.path()});
    EXPECT_NE(matrix.find(nullptr, "Local"), nullptr);
    EXPECT_EQ(matrix.find(nullptr, "Shipped"), nullptr);
    std::string text;
    ASSERT_TRUE(readWholeFile(data / "gcfeh.csv", text));
    EXPECT_EQ(text, "local");
    // The 't' file is copied along, but versionCount stays 1: only the file named with the letter
    // 's' becomes a version.
    EXPECT_TRUE(fs::exists(data / "zqx/GC_301t.zqx"));
    EXPECT_EQ(matrix.versionCount(), 1u);
}

// With both folders empty, loading throws, and the message names the data folder's zqx subfolder.
TEST(MatrixLoad, NoMatrixFileIsFatal)
{
    TempDir program, data;
    CVariableMatrix matrix;
    try {
        matrix.load({program.path(), data.path()});
        FAIL() << "no exception";
    } catch (const CMatrixLoadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Fatal: kein zqx-File in " + data.path() + "/zqx gefunden.\nBitte installieren Sie QRNViewGC2.0 neu.");
    }
}

// A file with a valid name but bytes that are not a compiled matrix is rejected. The message names
// the copy in the data folder, since that is the file loading reads.
TEST(MatrixLoad, UnreadableOrForeignFileGivesItsMessage)
{
    TempDir program, data;
    writeBytes(program / "GC_300s.zqx", "not scrambled with our key");
    CVariableMatrix matrix;
    try {
        matrix.load({program.path(), data.path()});
        FAIL() << "no exception";
    } catch (const CMatrixLoadError& error) {
        EXPECT_EQ(std::string(error.what()), "File " + data.path() + "/zqx/GC_300s.zqx ungültig");
    }
}

// One file name, whether parseMatrixFileName should accept it with the letter 's', and the version
// it should yield.
struct FileNameCase {
    const char* name;
    bool accepted;
    int version;
};

class MatrixFileName : public ::testing::TestWithParam<FileNameCase> {};

// Accepted names need "GC_" in upper case, at least one digit (leading zeros allowed), the given
// letter and nothing after ".zqx".
TEST_P(MatrixFileName, IsReadLikeTheScanFormat)
{
    int version = -1;
    EXPECT_EQ(parseMatrixFileName(GetParam().name, 's', version), GetParam().accepted);
    if (GetParam().accepted)
        EXPECT_EQ(version, GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Names, MatrixFileName,
                         ::testing::Values(FileNameCase{"GC_300s.zqx", true, 300}, FileNameCase{"GC_012s.zqx", true, 12},
                                           FileNameCase{"GC_5s.zqx", true, 5}, FileNameCase{"GC_300t.zqx", false, 0},
                                           FileNameCase{"GC_300s.zqx.bak", false, 0},
                                           FileNameCase{"GC_300s_ru.zqx", false, 0}, FileNameCase{"GC_s.zqx", false, 0},
                                           FileNameCase{"gc_300s.zqx", false, 0}));

TEST(MatrixFileNames, WrittenWithThreeDigits)
{
    // Numbers below 100 are zero-padded to three digits, and wider numbers are written whole.
    EXPECT_EQ(matrixFileName(12, 's'), "GC_012s.zqx");
    EXPECT_EQ(matrixFileName(1234, 's'), "GC_1234s.zqx");
}

// addVersionFile on a file that does not exist throws CMatrixLoadError carrying the system's error
// text.
TEST(MatrixLoad, UnreadableMatrixFileShowsTheSystemText)
{
    TempDir dir;
    CVariableMatrix matrix;
    CMatrixBuilder builder(matrix);
    try {
        builder.addVersionFile(300, dir / "GC_300s.zqx");
        FAIL() << "no exception";
    } catch (const CMatrixLoadError& error) {
        EXPECT_STREQ(error.what(), "No such file or directory");
    }
}
