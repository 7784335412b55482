/*
 * Feeds matrix versions written as readable text through CMatrixBuilder and checks the descriptors
 * that result. Covered areas: the 22-, 20- and 18-column layouts, rows that fail the whole
 * version, display formats checked against the value type, merging equal rows across versions into
 * one descriptor or a ring of variants, unit references, the 32-version limit, head grouping by
 * coordinate, and the file's byte order mark and line end. build() turns a thrown CMatrixLoadError
 * into its message and returns an empty string on success. Because the state lives in the matrix,
 * calling build() twice on one matrix adds to the versions already there.
 */
#include "MatrixTestSupport.h"

#include "core/matrix/CMatrixLoadError.h"
#include "core/matrix/CMatrixTexts.h"

using namespace qrn;
using namespace qrn::test;

namespace {

// Builds a matrix from versions given as readable text; returns the error text, empty on success.
std::string build(CVariableMatrix& matrix, const std::vector<std::pair<int, std::string>>& versions)
{
    // The builder writes into matrix. A second build() on the same matrix therefore continues from
    // the versions already added, which the 33rd-version test relies on.
    CMatrixBuilder builder(matrix);
    try {
        // The first failing version throws, which stops the loop; versions added before it stay in
        // the matrix.
        for (const auto& [number, text] : versions)
            builder.addVersionUtf8(number, "/m/" + matrixFileName(number, 's'), text);
    } catch (const CMatrixLoadError& error) {
        return error.what();
    }
    return {};
}

sMatrixDevice deviceOn(const CVariableMatrix& matrix, int number)
{
    return {matrix.version(number), number, false};
}

} // namespace

TEST(MatrixLayouts, TwentyColumnsOfAnOldVersionCopyEnglishIntoTheRussianColumns)
{
    // Version 12 in the 20-column Russian layout. The Russian slots (index 2) of options and texts
    // are expected to hold the English menu and text. The two access letters come from their own
    // columns. The description stays empty.
    Row menu{.reg = "10", .coord = "1.1.2", .macro = "Mode", .count = "1", .type = "Menue", .access = "C",
             .alternate = "A", .format = "{Aus|Ein}", .menuEn = "{Off|On}", .de = "Modus", .en = "Mode"};
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{12, source({menu.line20Russian()})}}), "");
    const CDeviceValue* value = matrix.find(nullptr, "Mode");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->options[2], (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(value->texts[2], "Mode");
    EXPECT_EQ(value->accessKind->letter, 'C');
    EXPECT_EQ(value->alternateAccessKind->letter, 'A');
    EXPECT_EQ(value->description, "");
    EXPECT_EQ(value->textColumn14, "t14");
}

TEST(MatrixLayouts, TwentyColumnsOfANewVersionLackTheAccessColumns)
{
    Row row{.access = "E", .description = "Beschreibung"};
    CVariableMatrix matrix;
    // In this layout the alternate access kind is expected to be the very same object as the
    // access kind. The Russian text comes from its own column.
    ASSERT_EQ(build(matrix, {{300, source({row.line20Kinds()})}}), "");
    const CDeviceValue* value = matrix.find(nullptr, "Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->accessKind->letter, 'E');
    EXPECT_EQ(value->alternateAccessKind, value->accessKind);
    EXPECT_EQ(value->hexValue, 0x1Fu);
    EXPECT_EQ(value->texts[2], "Значение");
    EXPECT_EQ(value->description, "Beschreibung");
}

TEST(MatrixLayouts, EighteenColumnsLackAccessAndRussianColumns)
{
    Row row{.access = "N", .description = "Text"};
    CVariableMatrix matrix;
    // Eighteen columns: both access kinds read 'N'. The Russian slot holds "Value".
    ASSERT_EQ(build(matrix, {{500, source({row.line18()})}}), "");
    const CDeviceValue* value = matrix.find(nullptr, "Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->accessKind->letter, 'N');
    EXPECT_EQ(value->alternateAccessKind->letter, 'N');
    EXPECT_EQ(value->texts[2], "Value");
    EXPECT_EQ(value->description, "Text");
}

TEST(MatrixRows, RegisterDropsRowOnlyAt65535)
{
    // 65535 is the one register value that drops its row without error. 65534 is kept, so exactly
    // one descriptor remains.
    Row dropped{.reg = "65535", .macro = "Gone"};
    Row kept{.reg = "65534", .coord = "1.1.2", .macro = "Kept"};
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{300, source22({dropped, kept})}}), "");
    EXPECT_EQ(matrix.find(nullptr, "Gone"), nullptr);
    ASSERT_NE(matrix.find(nullptr, "Kept"), nullptr);
    EXPECT_EQ(matrix.descriptorCount(), 1u);
}

