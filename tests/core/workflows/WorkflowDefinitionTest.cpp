/*
 * Tests loading a workflow definition from XML and listing workflow files across folders. parse()
 * runs ParseWorkflow with a function-local static Lookup that knows two macros. It first presets
 * the grid height to 222, so a test can tell a value read from the file from one left unchanged.
 * Folder gives file-based tests their own temporary directory, removed with its contents when it
 * goes out of scope.
 */
#include "core/workflows/WorkflowDefinition.h"
#include "core/workflows/WorkflowList.h"

#include "core/matrix/CDeviceValue.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

namespace qrn::test {
namespace {

namespace fs = std::filesystem;

// The name joins two random_device draws under the system temp path. The destructor uses the
// error_code overload, so a failed removal does not throw.
class Folder {
public:
    Folder()
    {
        std::random_device rd;
        m_path = fs::temp_directory_path() / ("qrn-wf-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // Creates missing parent folders, so names like "Workflows_en/b.xml" work, writes the bytes
    // unchanged in binary mode and returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const fs::path p = m_path / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

// Two variables the lookup knows; everything else is unknown.
struct Lookup {
    Lookup()
    {
        known[0].macro = "CalCount";
        known[1].macro = "MSMode";
    }
    WorkflowMacroLookup fn() const
    {
        // The lambda captures this, so it is valid only while the Lookup lives. It returns a
        // pointer into known, or nullptr for any other macro, and the parser drops such a macro
        // from a value list.
        return [this](std::string_view macro) -> const CDeviceValue* {
            for (const CDeviceValue& v : known)
                if (v.macro == macro)
                    return &v;
            return nullptr;
        };
    }
    std::array<CDeviceValue, 2> known;
};

// The load result is copied out only when a pointer is given; several tests need just the
// workflow.
sWorkflow parse(const std::string& xml, const std::string& path, sWorkflowLoad* load = nullptr)
{
    static const Lookup lookup;
    sWorkflow w;
    w.gridHeight = 222; // the window's designed grid height
    const sWorkflowLoad l = ParseWorkflow(xml, path, lookup.fn(), w);
    if (load)
        *load = l;
    return w;
}

TEST(WorkflowDefinition, ReadsScreensWithTheirAttributesValueListsHelpAndButtons)
{
    // Covers an unknown root child, a value list with unknown, empty and non-<v> entries, a second
    // <help> that is ignored, grid heights with a unit and a leading blank, and relative, absolute
    // and inline help.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<zqf title="Kalibrierung" width="640" height="480" gridheight="120">
  <other/>
  <screen id="start" title="Start" hideback="TRUE" hidenext="1" nextscreen="end" gridheight="80px">
    <valuelist><v macro="CalCount"/><v macro="Nope"/><v macro=""/><x macro="MSMode"/></valuelist>
    <help src="anleitung.pdf"/>
    <button1 goto="end">Zum Ende</button1>
    <help src="ignored.html"/>
  </screen>
  <screen id="mid" title="Mitte" final="true" gridheight=" 50">
    <help src="https://example.org/page.html"/>
    <button2 goto="start">Nochmal</button2>
  </screen>
  <screen id="end" title="Ende"><help><html><body><p>Größe</p><span ReadFromDEVICE="CalCount:W"/><br/></body></html><p>second</p></help></screen>
</zqf>)";
    sWorkflowLoad load;
    const sWorkflow w = parse(xml, "/opt/wf dir/cal.xml", &load);
    ASSERT_TRUE(load.ok) << load.message;
    EXPECT_EQ(w.title, "Kalibrierung");
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.height, 480);
    EXPECT_EQ(w.gridHeight, 120);
    ASSERT_EQ(w.screens.size(), 3u);

    const sScreen& s0 = w.screens[0];
    EXPECT_EQ(s0.id, "start");
    EXPECT_TRUE(s0.hideBack);
    EXPECT_FALSE(s0.hideNext) << "only \"true\" in any case is true";
    EXPECT_FALSE(s0.final);
    EXPECT_EQ(s0.nextScreen, "end");
    EXPECT_EQ(s0.gridHeight, 120) << "a unit suffix keeps the workflow's grid height";
    ASSERT_EQ(s0.variables.size(), 2u);
    EXPECT_EQ(s0.variables[0]->macro, "CalCount");
    EXPECT_EQ(s0.variables[1]->macro, "MSMode");
    // A relative help source resolves against the definition file's folder, with its blank
    // percent-encoded.
    EXPECT_EQ(s0.pageAddress, "file:///opt/wf%20dir/anleitung.pdf");
    EXPECT_EQ(s0.button1, (sWorkflowButton{"Zum Ende", "end"}));
    EXPECT_EQ(s0.button2, sWorkflowButton{});

    EXPECT_EQ(w.screens[1].gridHeight, 50) << "leading blanks scan as a number";
    EXPECT_TRUE(w.screens[1].final);
    EXPECT_EQ(w.screens[1].pageAddress, "https://example.org/page.html");

    const sScreen& s2 = w.screens[2];
    EXPECT_TRUE(s2.final) << "the last screen always ends the workflow";
    EXPECT_TRUE(s2.pageAddress.empty());
    // The inline page begins with a base element for the same folder, so its relative links
    // resolve against the definition's folder.
    EXPECT_EQ(s2.inlinePage.rfind("<head>\r\n<base href=\"file:///opt/wf%20dir/\"/>\r\n</head>\r\n", 0), 0u) << s2.inlinePage;
    EXPECT_NE(s2.inlinePage.find("<p>Größe</p>"), std::string::npos) << s2.inlinePage;
    EXPECT_EQ(s2.inlinePage.find("second"), std::string::npos) << "only the first child node is the page";
    // An HTML parser would read "<span/>" as an element left open.
    EXPECT_NE(s2.inlinePage.find("<span ReadFromDEVICE=\"CalCount:W\"></span>"), std::string::npos) << s2.inlinePage;
    EXPECT_NE(s2.inlinePage.find("<br />"), std::string::npos) << s2.inlinePage;
    EXPECT_EQ(w.screenIndex("end"), 2);
    EXPECT_EQ(w.screenIndex("none"), -1);
}

struct NumberCase {
    const char* value;
    int expected;
};
class WorkflowNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WorkflowNumbers, AcceptOnlyOneWholeDecimalInteger)
{
    // With no attribute of its own, the screen takes the workflow's grid height, so both checks
    // expect the same number.
    const std::string xml = std::string("<zqf gridheight=\"") + GetParam().value + "\"><screen/></zqf>";
    const sWorkflow w = parse(xml, "/tmp/w.xml");
    EXPECT_EQ(w.gridHeight, GetParam().expected);
    EXPECT_EQ(w.screens.at(0).gridHeight, GetParam().expected);
}

// Only a whole decimal integer with an optional sign that fits in int is taken. A unit, a trailing
// blank, a fraction, empty text or overflow keeps the preset 222.
INSTANTIATE_TEST_SUITE_P(Cases, WorkflowNumbers,
                         ::testing::Values(NumberCase{"150", 150}, NumberCase{"-1", -1}, NumberCase{"+7", 7},
                                           NumberCase{"150px", 222}, NumberCase{"150 ", 222}, NumberCase{"abc", 222},
                                           NumberCase{"", 222}, NumberCase{"1.5", 222},
                                           NumberCase{"99999999999", 222}));

TEST(WorkflowDefinition, AWrongRootGivesNoScreensAndNoMessage)
{
    sWorkflowLoad load;
    // A wrong root is reported only through ok; the message stays empty, unlike the syntax error
    // below.
    const sWorkflow w = parse("<workflow><screen id=\"a\"/></workflow>", "/tmp/w.xml", &load);
    EXPECT_FALSE(load.ok);
    EXPECT_TRUE(load.message.empty());
    EXPECT_TRUE(w.screens.empty());
}

TEST(WorkflowDefinition, AParseErrorNamesTheFileAndTheLine)
{
    sWorkflowLoad load;
    // The attribute without a value sits on the third line of the input, the line the message must
    // name, and more text follows the fixed prefix.
    const sWorkflow w = parse("<zqf>\n<screen id=\"a\">\n<help src=></help></screen>\n</zqf>\n", "/tmp/broken.xml", &load);
    EXPECT_FALSE(load.ok);
    EXPECT_TRUE(w.screens.empty());
    EXPECT_EQ(load.message.rfind("Fehler beim Lesen von:\n/tmp/broken.xml\nZeile: 3\n", 0), 0u) << load.message;
    EXPECT_GT(load.message.size(), std::string("Fehler beim Lesen von:\n/tmp/broken.xml\nZeile: 3\n").size());
}

// Nothing outside the file is read: an external entity stays unresolved and no file is fetched.
TEST(WorkflowDefinition, EntitiesAndExternalDocumentsAreNeverLoaded)
{
    Folder folder;
    const std::string secret = folder.write("secret.txt", "GEHEIM");
    // The DOCTYPE names a DTD that does not exist and an entity pointing at a real file. The load
    // must still succeed, with the file's content in neither the page nor the caption.
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE zqf SYSTEM \"" + folder.path() + "/missing.dtd\" [\n"
                            "<!ENTITY s SYSTEM \"file://" + secret + "\">]>\n"
                            "<zqf title=\"t\"><screen><help><p>&s;</p></help><button1>&s;</button1></screen></zqf>";
    sWorkflowLoad load;
    const sWorkflow w = parse(xml, folder.path() + "/w.xml", &load);
    ASSERT_TRUE(load.ok) << load.message;
    ASSERT_EQ(w.screens.size(), 1u);
    EXPECT_EQ(w.screens[0].inlinePage.find("GEHEIM"), std::string::npos) << w.screens[0].inlinePage;
    EXPECT_EQ(w.screens[0].button1.caption.find("GEHEIM"), std::string::npos);
}

TEST(WorkflowDefinition, TheXmlDeclarationDecidesTheEncoding)
{
    // The title bytes are Latin-1 as declared, and the expected UTF-8 title shows they are
    // converted rather than read as UTF-8.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><zqf title=\"Gr\xF6\xDF" "e\"/>";
    sWorkflowLoad load;
    const sWorkflow w = parse(xml, "/tmp/w.xml", &load);
    ASSERT_TRUE(load.ok) << load.message;
    EXPECT_EQ(w.title, "Größe");
    EXPECT_TRUE(w.screens.empty());
}

// Only the Workflows_en subfolder of the first two folders and the top of the third are searched,
// and the extension matches in any case. A file counts only when its text holds "<zqf", even after
// blank lines. Without a title attribute, the title is the file name without extension.
TEST(WorkflowList, ListsXmlFilesThatNameAWorkflowFolderByFolder)
{
    Folder appData, program, user;
    appData.write("Workflows_en/b.xml", "<?xml version=\"1.0\"?>\n<zqf title=\"b\"/>");
    appData.write("Workflows_en/a.XML", "<zqf/>");
    appData.write("Workflows_de/german.xml", "<zqf/>");
    program.write("Workflows_en/shipped.xml", "<zqf/>");
    user.write("b.xml", "\n\n  <zqf>");
    user.write("notes.xml", "<notes>zqf</notes>");
    user.write("workflow.txt", "<zqf/>");
    // UTF-16 with the little-endian byte order mark.
    const std::string utf16("\xFF\xFE<\0z\0q\0f\0/\0>\0", 14);
    user.write("wide.xml", utf16);
    // Without the mark the same bytes are 8-bit text, which has no "<zqf".
    user.write("wide-nobom.xml", utf16.substr(2));

    const std::vector<sWorkflowEntry> list =
        ListWorkflows(WorkflowFolders(appData.path(), program.path(), user.path(), "en"));
    std::vector<std::string> titles;
    for (const sWorkflowEntry& e : list)
        titles.push_back(e.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "b", "shipped", "b", "wide"}));
    EXPECT_EQ(list[1].path, appData.path() + "/Workflows_en/b.xml") << "the application data folder comes first";
    EXPECT_EQ(list[3].path, user.path() + "/b.xml");
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListWorkflows({"/nonexistent/folder"}).empty());
}

} // namespace
} // namespace qrn::test
