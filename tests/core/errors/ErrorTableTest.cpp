/*
 * Exercises CErrorTable's parser for the semicolon-separated error file and CActiveErrors' mapping
 * of register bits to error numbers. Each line carries number, class, name and three texts indexed
 * 0 to 2, each trimmed of blanks. Text falls back to a generated message when a text is empty or
 * the number has no line, and kNoData has a fixed communication-error text. Bad lines are reported
 * by file line number while good lines still load, and a file without byte-order mark loads
 * nothing. CActiveErrors lists only numbers with a defined line, and an unreadable register or
 * failed read reduces the list to kNoData.
 */
#include "core/errors/CErrorTable.h"

#include "core/base/TextCodec.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

// The file as the device maker ships it: UTF-16LE with byte-order mark.
std::string utf16File(const std::string& utf8, bool bom = true)
{
    // The two bytes are the UTF-16LE byte-order mark; passing bom = false builds a file the parser
    // must reject.
    std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
    // convertText's result is dereferenced directly, so the helper assumes the conversion
    // succeeds.
    return bytes + *convertText(utf8, "UTF-8", "UTF-16LE");
}

} // namespace

TEST(CErrorTable, ParsesFieldsAndFillsDefaultTexts)
{
    CErrorTable table;
    auto load = table.Parse(utf16File("# comment\r\n"
                                      "37; W ;ERR_X; Trägergas niedrig ;Carrier gas low;\r\n"
                                      "40;E;ERR_Y;Säule;Column;Колонка\r\n"),
                            "gcfeh.csv");
    // The comment line is skipped and not counted, so two data lines give linesRead 2.
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.linesRead, 2);
    EXPECT_TRUE(table.Entry(37).defined);
    EXPECT_EQ(table.Entry(37).errorClass, u'W');
    // Blanks around fields are trimmed: " W " becomes class 'W' and the German text loses its
    // outer spaces.
    EXPECT_EQ(table.Text(37, 0), "Trägergas niedrig");
    EXPECT_EQ(table.Text(37, 2), "Error 37 (no text)");
    EXPECT_EQ(table.Text(40, 2), "Колонка");
    EXPECT_EQ(table.Text(41, 0), "Fehler 41 (kein Text)");
    EXPECT_EQ(table.Text(CErrorTable::kNoData, 0), "Kommunikationsfehler (Modbus)");
    // 1536 lies outside the default table, so it gets no text at all, not even a default.
    EXPECT_EQ(table.Text(1536, 0), "");
    EXPECT_EQ(table.FindByName("ERR_Y"), 40);
    EXPECT_EQ(table.FindByName("ERR_Z"), -1);
}

TEST(CErrorTable, LineEndsOfEveryKindAndTextAfterTheLastOne)
{
    // The three texts use LF, CR and CRLF. The first has no line end after its last line, which
    // must still be read.
    for (const char* text : {"1;E;A;a;a;a\n2;E;B;b;b;b", "1;E;A;a;a;a\r2;E;B;b;b;b\r", "1;E;A;a;a;a\r\n2;E;B;b;b;b\r\n"}) {
        CErrorTable table;
        auto load = table.Parse(utf16File(text), "f");
        EXPECT_TRUE(load.ok) << text;
        EXPECT_TRUE(table.Entry(1).defined && table.Entry(2).defined) << text;
    }
}

TEST(CErrorTable, ABadLineIsReportedAndTheRestStillLoads)
{
    CErrorTable table;
    auto load = table.Parse(utf16File("1;E;A;a;a;a\r\n"
                                      "2;E;B\r\n"          // too few fields
                                      "x;E;C;c;c;c\r\n"    // not a number
                                      "1536;E;D;d;d;d\r\n" // outside the global table
                                      "5;E;E;e;e;e\r\n"),
                            "gcfeh.csv");
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.problems, (std::vector<std::string>{"gcfeh.csv Syntaxfehler Zeile 2", "gcfeh.csv Syntaxfehler Zeile 3",
                                                       "gcfeh.csv Syntaxfehler Zeile 4"}));
    EXPECT_EQ(load.Report(), "gcfeh.csv Syntaxfehler Zeile 2\ngcfeh.csv Syntaxfehler Zeile 3\n"
                             "gcfeh.csv Syntaxfehler Zeile 4")
        << "one text for the whole file";
    EXPECT_TRUE(table.Entry(1).defined);
    EXPECT_TRUE(table.Entry(5).defined);

    // The same 1536 line is accepted by a table built with kReaderSize, so the number limit comes
    // from the size given to the constructor.
    CErrorTable reader(CErrorTable::kReaderSize);
    EXPECT_TRUE(reader.Parse(utf16File("1536;E;D;d;d;d"), "f").ok) << "the dashboard's table is larger";
}