struct BadRowCase {
    const char* name;
    Row row;
    const char* message;
};

class MatrixBadRow : public ::testing::TestWithParam<BadRowCase> {};

TEST_P(MatrixBadRow, FailsTheLoadWithItsMessage)
{
    CVariableMatrix matrix;
    // The good row comes first. Any bad row fails the whole version, and nothing partial is
    // reported.
    Row good{.reg = "1", .coord = "1.1.1", .macro = "Good"};
    std::string error = build(matrix, {{300, source22({good, GetParam().row})}});
    EXPECT_EQ(error, GetParam().message);
}

// Most faults give one generic message naming the file. Menu faults report the offending menu text
// after a newline instead. The English menu is checked as well as the German one. A count of 21
// fails, and so does an empty count.
INSTANTIATE_TEST_SUITE_P(
    Rows, MatrixBadRow,
    ::testing::Values(
        BadRowCase{"EmptyMacro", Row{.macro = ""}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"RegisterNotANumber", Row{.reg = "x"}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"RegisterNegative", Row{.reg = "-1"}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"TwoPartCoordinate", Row{.coord = "1.2"}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"CountAbove20", Row{.count = "21"}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"CountMissing", Row{.count = ""}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"UnknownType", Row{.type = "float"}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"HexNotHex", Row{.hex = "zz"}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"EmptyFormat", Row{.format = ""}, "File /m/GC_300s.zqx ungültig"},
        BadRowCase{"MenuWithoutBraces", Row{.count = "1", .type = "Menue", .format = "Aus|Ein", .menuEn = "{Off|On}"},
                   "Menu seltsam:\n Aus|Ein"},
        BadRowCase{"EnglishMenuOpen", Row{.count = "1", .type = "Menue", .format = "{Aus}", .menuEn = "{Off"},
                   "Menu seltsam:\n {Off"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixRows, ColumnCountChangeAndUnknownLayoutAreRefused)
{
    Row row;
    CVariableMatrix first;
    // A file mixing a 22-column line with a 20-column line is refused for changing its column
    // count. A three-field line matches no layout at all.
    EXPECT_EQ(build(first, {{300, source({row.line22(), Row{.macro = "B"}.line20Kinds()})}}), "Invalid column count");
    CVariableMatrix second;
    EXPECT_EQ(build(second, {{300, source({"1;2;3"})}}), "File /m/GC_300s.zqx ungültig");
}

TEST(MatrixRows, CommentsEmptyLinesAndUnixtimeWithoutFormatAreAccepted)
{
    // Unixtime accepts an empty format, which EmptyFormat shows other types refuse. The comment
    // line is skipped even though it contains semicolons.
    Row time{.macro = "Time", .type = "Unixtime", .format = ""};
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{300, source({"# comment ; ; ;", "", time.line22()})}}), "");
    ASSERT_NE(matrix.find(nullptr, "Time"), nullptr);
    EXPECT_EQ(matrix.find(nullptr, "Time")->format, "");
}

struct FormatCase {
    const char* type;
    const char* format;
    const char* shown;
    bool isUnsigned;
    bool isHexadecimal;
};

class MatrixFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MatrixFormat, IsCheckedForItsType)
{
    const FormatCase& c = GetParam();
    Row row{.count = "1", .type = c.type, .format = c.format};
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{300, source22({row})}}), "");
    const CDeviceValue* value = matrix.find(nullptr, "Value");
    ASSERT_NE(value, nullptr);
    // Worked cases from the list below. "%o" for Integer has no d, u, x or X conversion, so it
    // becomes "%d" with a warning. "%u kg" is kept but sets neither flag, because the pattern must
    // match the whole format. "0x%x" for Float becomes "%g".
    EXPECT_EQ(value->format, c.shown);
    EXPECT_EQ(value->isUnsigned, c.isUnsigned);
    EXPECT_EQ(value->isHexadecimal, c.isHexadecimal);
    // A replaced format is reported with file, line, variable and both formats.
    const bool replaced = std::string(c.format) != c.shown;
    ASSERT_EQ(matrix.loadWarnings().size(), replaced ? 1u : 0u);
    if (replaced)
        EXPECT_EQ(matrix.loadWarnings().front(), std::string("/m/GC_300s.zqx, Zeile 2: Value: Anzeigeformat \"") +
                                                     c.format + "\" passt nicht zum Typ " + c.type + ", \"" +
                                                     c.shown + "\" wird benutzt");
}

// Integer and Long derive isUnsigned from u, x or X and isHexadecimal from x or X. Float and
// Double fall back to "%g". Text keeps "%x" and reports it as hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Formats, MatrixFormat,
    ::testing::Values(FormatCase{"Integer", "%04X", "%04X", true, true}, FormatCase{"Integer", "%d", "%d", false, false},
                      FormatCase{"Integer", "%u", "%u", true, false}, FormatCase{"Long", "%08lx", "%08lx", true, true},
                      FormatCase{"Integer", "%o", "%d", false, false}, // no "duxX": default
                      FormatCase{"Integer", "%u kg", "%u kg", false, false}, // not a full match
                      FormatCase{"Long", "%I64u", "%I64u", true, false}, FormatCase{"Float", "%d", "%g", false, false},
                      FormatCase{"Double", "%.3e", "%.3e", false, false}, FormatCase{"Float", "0x%x", "%g", false, false},
                      FormatCase{"Text", "%x", "%x", false, true}));

TEST(MatrixRows, EmptyTextsBecomeTheCoordinateWithKeinText)
{
    // With all three texts empty, slots 0 and 1 get "<coordinate>: kein Text" and slot 2 gets
    // "<coordinate>: no text".
    Row row{.coord = "3.2.1", .de = "", .en = "", .ru = ""};
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{300, source22({row})}}), "");
    const CDeviceValue* value = matrix.find(nullptr, "Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->texts[0], "3.2.1: kein Text");
    EXPECT_EQ(value->texts[1], "3.2.1: kein Text");
    EXPECT_EQ(value->texts[2], "3.2.1: no text");
}

TEST(MatrixMerge, IdenticalRowsShareOneDescriptorAndAUnitChangeAddsARingMember)
{
    Row shared{.reg = "1", .coord = "1.1.1", .macro = "Shared", .description = "alt"};
    Row unit300{.reg = "3", .coord = "1.1.2", .macro = "Flow", .unit = "l/h"};
    // The description change alone keeps Shared as one descriptor whose mask holds both version
    // bits (0b11). That descriptor is a ring of one and keeps the first version's description. The
    // unit change splits Flow into two descriptors (masks 0b01 and 0b10) that point at each other.
    // Total descriptors: Shared plus two Flow, so 3.
    Row sharedNewDescription = shared;
    sharedNewDescription.description = "neu"; // not part of the identity
    Row unit310 = unit300;
    unit310.unit = "ml/min";
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{300, source22({shared, unit300})}, {310, source22({sharedNewDescription, unit310})}}), "");

    const CDeviceValue* sharedValue = matrix.find(nullptr, "Shared");
    ASSERT_NE(sharedValue, nullptr);
    EXPECT_EQ(sharedValue->versionMask, 0b11u);
    EXPECT_EQ(sharedValue->nextVariant, sharedValue);
    EXPECT_EQ(sharedValue->description, "alt");

    const CDeviceValue* flow = matrix.find(nullptr, "Flow");
    ASSERT_NE(flow, nullptr);
    const CDeviceValue* second = flow->nextVariant;
    ASSERT_NE(second, flow);
    EXPECT_EQ(second->nextVariant, flow);
    EXPECT_EQ(flow->versionMask, 0b01u);
    EXPECT_EQ(second->versionMask, 0b10u);
    EXPECT_EQ(second->unit, "ml/min");
    EXPECT_EQ(matrix.descriptorCount(), 3u);

    // On a version-310 device, both variantForDevice and find with a device pick the ring member
    // whose mask holds 310's bit. firstVersion of that member is expected to be 300, even though
    // its own mask holds only 310's bit.
    sMatrixDevice on310 = deviceOn(matrix, 310);
    EXPECT_EQ(&matrix.variantForDevice(*flow, on310), second);
    EXPECT_EQ(matrix.find(&on310, "Flow"), second);
    EXPECT_EQ(matrix.firstVersion(*second)->versionNumber, 300);
}

