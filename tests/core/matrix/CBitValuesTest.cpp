/*
 * Checks how bit-name XML documents become one lookup table and how that table is used by a
 * matrix. The loaded() helper fills a table from German (language 0), then English (language 1),
 * then two documents it must reject. The table is then checked in three ways: lookup by macro and
 * version, per-language names with German fallback, and the status words of one installed matrix
 * version together with their display names from CMatrixTexts. German has to come first because
 * the English test expectations only hold when English names land on entries the German document
 * already created.
 */
#include "MatrixTestSupport.h"

#include "core/matrix/CBitValues.h"
#include "core/matrix/CMatrixTexts.h"

using namespace qrn;
using namespace qrn::test;

namespace {

// Each block covers one rule. "Stream0Alarm" with mult="path" allows any stream character at the
// digit. Word is split at versions 99/100. A second Word block for the same range is refused.
// Quiet turns status off. In Stop, bit 16 comes before bit 4. NoDigit has mult="path" but no digit
// in its macro. An element that is not bitnames is skipped.
const char kGerman[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<bitvalues>
  <bitnames macro="Stream0Alarm" mult="path">
    <bit num="0" rot="true">Alarm</bit>
    <bit num="1">Nur deutsch</bit>
  </bitnames>
  <bitnames macro="Word" lastver="99"><bit num="0">Alt</bit></bitnames>
  <bitnames macro="Word" firstver="100"><bit num="0">Neu</bit></bitnames>
  <bitnames macro="Word" firstver="100"><bit num="0">Doppelt</bit></bitnames>
  <bitnames macro="Quiet" status="false"><bit num="3">Leise</bit></bitnames>
  <bitnames macro="Stop">
    <bit num="2">Zwei</bit><bit num="16">Sechzehn</bit><bit num="4">Vier</bit>
  </bitnames>
  <bitnames macro="NoDigit" mult="path"><bit num="0">x</bit></bitnames>
  <other macro="Ignored"/>
</bitvalues>)";

// These entries add names to existing German entries. After loading, the test still expects red[0]
// true and bit 0 named "Alarm EN", so the second bit 0 with empty text and rot="false" leaves both
// unchanged. Word 5..99 matches no German range.
const char kEnglish[] = R"(<bitvalues>
  <bitnames macro="Stream0Alarm"><bit num="0">Alarm EN</bit><bit num="0" rot="false"></bit></bitnames>
  <bitnames macro="Word" firstver="5" lastver="99"><bit num="0">Unknown range</bit></bitnames>
  <bitnames macro="Word" firstver="x" lastver="99"><bit num="0">Old</bit></bitnames>
</bitvalues>)";

// Language 2 receives a broken document and one with the wrong root element; size() staying 5
// shows that neither adds an entry.
CBitValues loaded()
{
    CBitValues table;
    table.loadDocument(kGerman, 0);
    table.loadDocument(kEnglish, 1);
    table.loadDocument("<broken", 2);
    table.loadDocument("<notbitvalues><bitnames macro=\"Word\"/></notbitvalues>", 2);
    return table;
}

} // namespace

struct FindCase {
    const char* macro;
    int version;
    const char* entryMacro; // nullptr: no entry
    const char* firstName;
};

class BitNamesFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(BitNamesFind, MatchesExactlyOrByStreamDigit)
{
    // Static, so the table is loaded once and shared by every parameter of the suite.
    static const CBitValues table = loaded();
    const FindCase& c = GetParam();
    const CBitNames* entry = table.find(c.macro, c.version);
    if (!c.entryMacro) {
        EXPECT_EQ(entry, nullptr);
        return;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->macro, c.entryMacro);
    EXPECT_EQ(entry->names[0][0], c.firstName);
}

// The character at the digit position is a wildcard: '3', '0' and 'X' all reach Stream0Alarm. A
// trailing "s" or a shorter macro does not match. Matching is case sensitive ("word" fails).
// Version 99 picks the lastver=99 entry, version 100 the first of the two firstver=100 entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitNamesFind,
    ::testing::Values(FindCase{"Stream3Alarm", 300, "Stream0Alarm", "Alarm"},
                      FindCase{"Stream0Alarm", 300, "Stream0Alarm", "Alarm"},
                      FindCase{"StreamXAlarm", 300, "Stream0Alarm", "Alarm"},
                      FindCase{"Stream3Alarms", 300, nullptr, ""}, FindCase{"Stream", 300, nullptr, ""},
                      FindCase{"Word", 99, "Word", "Alt"}, FindCase{"Word", 100, "Word", "Neu"},
                      FindCase{"word", 100, nullptr, ""}, FindCase{"NoDigit", 1, nullptr, ""},
                      FindCase{"Ignored", 1, nullptr, ""}));

