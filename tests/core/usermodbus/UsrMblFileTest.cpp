// The list file "usrmbl.csv": what reads as entries, which line a syntax error names, and that
// written lists read back as they were.
#include "core/base/Texts.h"
#include "core/usermodbus/UsrMblFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace {

// Only register, macro and type are compared. The name field of a line is left out, since names
// come from the device's variables.
struct Entry {
    std::string reg, macro, type;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> entriesOf(const sUsrMblParse& parse)
{
    std::vector<Entry> out;
    for (const sUsrMblRow& row : parse.rows)
        out.push_back({row.registerText, row.macro, row.typeText});
    return out;
}

// An errorLine of 0 means the parse must succeed with exactly these entries. Any other value is
// the 1-based line the error must name.
struct ParseCase {
    const char* what;
    std::string file;
    std::vector<Entry> entries; // when errorLine is 0
    int errorLine = 0;
};

class UsrMblParse : public ::testing::TestWithParam<ParseCase> {};

// A syntax error gives all or nothing: the message names the source text passed in and the line,
// and no row is kept.
TEST_P(UsrMblParse, ReadsEntriesOrNamesTheFirstBadLine)
{
    const ParseCase& c = GetParam();
    const sUsrMblParse parse = ParseUsrMblFile(c.file, "liste.csv");
    EXPECT_EQ(parse.errorLine, c.errorLine) << c.what;
    if (c.errorLine == 0) {
        EXPECT_EQ(parse.error, "") << c.what;
        EXPECT_EQ(entriesOf(parse), c.entries) << c.what;
    } else {
        EXPECT_EQ(parse.error, "liste.csv Syntaxfehler Zeile " + std::to_string(c.errorLine)) << c.what;
        EXPECT_TRUE(parse.rows.empty()) << c.what << ": nothing is loaded";
    }
}

// A macro of exactly the maximum length, so the cases below can show that it is accepted and one
// more character is not.
const std::string kLongMacro(kUsrMblMaxMacroLength, 'M');

// Taken together: blanks around fields are trimmed, and whatever follows the type is not part of
// the entry. A comment is a line whose first character is ';'. Blank and comment lines still count
// toward the line number. The type is the single character after the second separator. A negative
// register still parses.
INSTANTIATE_TEST_SUITE_P(
    Lines, UsrMblParse,
    ::testing::Values(
        ParseCase{"an entry with its name", "100;Ho_S1;f;Brennwert\n", {{"100", "Ho_S1", "f"}}},
        ParseCase{"blanks around the separators", "  100 ;\tHo_S1  ; f ;x\n", {{"100", "Ho_S1", "f"}}},
        ParseCase{"CR LF line ends", "1;A;i\r\n2;B;M\r\n", {{"1", "A", "i"}, {"2", "B", "M"}}},
        ParseCase{"no line end after the last line", "1;A;i\n2;B;M", {{"1", "A", "i"}, {"2", "B", "M"}}},
        ParseCase{"blank lines are skipped", "\n1;A;i\n   \r\n\t\n2;B;f\n\n", {{"1", "A", "i"}, {"2", "B", "f"}}},
        ParseCase{"a comment line", ";Register;Makro;Typ\n1;A;i\n", {{"1", "A", "i"}}},
        ParseCase{"an empty file", "", {}},
        ParseCase{"the highest register", "65535;A;i\n", {{"65535", "A", "i"}}},
        ParseCase{"a negative register reads (the check marks it)", "-1;A;i\n", {{"-1", "A", "i"}}},
        ParseCase{"a macro of the longest length", "1;" + kLongMacro + ";i\n", {{"1", kLongMacro, "i"}}},
        ParseCase{"the type is the character after the separator", "1;A;;\n", {{"1", "A", ";"}}},
        ParseCase{"8-bit text in the device's code page", "1;W\x81rze;\x84\n", {{"1", "W\xC3\xBCrze", "\xC3\xA4"}}},
        ParseCase{"the third line lacks the type letter", "1;A;i\n2;B;f\n3;C\n", {}, 3},
        ParseCase{"nothing after the last separator", "1;A;\n", {}, 1},
        ParseCase{"a comment counts for the line number", ";c\n1;A;i\n;c\n4;B\n", {}, 4},
        ParseCase{"a blank line counts for the line number", "1;A;i\n\n3;B\n", {}, 3},
        ParseCase{"a register above 65535", "65536;A;i\n", {}, 1},
        ParseCase{"a register beyond any int", "99999999999999999999;A;i\n", {}, 1},
        ParseCase{"no register", "x;A;i\n", {}, 1},
        ParseCase{"no macro", "1;;i\n", {}, 1},
        ParseCase{"a blank inside the macro", "1;Ho S1;f\n", {}, 1},
        ParseCase{"a macro one longer than the longest", "1;" + kLongMacro + "X;i\n", {}, 1},
        ParseCase{"a comment must start the line", " ;c\n", {}, 1},
        ParseCase{"a huge macro in a downloaded file", "1;" + std::string(1 << 20, 'A') + ";f\n", {}, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each row becomes register;macro;type;name with '\n', and the text is converted to the device's
// code page.
TEST(UsrMblWrite, WritesOneLinePerRowInTheDeviceCodePage)
{
    const std::vector<sUsrMblRow> rows{{"100", "Ho_S1", "f", "Brennwert S1"},
                                       {"102", "T_Col", "d", "Säulentemperatur °C"}};
    EXPECT_EQ(WriteUsrMblFile(rows), "100;Ho_S1;f;Brennwert S1\n102;T_Col;d;S\x84ulentemperatur \xF8" "C\n");
}

// Writing trims " 7 " to "7" and writes '?' for an empty register or type and for a character it
// has no byte for. "float" becomes its first character. The ';' of "B;C" is dropped, and the
// newline inside a cell becomes a blank.
TEST(UsrMblWrite, RowsStillBeingTypedAreKeptAsTyped)
{
    // Saving locally is always possible: what reads back as a row comes back, the rest is named
    // by its line, and no line break or separator of a cell can split an entry.
    const std::vector<sUsrMblRow> rows{{" 7 ", "A", "", "x"},
                                       {"abc", "B;C", "float", "two\nlines"},
                                       {"", "D", "i", "€ 5"}};
    const std::string file = WriteUsrMblFile(rows);
    EXPECT_EQ(file, "7;A;?;x\nabc;BC;f;two lines\n?;D;i;? 5\n");
    const sUsrMblParse back = ParseUsrMblFile(file, "f");
    EXPECT_EQ(back.errorLine, 2);
}

TEST(UsrMblWrite, ValidListsReadBackUnchanged)
{
    // The names are empty, so whole rows, name included, compare equal after the round trip.
    const std::vector<sUsrMblRow> rows{{"0", "Messort", "S", ""}, {"20", "Ho_S1", "f", ""}, {"65535", "X", "i", ""}};
    const sUsrMblParse back = ParseUsrMblFile(WriteUsrMblFile(rows), "f");
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.rows, rows);
}

} // namespace
} // namespace qrn
