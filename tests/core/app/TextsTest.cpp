/*
 * Checks the text lookup: LoadText takes a text from the active catalog, falls back to the
 * built-in German one, and fills in the application name. Catalogs are parsed from "number TAB
 * text" lines, and a translation whose placeholders differ from the German text's is refused.
 * CLanguage loads the catalog for a language index, and DefaultLanguageIndex picks the index from
 * the locale variables and the machine INI. The last tests hold the shipped catalogs and the
 * built-in table to the German source file.
 */
#include "core/app/CLanguage.h"
#include "core/base/CTextCatalog.h"
#include "core/base/Texts.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace qrn;
using qrn::test::TempDir;
using qrn::test::writeFile;

namespace {

// Leaves the built-in German texts in force after each test.
class Texts : public testing::Test {
protected:
    // Reinstates the built-in German texts after each test.
    void TearDown() override { SetTextCatalog(nullptr); }
};

// Gathers the numbers in front of the tab on each line, skipping empty and '#' lines; stoi throws
// on a line that does not start with a number.
std::set<int> numbersIn(const std::string& path)
{
    std::ifstream in(path);
    std::set<int> numbers;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            numbers.insert(std::stoi(line.substr(0, line.find('\t'))));
    return numbers;
}

} // namespace

TEST_F(Texts, PlaceholderIsReplacedOnLoading)
{
    // LoadText replaces <APP_NAME> with the program name, while BuiltinText returns the raw text.
    EXPECT_EQ(LoadText(755), "QRNViewGC2.0 läuft schon");
    EXPECT_EQ(BuiltinText(755), "<APP_NAME> läuft schon");
    // An unknown number gives an empty string.
    EXPECT_EQ(LoadText(999999), "");
    // Only the first kind of placeholder is replaced.
    EXPECT_NE(LoadText(300).find("GC-Firmware"), std::string::npos);
    EXPECT_NE(LoadText(300).find("<APP_NAME>"), std::string::npos);
    EXPECT_EQ(LoadText(1093), "Spalte \"Modbusadresse\" anzeigen");
    // The escapes \" and \n in the German source become a quote and a line break.
    EXPECT_EQ(LoadText(1748), "Ersetzungen:\n%m: Makro\n%e: Einheit\n%6: Text\n%k: Position\n\\n: neue Zeile");
}