TEST(BitNames, LanguagesFillTheirNamesAndFallBackToGerman)
{
    CBitValues table = loaded();
    // Entries keep document order: 0 Stream0Alarm, 1 Word up to 99, 2 Word from 100, 3 Quiet, 4
    // Stop.
    ASSERT_EQ(table.size(), 5u); // the doubled Word and NoDigit are not entries
    const CBitNames& stream = table.at(0);
    // Index 6 is the '0' in "Stream0Alarm": S=0, t=1, r=2, e=3, a=4, m=5.
    EXPECT_EQ(stream.digitPosition, 6);
    EXPECT_TRUE(stream.red[0]);
    EXPECT_FALSE(stream.red[1]);
    // Language 1 gives the English name. Bit 1 has no English name and falls back to German.
    // Language 2 has no names of its own, so bit 0 falls back to German too. Bit 16 and bit -1
    // give an empty string.
    EXPECT_EQ(CBitValues::bitName(stream, 0, 1), "Alarm EN");
    EXPECT_EQ(CBitValues::bitName(stream, 1, 1), "Nur deutsch");
    EXPECT_EQ(CBitValues::bitName(stream, 0, 2), "Alarm");
    EXPECT_EQ(CBitValues::bitName(stream, 16, 0), "");
    EXPECT_EQ(CBitValues::bitName(stream, -1, 0), "");
    // "x" is not a number: the English entry for 0..99 is the German one, whose name it sets.
    EXPECT_EQ(CBitValues::bitName(table.at(1), 0, 1), "Old");
    const CBitNames& stop = table.at(4);
    EXPECT_EQ(stop.names[0][2], "Zwei");
    // "Vier" comes after the out-of-range bit 16 in the document, yet bit 4 is expected empty.
    EXPECT_EQ(stop.names[0][4], "");
    EXPECT_FALSE(table.at(3).status);
    EXPECT_TRUE(table.at(0).status);
}

TEST(BitNames, StatusWordsOfAVersionAndTheirDisplayNames)
{
    CVariableMatrix matrix;
    TempDir dir;
    writeBytes(dir / "bitnames_de.xml", kGerman);
    std::vector<Row> rows;
    // The first character is '1', so rows are added in the order 1, 0, 2, X. Register and
    // coordinate come from the running row count (10..13, 1.1.1..1.1.4). The streams array must
    // therefore be indexed by digit, not by row order.
    for (char stream : std::string("102X")) {
        Row r{.reg = std::to_string(10 + rows.size()), .coord = "1.1." + std::to_string(1 + rows.size()),
              .macro = std::string("Stream") + stream + "Alarm", .count = "1", .type = "Integer", .format = "%04X",
              .de = std::string("Alarm Pfad - ") + stream, .en = std::string("Alarm PFAD") + stream};
        rows.push_back(r);
    }
    rows.push_back(Row{.reg = "50", .coord = "1.0.5", .macro = "Quiet", .count = "1", .type = "Integer", .de = "Leise"});
    rows.push_back(Row{.reg = "51", .coord = "1.0.9", .macro = "Word", .count = "1", .type = "Integer", .de = "Wort"});
    installMatrix(dir.path(), 300, source22(rows));
    sMatrixFolders folders{dir.path(), (std::filesystem::path(dir.path()) / "data").string()};
    matrix.load(folders);
    const CDeviceWerte& version = *matrix.version(300);

    // Without the status filter every entry with a row in version 300 appears, in table order.
    // Stop has no row, so it is missing. Word resolves to its firstver=100 entry.
    auto all = matrix.bitValues().statusWords(version, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].entry->macro, "Stream0Alarm");
    EXPECT_EQ(all[0].streams[0], matrix.find(nullptr, "Stream0Alarm"));
    EXPECT_EQ(all[0].streams[1], matrix.find(nullptr, "Stream1Alarm"));
    EXPECT_EQ(all[0].streams[2], matrix.find(nullptr, "Stream2Alarm"));
    EXPECT_EQ(all[0].streams[3], nullptr); // "X" is no stream digit
    EXPECT_EQ(all[1].entry->macro, "Word");
    EXPECT_EQ(all[1].entry->names[0][0], "Neu");
    EXPECT_EQ(all[2].entry->macro, "Quiet");

    // With the filter on, Quiet (status="false") drops out, leaving Stream0Alarm and Word.
    auto status = matrix.bitValues().statusWords(version, true);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[1].entry->macro, "Word");

    CMatrixTexts texts(matrix);
    // The row texts are "Alarm Pfad - 0" and "Alarm PFAD0", while the expected display names omit
    // the stream part. Word shows its row text instead.
    EXPECT_EQ(texts.displayName(all[0]), "Alarm Pfad");
    EXPECT_EQ(texts.displayName(all[1]), "Wort");
    matrix.setLanguage(1);
    EXPECT_EQ(texts.displayName(all[0]), "Alarm PFAD"); // text 867 matched ignoring case
    // No English bit-name file is installed, so bit 1 in language 1 falls back to the German name.
    EXPECT_EQ(texts.bitName(*all[0].entry, 1), "Nur deutsch");
}