TEST(CErrorTable, WithoutByteOrderMarkNothingLoads)
{
    CErrorTable table;
    // Without the mark the whole input is refused with one problem, and no line is parsed.
    auto load = table.Parse("1;E;A;a;a;a\r\n", "f");
    EXPECT_EQ(load.problems, std::vector<std::string>{"BOM fehlt"});
    EXPECT_FALSE(table.Entry(1).defined);
    // A path that cannot be opened also gives ok false.
    EXPECT_FALSE(table.Load("/nonexistent/gcfeh.csv").ok);
}

TEST(CErrorTable, TextVariablesAppearInBothColumnsWhateverTheMatrixVersion)
{
    // Whether a version has the variable is the holder's business: the file is the same for all.
    CErrorTable table;
    // A text starting with '#' names a text variable. The first two text columns must agree while
    // the third may differ; a disagreement is a syntax error that leaves the entry undefined.
    auto load = table.Parse(utf16File("10;A;USR1;#UserAlarmText1;#UserAlarmText1;#UserAlarmText1\r\n"
                                      "11;A;USR2;#UserAlarmText2;#UserAlarmText2;x\r\n"
                                      "12;A;USR3;#UserAlarmText1;other;x\r\n"),
                            "f");
    EXPECT_EQ(load.problems, std::vector<std::string>{"f Syntaxfehler Zeile 3"});
    EXPECT_EQ(table.Entry(10).textVariable, "UserAlarmText1");
    EXPECT_EQ(table.Entry(11).textVariable, "UserAlarmText2");
    EXPECT_FALSE(table.Entry(12).defined);
    // The two accepted lines contribute their variable names in line order; the rejected line adds
    // none.
    EXPECT_EQ(table.TextVariables(), (std::vector<std::string>{"UserAlarmText1", "UserAlarmText2"}));
}

TEST(CActiveErrors, RegisterBitsBecomeErrorNumbersWhenDefined)
{
    CErrorTable table;
    table.Parse(utf16File("32;E;A;a;a;a\r\n34;E;B;b;b;b\r\n"), "f");
    CActiveErrors active;
    // Register 2 with 0x0005 sets bits 0 and 2, which are errors 2·16+0 = 32 and 2·16+2 = 34. The
    // second argument marks the read as successful.
    active.Evaluate({0, 0, 0x0005}, true);
    EXPECT_TRUE(active.IsActive(32));
    EXPECT_TRUE(active.IsActive(34));
    EXPECT_EQ(active.All(table), (std::vector<int>{32, 34}));
    // 0x0007 adds bit 1, error 33, which has no line. All filters through the table, so the list
    // stays {32, 34}.
    active.Evaluate({0, 0, 0x0007}, true);
    EXPECT_EQ(active.All(table), (std::vector<int>{32, 34})) << "bit 33 has no line: not listed";
}

TEST(CActiveErrors, UnreadableDeviceShowsOnlyTheCommunicationError)
{
    CErrorTable table;
    table.Parse(utf16File("0;E;A;a;a;a\r\n"), "f");
    CActiveErrors active;
    // std::nullopt in any register counts as unreadable, so kNoData replaces error 0 even though
    // register 0 has bit 0 set.
    active.Evaluate({1, std::nullopt}, true);
    EXPECT_EQ(active.All(table), std::vector<int>{CErrorTable::kNoData});
    // With false as second argument the register values are ignored and only kNoData is listed.
    active.Evaluate({1, 0}, false);
    EXPECT_EQ(active.All(table), std::vector<int>{CErrorTable::kNoData});
    active.Evaluate({}, false);
    EXPECT_EQ(active.All(table), std::vector<int>{CErrorTable::kNoData}) << "even without error registers";
    // Once a full read succeeds again, the earlier kNoData is gone and error 0 shows.
    active.Evaluate({1, 0}, true);
    EXPECT_EQ(active.All(table), std::vector<int>{0});
}