TEST(MatrixMerge, VariantWithoutMatchWarnsOncePerRun)
{
    // OnlyOld exists only in version 300, so no ring member fits a 310 device. variantForDevice
    // then returns the value itself and warns through the handler only once, although it is called
    // twice.
    Row old{.reg = "1", .macro = "OnlyOld"};
    Row other{.reg = "2", .coord = "1.1.2", .macro = "Other"};
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{300, source22({old})}, {310, source22({other})}}), "");
    std::vector<std::string> warnings;
    matrix.setWarningHandler([&warnings](const std::string& text) { warnings.push_back(text); });
    sMatrixDevice device = deviceOn(matrix, 310);
    const CDeviceValue* value = matrix.find(nullptr, "OnlyOld");
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(matrix.existsForDevice(*value, device));
    EXPECT_EQ(&matrix.variantForDevice(*value, device), value);
    EXPECT_EQ(&matrix.variantForDevice(*value, device), value);
    EXPECT_EQ(warnings, (std::vector<std::string>{"OnlyOld: keine passende Version für mw 310"}));
}

TEST(MatrixMerge, UnresolvedUnitReferenceFailsTheLoad)
{
    // A unit starting with '&' names another macro. If that macro is not found, the load fails
    // with the name in the message.
    Row ref{.unit = "&Nowhere"};
    CVariableMatrix matrix;
    EXPECT_EQ(build(matrix, {{300, source22({ref})}}), "variable Unit &Nowhere not found");
}

TEST(MatrixMerge, UnitReferenceMayNameAMacroOfAnEarlierVersion)
{
    Row unit{.reg = "5", .coord = "9.0.1", .macro = "UnitHs", .count = "1", .type = "Menue", .format = "{kWh|MJ}",
             .menuEn = "{kWh|MJ}", .menuRu = "{kWh|MJ}"};
    // The referenced macro comes from version 300 while the referring row is in 310, so references
    // resolve against earlier versions too.
    Row ho{.macro = "Ho", .unit = "&UnitHs"};
    CVariableMatrix matrix;
    ASSERT_EQ(build(matrix, {{300, source22({unit})}, {310, source22({ho})}}), "");
    EXPECT_EQ(matrix.find(nullptr, "Ho")->unitSource, matrix.find(nullptr, "UnitHs"));
}

TEST(MatrixMerge, TheThirtyThirdVersionFailsTheLoad)
{
    CVariableMatrix matrix;
    std::vector<std::pair<int, std::string>> versions;
    // Each version takes one bit of a 32-bit mask. Versions 100..131 use bits 0..31, so the 32nd
    // gets 1 << 31 = 0x80000000, and a further build on the same matrix is refused.
    for (int i = 0; i < 32; ++i)
        versions.emplace_back(100 + i, source22({Row{}}));
    ASSERT_EQ(build(matrix, versions), "");
    EXPECT_EQ(matrix.versionAt(31).versionBit, 0x80000000u);
    EXPECT_EQ(build(matrix, {{200, source22({Row{}})}}), "Fatal: Too many DEVICE versions installed");
}