TEST_F(Texts, CatalogComesFirstAndFallsBackToGerman)
{
    std::vector<std::string> warnings;
    auto catalog = std::make_shared<CTextCatalog>(
        CTextCatalog::Parse("# test\n755\t<APP_NAME> is already running\n756\tGC\\tx\nbad line\n1652\tGCs\n", warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "line 4: not \"number TAB text\"");
    SetTextCatalog(catalog);
    EXPECT_EQ(LoadText(755), "QRNViewGC2.0 is already running");
    EXPECT_EQ(LoadText(756), "GC\tx");
    // Only the texts missing from the catalog come from German.
    EXPECT_EQ(LoadText(845), "Anlage") << "missing in the catalog: the German text";
    EXPECT_EQ(LoadText(849), "Alle GCs");
}

TEST_F(Texts, SetLanguageLoadsTheCatalogOrReportsItMissing)
{
    TempDir dir;
    writeFile(dir / "lang/en.tsv", "755\t<APP_NAME> is already running\n");
    CLanguage language(dir / "lang");
    int changes = 0;
    language.onChanged = [&] { ++changes; };
    // Index 1 loads en.tsv from the folder given to CLanguage and calls onChanged.
    EXPECT_EQ(language.SetLanguage(1), "");
    EXPECT_EQ(LoadText(755), "QRNViewGC2.0 is already running");
    EXPECT_STREQ(language.Code(), "en");
    // Index 7 means English too, which is already in force, so onChanged is not called again.
    EXPECT_EQ(language.SetLanguage(7), "") << "any other index is English, already in force";
    EXPECT_EQ(changes, 1);
    // A missing catalog gives an error message, but the index is still taken and German is put in
    // force; this and the switch back to 0 each call onChanged.
    EXPECT_EQ(language.SetLanguage(2), "couldn't load ru.tsv");
    EXPECT_EQ(language.Current(), 2);
    EXPECT_EQ(LoadText(755), "QRNViewGC2.0 läuft schon");
    EXPECT_EQ(language.SetLanguage(0), "");
    EXPECT_EQ(changes, 3);
}

TEST_F(Texts, DefaultLanguageByLocaleThenMachineSetting)
{
    TempDir dir;
    struct Case {
        std::map<std::string, std::string> env;
        int expected;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, 0},
        {{{"LANG", "ru_RU.UTF-8"}}, 2},
        {{{"LANG", "fr_FR.UTF-8"}}, 1},
        {{}, 1},
        {{{"LC_ALL", "ru_RU"}, {"LANG", "de_DE"}}, 2},
        {{{"LC_MESSAGES", "de_AT.UTF-8"}, {"LANG", "en_GB"}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultLanguageIndex(test::tableEnvironment(c.env), dir / "missing.ini"), c.expected);
    writeFile(dir / "machine.ini", "[settings]\nSprache=2\n");
    // Sprache in the machine INI wins over the locale.
    EXPECT_EQ(DefaultLanguageIndex(test::tableEnvironment({{"LANG", "de_DE"}}), dir / "machine.ini"), 2);
}

TEST_F(Texts, FillTextNeverTreatsATextAsFormat)
{
    const struct {
        const char* pattern;
        std::vector<std::string> args;
        const char* filled;
    } cases[] = {
        {"Kann Directory %s nicht erzeugen", {"/x"}, "Kann Directory /x nicht erzeugen"},
        {"ab Version %d", {"310"}, "ab Version 310"},
        {"%s %s", {"a"}, "a "},               // a missing argument is empty, never read from the stack
        {"100 %% %n %x %5s", {"a"}, "100 % %n %x %5s"}, // other conversions stay as they are
        {"%s", {"%d %s"}, "%d %s"},            // arguments are not filled again
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillText(c.pattern, c.args), c.filled) << c.pattern;
}

TEST_F(Texts, ATranslationWithOtherPlaceholdersIsRefused)
{
    // Gives the conversion letters in order and leaves out %%.
    EXPECT_EQ(PlaceholdersOf("Gerät %s: %d von %s, 100 %%"), "sds");
    const std::string german = BuiltinText(781); // "ab Version %d"
    ASSERT_EQ(PlaceholdersOf(german), "d");
    std::vector<std::string> warnings;
    auto catalog = CTextCatalog::Parse("781\tfrom version %s\n782\t" + BuiltinText(782) + "\n", warnings);
    // The refused entry is left out of the catalog, so LoadText falls back to German for it.
    EXPECT_EQ(catalog.Find(781), nullptr);
    EXPECT_NE(catalog.Find(782), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front(), "line 1: text 781 has other placeholders than the German text");
}

TEST_F(Texts, EveryGermanTextHasAnEnglishAndARussianOne)
{
    // QRN_SOURCE_DIR comes from the build and points at the source tree.
    const std::string root = QRN_SOURCE_DIR;
    const auto german = numbersIn(root + "/resources/texts/de.tsv");
    // More than 200 numbers shows the German file was found and read.
    ASSERT_GT(german.size(), 200u);
    for (const char* catalog : {"/lang/en.tsv", "/lang/ru.tsv"}) {
        std::vector<std::string> warnings;
        auto loaded = CTextCatalog::LoadFile(root + catalog, warnings);
        ASSERT_TRUE(loaded) << catalog;
        // The message after << is only built when the check fails, so front() is only called on a
        // non-empty vector.
        EXPECT_TRUE(warnings.empty()) << catalog << ": " << warnings.front();
        for (int n : german)
            EXPECT_TRUE(loaded->Find(n)) << "text " << n << " missing in " << catalog;
    }
}

TEST_F(Texts, TheBuiltInTableHoldsExactlyTheGermanFile)
{
    std::vector<std::string> warnings;
    auto german = CTextCatalog::LoadFile(std::string(QRN_SOURCE_DIR) + "/resources/texts/de.tsv", warnings);
    ASSERT_TRUE(german);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    for (int n : numbersIn(std::string(QRN_SOURCE_DIR) + "/resources/texts/de.tsv"))
        EXPECT_EQ(BuiltinText(n), *german->Find(n)) << "text " << n;
}
