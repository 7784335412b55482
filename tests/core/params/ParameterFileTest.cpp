// The parameter file: every layout written and read back for every variable of the shipped
// matrices, the reader's messages on broken files, the set comparison and the file names.

#include "tests/core/device/DeviceTestSupport.h"

#include "core/base/AtomicFile.h"
#include "core/base/TextCodec.h"
#include "core/base/TextParsing.h"
#include "core/params/CParameterFile.h"
#include "core/params/DeviceFiles.h"
#include "core/params/ParamClass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qrn {
namespace {

using test::shippedMatrix;
using test::TempFolder;

constexpr std::time_t kNow = 1575541230; // 2019-12-05 10:20:30 UTC

// Binds the shipped matrix to a non-alternate device on the given version, with kNow as the
// current time for parsing and writing.
sParContext contextFor(const CDeviceWerte& version, const sValueCoding& coding = {})
{
    return sParContext{&shippedMatrix(), sMatrixDevice{&version, version.versionNumber, false}, coding, kNow};
}

// A value for every variable, chosen so that texts carry the separator, quotes and blanks where
// the type allows.
std::vector<std::string> samplesFor(const CDeviceValue& v)
{
    // The samples are tried in order and the first one the parser accepts is kept, so later
    // samples are fallbacks.
    switch (v.type) {
    case EValueType::Float:
    case EValueType::Double: return {"12.5", "-0.25", "3"};
    case EValueType::Integer: return {"-7", "7"};
    case EValueType::Long: return {"-123456", "1234"};
    case EValueType::Unixtime: return {"2019-12-05 10:20:30"};
    // Picks the second German option if the menu has more than one, else the first. A menu with no
    // options gets "?", which is expected to fail parsing so the variable is skipped.
    case EValueType::Menue: return {v.options[0].empty() ? std::string("?") : v.options[0][v.options[0].size() > 1 ? 1 : 0]};
    case EValueType::Text:
    // Cut to two characters per register. A variable of 3 registers gets six characters: blank, a,
    // semicolon, quote, b, quote.
    case EValueType::Code: return {std::string(" a;\"b\"\tc;d e f g h i j k l m n o p q r s t u v").substr(0, 2 * v.registerCount)};
    // Types with no samples, such as Head, take no part.
    default: return {};
    }
}

// The set a device with these values would be written from: each value as the file shows it
// (decimal character of the file), and its register image.
sParSet deviceSet(const sParContext& context, char decimal, std::vector<sParRow>& rows)
{
    // Builds for each variable the text the file would show. The sample is parsed into wire
    // registers, converted to memory order and formatted with the file's decimal character. That
    // text must parse again into the registers the set carries.
    sParSet set;
    for (const CDeviceValue* v : context.device.version->descriptors) {
        if (v->type == EValueType::Head || v->registerCount < 1)
            continue;
        for (const std::string& sample : samplesFor(*v)) {
            std::vector<std::uint8_t> wire;
            // A sample the variable refuses, for example because it is out of range, is skipped in
            // favour of the next one.
            if (!ParseValueText(*v, sample, context.coding, wire, kNow).empty())
                continue;
            std::vector<std::uint8_t> memory = wire;
            ConvertRegisters(v->type, memory.data(), memory.size(), context.coding);
            const std::string text = FormatConverted(*v, memory.data(), memory.size(), context.coding,
                                                     sValueTextOptions{0, true, decimal == ','});
            sParWert entry{v, text, {}, 0, 0};
            EXPECT_EQ(ParseValueText(*v, text, context.coding, entry.registers, kNow), "") << v->macro << " " << text;
            set.push_back(entry);
            // The row holds the coordinate, the German text, the value, the unit and the macro, in
            // the column order of the file.
            rows.push_back({v->coordinate.text(), v->texts[0], text, v->unit, v->macro});
            // Only one sample per variable enters the set.
            break;
        }
    }
    return set;
}

// The two older layouts, as other writers produced them.
std::string legacyUtf8File(const std::vector<sParRow>& rows, char sep)
{
    const std::string s(1, sep); // the title line decides the separator
    // The file starts with the UTF-8 byte order mark, then the old magic line and the title line.
    std::string out = "\xEF\xBB\xBF" "QRNView Configuration File\r\nPosition" + s + "Name" + s + "Wert" + s + "Einheit" + s
        + "Makro\r\n";
    for (const sParRow& r : rows)
        out += r.coordinate + sep + r.name + sep + r.value + sep + r.unit + sep + r.macro + "\r\n";
    return out;
}

// The old report layout: tab-separated, numbered PA-1, PA-2 and so on instead of coordinates, and
// stored in Windows-1252. If conversion fails it becomes an empty string, which the reader would
// then reject.
std::string legacyAnsiReport(const std::vector<sParRow>& rows, const std::string& heading)
{
    std::string text = heading + "\r\nKoordinate\tName\tWert\tEinheit\tMakro\r\n";
    int n = 0;
    for (const sParRow& r : rows)
        text += "PA-" + std::to_string(++n) + "\t" + r.name + "\t" + r.value + "\t" + r.unit + "\t" + r.macro + "\r\n";
    return utf8ToCodePage(text, "WINDOWS-1252").value_or("");
}

// Legacy files were never quoted: only values they could hold take part.
std::vector<sParRow> unquotedRows(const std::vector<sParRow>& rows, sParSet& set, char sep)
{
    std::vector<sParRow> kept;
    sParSet keptSet;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const sParRow& r = rows[i];
        bool plain = true;
        for (const std::string* f : {&r.name, &r.value, &r.unit})
            plain = plain && f->find_first_of(std::string{sep, '"', ';', '\t'}) == std::string::npos
                && std::string(TrimWhiteSpace(*f)) == *f && utf8ToCodePage(*f, "WINDOWS-1252");
        if (plain) {
            kept.push_back(r);
            keptSet.push_back(set[i]);
        }
    }
    set = keptSet;
    return kept;
}