TEST(MatrixGroups, HeadsGroupTheRowsAfterThemByLevel)
{
    // Rows out of order on purpose: the version is sorted by coordinate first.
    std::vector<Row> rows = {
        Row{.reg = "1", .coord = "1.1.2", .macro = "B"},
        head("1.1.0", "H11", "Pfad 1"),
        head("1.0.0", "H1", "Messwerte"),
        Row{.reg = "3", .coord = "1.1.1", .macro = "A"},
        head("1.1.5", "H115", "Grenzwerte"),
        Row{.reg = "5", .coord = "1.1.6", .macro = "C"},
        head("2.0.0", "H2", "Status"),
        head("2.3.4", "H234", "Tief"), // no level-2 head above it since 2.0.0
        head("0.0.7", "H007", "Ohne Ebene"),
        Row{.reg = "7", .coord = "2.3.5", .macro = "D"},
    };
    CVariableMatrix matrix;
    // Expected grouping after sorting by coordinate. A row joins the nearest head above it at the
    // next lower level: A and B under H11 (1.1.0), C under H115. H234 has no "2.3.0" head, so its
    // group is null rather than H2. H007 at 0.0.7 and the top head H1 have none.
    ASSERT_EQ(build(matrix, {{300, source22(rows)}}), "");
    auto get = [&matrix](const char* macro) { return matrix.find(nullptr, macro); };
    EXPECT_EQ(get("H007")->group, nullptr);
    EXPECT_EQ(get("H1")->group, nullptr);
    EXPECT_EQ(get("H11")->group, get("H1"));
    EXPECT_EQ(get("H115")->group, get("H11"));
    EXPECT_EQ(get("A")->group, get("H11"));
    EXPECT_EQ(get("C")->group, get("H115"));
    EXPECT_EQ(get("H234")->group, nullptr);
    EXPECT_EQ(get("D")->group, get("H234"));

    const CDeviceWerte& version = matrix.versionAt(0);
    // There are six heads in coordinate order: H007, H1, H11, H115, H2, H234. H11 and H115 both
    // list A, B and C as members in coordinate order, while H1 lists none.
    ASSERT_EQ(version.headGroups.size(), 6u);
    EXPECT_EQ(version.headGroups[0].head, get("H007"));
    EXPECT_EQ(version.headGroups[2].head, get("H11"));
    EXPECT_EQ(version.headGroups[2].members, (std::vector<const CDeviceValue*>{get("A"), get("B"), get("C")}));
    EXPECT_EQ(version.headGroups[3].members, version.headGroups[2].members);
    EXPECT_TRUE(version.headGroups[1].members.empty());
    EXPECT_EQ(version.descriptors.front(), get("H007"));

    CMatrixTexts texts(matrix);
    sMatrixDevice device = deviceOn(matrix, 300);
    // groupPath joins the head texts from the top down with "->". treeLabel is the coordinate,
    // three spaces and the row's text.
    EXPECT_EQ(texts.groupPath(*get("C"), device), "Messwerte->Pfad 1->Grenzwerte");
    EXPECT_EQ(texts.treeLabel(*get("A"), device), "1.1.1   Wert");
}

TEST(MatrixFile, ByteOrderMarkAndLineEndAreRequired)
{
    CVariableMatrix matrix;
    CMatrixBuilder builder(matrix);
    // "H\r" as UTF-16LE without the FF FE byte order mark. The nested try checks the message and
    // rethrows so EXPECT_THROW can still check the type.
    std::string noBom("H\0\r\0", 4);
    EXPECT_THROW(
        {
            try {
                builder.addVersion(300, "/m/x", noBom);
            } catch (const CMatrixLoadError& e) {
                EXPECT_STREQ(e.what(), "File /m/x ungültig");
                throw;
            }
        },
        CMatrixLoadError);
    // This one has the byte order mark but no line end, and is refused as well.
    std::string noLineEnd("\xFF\xFEH\0", 4);
    EXPECT_THROW(builder.addVersion(300, "/m/x", noLineEnd), CMatrixLoadError);
}
