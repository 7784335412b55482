// The check of a user Modbus list against a device's variables, and the editing commands Sort,
// Def and Enum, as tables of rows and what each cell must show.
#include "core/base/Texts.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/usermodbus/CUsrMblList.h"
#include "core/usermodbus/UsrMblFile.h"
#include "core/usermodbus/UsrMblTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qrn {
namespace {

// A device with a few variables of every type.
UsrMblLookup testDevice()
{
    // std::less<> lets find take the string_view from the lookup without building a string. Each
    // entry gives register, value type and display name, and Menu1 is a Head entry.
    static const std::map<std::string, sUsrMblVariable, std::less<>> variables{
        {"Ho_S1", {510, EValueType::Float, "Brennwert S1"}},
        {"Counter", {900, EValueType::Integer, "Zähler"}},
        {"Mode", {100, EValueType::Menue, "Betriebsart"}},
        {"LongV", {600, EValueType::Long, "Langer Wert"}},
        {"Now", {700, EValueType::Unixtime, "Uhrzeit"}},
        {"Big", {800, EValueType::Double, "Doppelt"}},
        {"Messort", {300, EValueType::Text, "Messort"}},
        {"Serial", {1000, EValueType::Code, "Seriennummer"}},
        {"Menu1", {0, EValueType::Head, "Menü 1"}},
    };
    // The static map is used without being captured. Macros not in the map give nullopt, so they
    // are reported as unknown.
    return [](std::string_view macro) -> std::optional<sUsrMblVariable> {
        auto it = variables.find(macro);
        return it == variables.end() ? std::nullopt : std::optional(it->second);
    };
}

// Every row gets the same macro and an empty name, so only register and type differ between the
// check cases.
std::vector<sUsrMblRow> rowsOf(std::initializer_list<std::pair<const char*, const char*>> registerAndType,
                               const char* macro = "Ho_S1")
{
    std::vector<sUsrMblRow> rows;
    for (const auto& [reg, type] : registerAndType)
        rows.push_back({reg, macro, type, ""});
    return rows;
}

// Marks per row: 'r' register invalid, 'o' overlapping, 'm' macro unknown, 't' type invalid,
// '.' valid.
std::string marksOf(const CUsrMblList& list)
{
    std::string out;
    for (const sUsrMblRowState& s : list.states()) {
        if (!out.empty())
            out += ' ';
        std::string m;
        if (!s.registerValid)
            m += 'r';
        if (s.overlapping)
            m += 'o';
        if (!s.macroKnown)
            m += 'm';
        if (!s.typeValid)
            m += 't';
        // A row without a fault shows '.', and rows are separated by one blank, so "o o" means
        // that both rows of a pair overlap.
        out += m.empty() ? "." : m;
    }
    return out;
}

struct CheckCase {
    const char* what;
    std::vector<sUsrMblRow> rows;
    const char* marks;
};

class UsrMblCheck : public ::testing::TestWithParam<CheckCase> {};

// allValid must be true exactly when the marks hold only dots and blanks.
TEST_P(UsrMblCheck, MarksTheCellsThatAreWrong)
{
    CUsrMblList list(testDevice());
    list.setRows(GetParam().rows);
    EXPECT_EQ(marksOf(list), GetParam().marks) << GetParam().what;
    EXPECT_EQ(list.allValid(), std::string(GetParam().marks).find_first_not_of(". ") == std::string::npos);
}

// Widths follow the type letter: i and M take 1 register, f, l and Z take 2, d takes 4, S and C
// take 20. A row is compared only with its valid neighbour, and a conflict marks both rows. For
// 100 f followed by 101 i, 101 is less than 100+2, so both rows get 'o'. The whole width must fit
// below 65536: 65532 d ends at 65535, while 65535 f does not fit.
INSTANTIATE_TEST_SUITE_P(
    Rows, UsrMblCheck,
    ::testing::Values(
        CheckCase{"a float occupies two registers", rowsOf({{"100", "f"}, {"101", "i"}}), "o o"},
        CheckCase{"the next free register", rowsOf({{"100", "f"}, {"102", "i"}}), ". ."},
        CheckCase{"a string occupies twenty", rowsOf({{"0", "S"}, {"19", "i"}}), "o o"},
        CheckCase{"behind a string", rowsOf({{"0", "S"}, {"20", "i"}}), ". ."},
        CheckCase{"a double occupies four", rowsOf({{"10", "d"}, {"13", "M"}, {"14", "l"}}), "o o ."},
        CheckCase{"falling order", rowsOf({{"200", "i"}, {"100", "i"}}), "o o"},
        CheckCase{"gaps are fine", rowsOf({{"1", "Z"}, {"500", "C"}, {"5000", "i"}}), ". . ."},
        CheckCase{"only neighbours are compared", rowsOf({{"100", "i"}, {"abc", "i"}, {"50", "i"}}), ". r ."},
        CheckCase{"an invalid type gives no width", rowsOf({{"100", "x"}, {"100", "i"}}), "t ."},
        CheckCase{"register range", rowsOf({{"0", "i"}, {"65535", "i"}}), ". ."},
        CheckCase{"above the range", rowsOf({{"65536", "i"}}), "r"},
        CheckCase{"below the range", rowsOf({{"-1", "i"}}), "r"},
        CheckCase{"a float cannot start at the last register", rowsOf({{"65535", "f"}}), "r"},
        CheckCase{"a double ends at the last register", rowsOf({{"65532", "d"}}), "."},
        CheckCase{"blanks around a number", rowsOf({{" 12 ", " f "}}), "."},
        CheckCase{"text after the number", rowsOf({{"12 x", "f"}}), "r"},
        CheckCase{"two numbers", rowsOf({{"12 13", "f"}}), "r"},
        CheckCase{"an empty register", rowsOf({{"", "f"}}), "r"},
        CheckCase{"the first character names the type", rowsOf({{"1", "float"}}), "."},
        CheckCase{"letters are case-sensitive", rowsOf({{"1", "F"}, {"3", "m"}}), "t t"},
        CheckCase{"an empty type", rowsOf({{"1", ""}}), "t"},
        CheckCase{"an unknown macro", rowsOf({{"1", "i"}}, "Nope"), "m"},
        CheckCase{"macros are case-sensitive", rowsOf({{"1", "i"}}, "ho_s1"), "m"},
        CheckCase{"all wrong at once", rowsOf({{"x", "?"}}, "Nope"), "rmt"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each marked cell has its own message. Row 2 overlaps row 1's float, which takes 100 and 101, so
// only its register cell gets a message, and the name column never has one.
TEST(UsrMblList, EachMarkedCellHasItsMessage)
{
    CUsrMblList list(testDevice());
    list.setRows({{"70000", "Nope", "q", ""}, {"100", "Ho_S1", "f", ""}, {"101", "Ho_S1", "f", ""}});
    EXPECT_EQ(list.cellMessage(0, kUsrMblRegister), "Register muss zwischen 0 und 65535 liegen");
    EXPECT_EQ(list.cellMessage(0, kUsrMblMacro), "Makro Nope nicht gefunden");
    EXPECT_EQ(list.cellMessage(0, kUsrMblType),
              "gültige Typen ,Register: i(nteger),1 M(enu),1 f(loat),2 l(ong),2 Z(eit),2 d(ouble),4 "
              "S(tring),20 C(ode),20 ");
    EXPECT_EQ(list.cellMessage(2, kUsrMblRegister), "Register doppelt belegt oder falsch sortiert");
    EXPECT_EQ(list.cellMessage(2, kUsrMblMacro), "");
    EXPECT_EQ(list.cellMessage(2, kUsrMblType), "");
    EXPECT_EQ(list.cellMessage(2, kUsrMblName), "");
}

// Names always come from the lookup: the text in the file is replaced, an unknown macro gets an
// empty name, a new macro brings its name, and writing to the name cell has no effect.
TEST(UsrMblList, NamesComeFromTheMatrixNotFromTheFile)
{
    CUsrMblList list(testDevice());
    const sUsrMblParse parse = ParseUsrMblFile("510;Ho_S1;f;Falscher Name\n1;Nope;i;Was auch immer\n", "x");
    list.setRows(parse.rows);
    EXPECT_EQ(list.rows()[0].name, "Brennwert S1");
    EXPECT_EQ(list.rows()[1].name, "");
    list.setCell(1, kUsrMblMacro, "Counter");
    EXPECT_EQ(list.rows()[1].name, "Zähler");
    list.setCell(1, kUsrMblName, "ignored");
    EXPECT_EQ(list.rows()[1].name, "Zähler") << "the name column is not the user's";
}

// Def fills register and type from the variable only where the cell is not already valid, so 2000
// and the "i" given to Mode stay. The Head entry gets register 0 but no type letter, and the
// unknown macro gets neither.
TEST(UsrMblList, DefGivesKnownVariablesTheirOwnRegisterAndType)
{
    CUsrMblList list(testDevice());
    for (const char* macro : {"Ho_S1", "Counter", "Mode", "LongV", "Now", "Big", "Messort", "Serial", "Menu1", "Nope"})
        list.append(macro);
    list.setCell(1, kUsrMblRegister, "2000"); // a valid register stays
    list.setCell(2, kUsrMblType, "i");        // so does a valid type
    list.applyDefaults();
    std::vector<std::string> cells;
    for (const sUsrMblRow& row : list.rows())
        cells.push_back(row.registerText + ":" + row.typeText);
    EXPECT_EQ(cells, (std::vector<std::string>{"510:f", "2000:i", "100:i", "600:l", "700:Z", "800:d", "300:S", "1000:C",
                                               "0:", ":"}));
}

// Each later row gets the previous register plus the previous row's width: 5 f gives 7, then 8,
// then 8+4=12, then 12+20=32. A register that was already there, like "1", is overwritten. When
// the first register is not a number, nothing changes. After a row with an invalid type, the next
// row is left empty. 65530+4=65534 is written, but 65538 is above the range and stays empty.
TEST(UsrMblList, EnumNumbersOnFromEachEntrysWidth)
{
    struct Case {
        std::vector<sUsrMblRow> rows;
        std::vector<std::string> registers;
    };
    const std::vector<Case> cases{
        {rowsOf({{"0", "S"}, {"", "i"}}), {"0", "20"}},
        {rowsOf({{"5", "f"}, {"x", "i"}, {"", "d"}, {"1", "C"}, {"", "i"}}), {"5", "7", "8", "12", "32"}},
        {rowsOf({{"abc", "f"}, {"9", "i"}}), {"abc", "9"}},
        {rowsOf({{"100", "f"}, {"", "?"}, {"", "i"}}), {"100", "102", ""}},
        {rowsOf({{"65530", "d"}, {"", "d"}, {"", "i"}}), {"65530", "65534", ""}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CUsrMblList list(testDevice());
        list.setRows(cases[i].rows);
        list.enumerate();
        std::vector<std::string> registers;
        for (const sUsrMblRow& row : list.rows())
            registers.push_back(row.registerText);
        EXPECT_EQ(registers, cases[i].registers) << "case " << i;
    }
}

// Rows with numeric registers come first, in rising order, and equal registers keep their order (C
// before E). Rows without a number follow in their old order. C and E share 100, so both get 'o'.
// Every macro here is unknown to the test device, hence the 'm' marks.
TEST(UsrMblList, SortPutsRowsWithoutRegisterLast)
{
    CUsrMblList list(testDevice());
    list.setRows({{"300", "A", "i", ""}, {"abc", "B", "i", ""}, {"100", "C", "i", ""}, {"", "D", "i", ""}, {"100", "E", "f", ""}});
    list.sortByRegister();
    std::string order;
    for (const sUsrMblRow& row : list.rows())
        order += row.macro;
    EXPECT_EQ(order, "CEABD");
    EXPECT_EQ(marksOf(list), "om om m rm rm");
}

TEST(UsrMblList, RowsMoveAndGo)
{
    auto order = [](const CUsrMblList& list) {
        std::string out;
        for (const sUsrMblRow& row : list.rows())
            out += row.macro;
        return out;
    };
    CUsrMblList list(testDevice());
    list.setRows({{"", "A", "", ""}, {"", "B", "", ""}, {"", "C", "", ""}, {"", "D", "", ""}});
    // move inserts the rows listed before the given index of the current list, in the order they
    // are listed. So {2, 0} at 1 turns BCDA into DBCA.
    list.move({3}, 0);
    EXPECT_EQ(order(list), "DABC");
    list.move({0, 1}, 4);
    EXPECT_EQ(order(list), "BCDA");
    list.move({2, 0}, 1);
    EXPECT_EQ(order(list), "DBCA");
    // Repeated and unsorted indices are accepted: rows 0 and 3 go, and the row states shrink with
    // the rows.
    list.remove({3, 0, 3});
    EXPECT_EQ(order(list), "BC");
    EXPECT_EQ(list.states().size(), 2u);
}

// The lookup over the shipped matrix: Def takes the descriptor's own register and type.
TEST(UsrMblList, ChecksAgainstTheShippedMatrix)
{
    // The process id keeps this app-data folder apart from other runs, and it is removed at the
    // end.
    const auto appData = std::filesystem::temp_directory_path() / ("qrn-usrmbl-" + std::to_string(::getpid()));
    CVariableMatrix matrix;
    matrix.load(sMatrixFolders{std::string(QRN_BINARY_DIR) + "/stage", appData.string()});
    ASSERT_GT(matrix.versionCount(), 0u);
    // The last version of the matrix and its first Float variable give a real descriptor to
    // compare Def against.
    const CDeviceWerte& version = matrix.versionAt(matrix.versionCount() - 1);
    const sMatrixDevice device{&version, version.versionNumber, false};
    const CDeviceValue* sample = nullptr;
    for (const CDeviceValue* value : version.descriptors)
        if (value->type == EValueType::Float && !sample)
            sample = value;
    ASSERT_NE(sample, nullptr);

    CUsrMblList list(MatrixUsrMblLookup(matrix, device));
    list.append(sample->macro);
    list.append("NoSuchMacroAnywhere");
    list.applyDefaults();
    EXPECT_EQ(list.rows()[0].registerText, std::to_string(sample->registerNo));
    EXPECT_EQ(list.rows()[0].typeText, "f");
    EXPECT_EQ(list.rows()[0].name, sample->texts[0]);
    // The unknown macro gets no register and no type from Def, so all three of its cells are
    // marked.
    EXPECT_EQ(marksOf(list), ". rmt");
    std::filesystem::remove_all(appData);
}

} // namespace
} // namespace qrn