// Besides CompareSets finding no difference over all variables, the texts must match one by one in
// the order written.
void expectSameSets(const sParContext& context, const sParSet& written, const sParSet& read)
{
    ASSERT_EQ(read.size(), written.size());
    EXPECT_EQ(CompareSets(*context.matrix, context.device, written, read, false), "");
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].text, written[i].text) << written[i].variable->macro;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<char, char>> {};

TEST_P(RoundTrip, EveryLayoutReadsBackWhatWasWritten)
{
    // Runs for each pair of separator and decimal character, four in all.
    const auto [sep, decimal] = GetParam();
    std::set<EValueType> typesSeen;
    for (std::size_t i = 0; i < shippedMatrix().versionCount(); ++i) {
        const CDeviceWerte& version = shippedMatrix().versionAt(i);
        const sParContext context = contextFor(version);
        std::vector<sParRow> rows;
        const sParSet written = deviceSet(context, decimal, rows);
        for (const sParWert& w : written)
            typesSeen.insert(w.variable->type);

        SCOPED_TRACE("version " + std::to_string(version.versionNumber));
        const std::string file = ComposeParameterFile(rows, {sep, decimal, version.versionNumber, kNow});
        sParSet read;
        // Read back strictly, the way the configuration check reads it.
        const sParReadResult result = ParseParameterFile(context, file, "x.csv", read, true);
        EXPECT_TRUE(result.ok) << result.log << result.message;
        expectSameSets(context, written, read);

        sParSet plainSet = written;
        const std::vector<sParRow> plain = unquotedRows(rows, plainSet, sep);
        // More than half the rows must survive the filter, so the legacy layouts are tested on
        // most of the set.
        ASSERT_GT(plain.size(), written.size() / 2);
        sParSet oldRead;
        EXPECT_TRUE(ParseParameterFile(context, legacyUtf8File(plain, sep), "old.csv", oldRead, true).ok);
        expectSameSets(context, plainSet, oldRead);
        sParSet ansiRead;
        const sParReadResult ansi =
            ParseParameterFile(context, legacyAnsiReport(plain, "Parameterprotokoll GC1"), "r.txt", ansiRead, true);
        EXPECT_TRUE(ansi.ok) << ansi.log;
        expectSameSets(context, plainSet, ansiRead);
    }
    // Every type a value can have is in the shipped matrices.
    EXPECT_EQ(typesSeen.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(SeparatorAndDecimal, RoundTrip,
                         ::testing::Combine(::testing::Values(';', '\t'), ::testing::Values('.', ',')));

TEST(ParameterFile, LayoutOfTheWrittenFile)
{
    const std::string file =
        ComposeParameterFile({{"1.1.20", "Pfad aktiv", "Ein", "", "StreamEnable_S1"}, {"3.1.1", "Ort", "A;B", "", "Messort"}},
                             {';', ',', 310, kNow});
    // The writer stamps the file in local time, so the expected stamp is formatted from kNow in
    // the same zone.
    std::tm tm{};
    localtime_r(&kNow, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // The value "A;B" holds the separator and is therefore quoted. The decimal ',' has no effect
    // here because every value is plain text.
    EXPECT_EQ(file, std::string("\xEF\xBB\xBF") + "QRNViewGC Configuration File v001 " + stamp
                  + "\r\nMatrixVersion 310\r\nPosition;Name;Wert;Einheit;Makro\r\n"
                    "1.1.20;Pfad aktiv;Ein;;StreamEnable_S1\r\n3.1.1;Ort;\"A;B\";;Messort\r\n");
}

// One damaged or unusual file, whether it is read strictly, whether reading should succeed, and a
// text expected in the result.
struct BrokenFile {
    const char* name;
    std::string bytes;
    bool strict;
    bool ok;
    const char* expected; // in the message (non-strict fatal) or the log
};

TEST(ParameterFile, ReaderMessages)
{
    const CDeviceWerte& version = *shippedMatrix().version(310);
    const sParContext context = contextFor(version);
    const std::string bom = "\xEF\xBB\xBF";
    // A valid start: byte order mark, magic line with stamp and the matrix version of the context,
    // 310.
    const std::string head = bom + "QRNViewGC Configuration File v001 2019-12-05 10:20:30\r\nMatrixVersion 310\r\n";
    const BrokenFile cases[] = {
        {"ends after the magic line", bom + "QRNViewGC Configuration File v001\r\n", false, false,
         "Datei x.csv\nZeile 2\nDateiende"},
        {"not a parameter file", bom + "Hallo\r\n", true, false, "Kein Parameterfile"},
        {"wrong version, strict", bom + "QRNViewGC Configuration File v001\r\nMatrixVersion 12\r\na;b;c;d;e\r\n", true,
         false, "falsche Matrixversion"},
        {"wrong version, writer", bom + "QRNViewGC Configuration File v001\r\nMatrixVersion 12\r\na;b;c;d;e\r\n", false,
         true, ""},
        {"no separator", head + "Position Name Wert\r\n", false, false, "csv Trennzeichen nicht gefunden"},
        {"four columns", head + "a;b;c;d;e\r\n1.1.20;x;Ein;StreamEnable_S1\r\n", false, false,
         "Zeile 4\n5 Spalten erwartet"},
        {"unknown macro", head + "a;b;c;d;e\r\n1.1.1;x;1;;NoSuchMacro\r\n1.1.20;x;Ein;;StreamEnable_S1\r\n", false, false,
         "1.1.1;x;1;;NoSuchMacro: Makro NoSuchMacro nicht gefunden\n"},
        {"invalid value", head + "a;b;c;d;e\r\n1.1.20;x;Vielleicht;;StreamEnable_S1\r\n", false, false,
         "ungültiger Wert: Vielleicht\n"},
        {"report heading missing, writer", "Liste\r\na\tb\tc\td\te\r\nAB-1\tx\tEin\t\tStreamEnable_S1\r\n", false, true, ""},
        {"report heading missing, check", "Liste\r\na\tb\tc\td\te\r\nAB-1\tx\tEin\t\tStreamEnable_S1\r\n", true, false,
         "Kein Parameterfile"},
        {"report coordinate", "Parameter Report\r\na\tb\tc\td\te\r\n1.1.20\tx\tEin\t\tStreamEnable_S1\r\n", false, false,
         "Ungültige Koordinate"},
        {"report without its own prefix in the log", "Parameter Report\r\na\tb\tc\td\te\r\nA-1\tx\tNein\t\tStreamEnable_S1\r\n",
         false, false, "a\tb\tc\td\te\nungültiger Wert: Nein\n"},
        {"title line decides: TAB before ;", head + "a\tb;c\td\te\tf\r\n1.1.20\tx\tEin\t\tStreamEnable_S1\r\n", true, true, ""},
    };
    // In strict mode every finding goes to the log and the message stays empty. Otherwise a fatal
    // finding is returned as the message.
    for (const BrokenFile& c : cases) {
        sParSet set;
        const sParReadResult r = ParseParameterFile(context, c.bytes, "x.csv", set, c.strict);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        // Joining message and log lets each case look for its text in either place.
        const std::string seen = r.message + "|" + r.log;
        EXPECT_NE(seen.find(c.expected), std::string::npos) << c.name << ": " << seen;
        if (c.strict)
            EXPECT_EQ(r.message, "") << c.name;
    }
}

TEST(ParameterFile, UnknownMacroDoesNotStopReading)
{
    const sParContext context = contextFor(*shippedMatrix().version(310));
    // The unknown macro "Nope" is on the third line and the valid row on the fourth.
    const std::string bytes = "\xEF\xBB\xBF" "QRNView Configuration File\r\na;b;c;d;e\r\n1;x;1;;Nope\r\n1.1.20;x;Ein;;StreamEnable_S1\r\n";
    sParSet set;
    const sParReadResult r = ParseParameterFile(context, bytes, "x", set, false);
    // An unknown macro makes the result not ok, but reading goes on to the next row.
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].variable->macro, "StreamEnable_S1");
    EXPECT_EQ(set[0].line, 4);
}

TEST(ParameterFile, MissingFile)
{
    const sParContext context = contextFor(*shippedMatrix().version(310));
    sParSet set;
    // Non-strict reading reports the failed open in the message; strict reading puts the same text
    // at the start of the log and leaves the message empty.
    const sParReadResult writer = ReadParameterFile(context, "/nonexistent/p.csv", set, false);
    EXPECT_TRUE(writer.openFailed);
    EXPECT_EQ(writer.message, "kann /nonexistent/p.csv nicht öffnen");
    EXPECT_EQ(writer.log, "");
    const sParReadResult check = ReadParameterFile(context, "/nonexistent/p.csv", set, true);
    EXPECT_EQ(check.message, "");
    EXPECT_EQ(check.log.rfind("kann /nonexistent/p.csv nicht öffnen\n", 0), 0u) << check.log;
}

// Looks up a macro for the context's device and parses the text into the entry's registers; both
// steps must succeed.
sParWert entry(const sParContext& context, const char* macro, const std::string& text)
{
    const CDeviceValue* v = context.matrix->find(&context.device, macro);
    EXPECT_NE(v, nullptr) << macro;
    sParWert e{v, text, {}, 0, 0};
    EXPECT_EQ(ParseValueText(*v, text, context.coding, e.registers, kNow), "") << macro << " " << text;
    return e;
}

TEST(CompareSets, NumbersAsNumbersMenusByIndexTextsByText)
{
    const sParContext c = contextFor(*shippedMatrix().version(310));
    const CDeviceValue* menu = c.matrix->find(&c.device, "StreamEnable_S1");
    ASSERT_EQ(menu->options[1].size(), 2u);
    const sParSet current = {entry(c, "SetColumnTemp_0", "85.5"), entry(c, "StreamEnable_S1", "Ein"),
                             entry(c, "Messort", "Kammer 7")};
    // The stored file: the other decimal character, the English option text, the same place.
    sParSet same = {entry(c, "SetColumnTemp_0", "85,5"), entry(c, "StreamEnable_S1", "On"),
                    entry(c, "Messort", "Kammer 7")};
    // "85,5" equals "85.5" as a number, and "On" equals "Ein" by option index, so no difference is
    // reported.
    EXPECT_EQ(CompareSets(*c.matrix, c.device, current, same, false), "");

    sParSet other = {entry(c, "SetColumnTemp_0", "85.6"), entry(c, "StreamEnable_S1", "Aus"),
                     entry(c, "Messort", "kammer 7")};
    // 85.6 differs as a number, "Aus" is another option, and "kammer 7" differs from "Kammer 7"
    // because texts are compared exactly.
    const std::string report = CompareSets(*c.matrix, c.device, current, other, false);
    EXPECT_NE(report.find("-0 " + c.matrix->find(&c.device, "SetColumnTemp_0")->texts[0]
                          + " (SetColumnTemp_0) : unterschiedliche Werte\r\naktuell\t\t: 85.5\r\nKonfigurationsfile\t: 85.6\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("(StreamEnable_S1)"), std::string::npos);
    EXPECT_NE(report.find("(Messort)"), std::string::npos);

    // A variable present now but absent from the stored set is reported by its macro alone.
    const std::string missing = CompareSets(*c.matrix, c.device, current, {same[1], same[2]}, false);
    EXPECT_EQ(missing, "SetColumnTemp_0 fehlt in Konfigurationsfile\r\n");
}

TEST(CompareSets, TheCheckComparesOnlyProtectedVariables)
{
    const sParContext c = contextFor(*shippedMatrix().version(310));
    // SetColumnTemp_0 is of kind E (protected), StreamEnable_S1 of kind C (not protected).
    ASSERT_TRUE(c.matrix->accessKind(*c.matrix->find(&c.device, "SetColumnTemp_0"), c.device)->isProtected);
    ASSERT_FALSE(c.matrix->accessKind(*c.matrix->find(&c.device, "StreamEnable_S1"), c.device)->isProtected);
    const sParSet current = {entry(c, "SetColumnTemp_0", "85.5"), entry(c, "StreamEnable_S1", "Ein")};
    const sParSet stored = {entry(c, "SetColumnTemp_0", "85.5"), entry(c, "StreamEnable_S1", "Aus")};
    // With only protected variables compared, the differing menu of kind C is ignored.
    EXPECT_EQ(CompareSets(*c.matrix, c.device, current, stored, true), "");
    EXPECT_NE(CompareSets(*c.matrix, c.device, current, stored, false), "");
}

TEST(VariableClass, MasksSelectParametersAndVersionInformation)
{
    const CDeviceWerte& version = *shippedMatrix().version(310);
    const sMatrixDevice md{&version, 310, false};
    // Three masks of growing scope over version 310 for a non-alternate device.
    const auto parameters = SelectedVariables(shippedMatrix(), md, kParMaskParameters);
    const auto withVersions = SelectedVariables(shippedMatrix(), md, kParMaskWithVersions);
    const auto all = SelectedVariables(shippedMatrix(), md, kParMaskAll);
    ASSERT_FALSE(parameters.empty());
    for (const CDeviceValue* v : parameters)
        EXPECT_TRUE(shippedMatrix().accessKind(*v, md)->writable) << v->macro;
    EXPECT_GE(withVersions.size(), parameters.size());
    for (const CDeviceValue* v : withVersions)
        EXPECT_TRUE(shippedMatrix().accessKind(*v, md)->writable || v->coordinate.part[0] == 29) << v->macro;
    for (const CDeviceValue* v : all)
        EXPECT_NE(v->type, EValueType::Head);
    // A gateway takes the alternate kinds: fewer parameters.
    EXPECT_LT(SelectedVariables(shippedMatrix(), sMatrixDevice{&version, 310, true}, kParMaskParameters).size(),
              parameters.size());
}

TEST(DeviceFiles, NamesAreSafeAndNeverTaken)
{
    const std::time_t fifthDecember = [] {
        std::tm tm{};
        // tm_year counts from 1900 and tm_mon from zero, so this is 5 December 2019, noon local
        // time.
        tm.tm_year = 119;
        tm.tm_mon = 11;
        tm.tm_mday = 5;
        tm.tm_hour = 12;
        return std::mktime(&tm);
    }();
    std::set<std::string> taken;
    auto exists = [&](const std::string& p) { return taken.count(p) != 0; };
    // The name is the device name, then the date as day without a leading zero, short month and
    // two-digit year, then the extension, given with or without a dot.
    EXPECT_EQ(DefaultProtocolFileName("/d", "", "GC1", "pdf", fifthDecember, exists), "/d/GC1_5Dec19.pdf");
    // When the plain name and _1 are taken, the next free number, _2, is used.
    taken = {"/d/GC1_5Dec19.pdf", "/d/GC1_5Dec19_1.pdf"};
    EXPECT_EQ(DefaultProtocolFileName("/d", "", "GC1", ".pdf", fifthDecember, exists), "/d/GC1_5Dec19_2.pdf");

    // Slashes, backslashes, line breaks, colons and question marks become '_'. A name of dots
    // alone becomes one underscore more than it has dots, and an empty name becomes "_".
    const struct {
        std::string name, stem;
    } names[] = {{"GC1", "GC1"}, {"a/b", "a_b"}, {"..", "___"}, {".", "__"}, {"", "_"},
                 {"x\ny", "x_y"}, {"..\\..\\etc", ".._.._etc"}, {"Nord: 1?", "Nord_ 1_"}};
    for (const auto& n : names)
        EXPECT_EQ(DeviceFileStem(n.name), n.stem) << n.name;
    EXPECT_EQ(ConfigurationFilePath("/app", "../x"), "/app/.._x.par.cfg");
    EXPECT_EQ(ReferenceFilePath("/app", "GC1"), "/app/GC1.ref.csv");
}

} // namespace
} // namespace qrn
