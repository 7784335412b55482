/*
 * Tests for CSiteTree and the site-name check. They cover loading and saving the XML site list,
 * building names, inserting, moving and removing items, and adopting site files that the tree does
 * not yet list. Each test of the fixture gets its own temporary directory, and helper files are
 * written into it with writeFileAtomically. names() flattens a tree into "F:"/"S:" strings in the
 * order AllItems gives them, so every expected vector also states that order: a folder comes
 * first, then its content.
 */
#include "core/sites/CSiteTree.h"

#include "core/base/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace qrn;
namespace fs = std::filesystem;

namespace {

class SiteTreeTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        // The process id and the test name together give every test run its own directory, so
        // tests that run at the same time never share files.
        dir = fs::temp_directory_path() / ("sitetree-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // remove_all also deletes the subdirectories the tests create, such as "Ordner.xml".
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
};

// The prefix keeps a folder and a site of the same name apart in the comparison.
std::vector<std::string> names(const CSiteTree& tree)
{
    std::vector<std::string> out;
    for (auto* item : tree.AllItems())
        out.push_back((item->isFolder ? "F:" : "S:") + item->name);
    return out;
}

} // namespace

// Three kinds of failure are checked: a missing file, XML that is cut off, and a document whose
// root is not <sites>. Each one must give an empty tree.
TEST_F(SiteTreeTest, MissingOrBrokenFileGivesAnEmptyTree)
{
    EXPECT_TRUE(CSiteTree::Load(path("missing.xml")).Empty());
    writeFileAtomically(path("broken.xml"), "<sites><folder name='a'>");
    EXPECT_TRUE(CSiteTree::Load(path("broken.xml")).Empty());
    writeFileAtomically(path("other.xml"), "<plots><site name='a'/></plots>");
    EXPECT_TRUE(CSiteTree::Load(path("other.xml")).Empty());
}

// Loading must not count as a change, and Save must give back an empty string here before the copy
// is read again.
TEST_F(SiteTreeTest, RoundTripKeepsOrderAndNesting)
{
    writeFileAtomically(path("sites.xml"),
                        "<?xml version='1.0'?><sites><folder name='Nord'><site name='Werk 1'/>"
                        "<folder name='Leer'/><site name='Werk 2'/></folder><site name='Süd'/></sites>");
    CSiteTree tree = CSiteTree::Load(path("sites.xml"));
    // Order is kept: Nord's children come in file order, the empty folder Leer stays, and Süd
    // comes after the whole folder.
    const std::vector<std::string> expected{"F:Nord", "S:Werk 1", "F:Leer", "S:Werk 2", "S:Süd"};
    EXPECT_EQ(names(tree), expected);
    EXPECT_FALSE(tree.Modified());
    ASSERT_EQ(tree.Save(path("copy.xml")), "");
    EXPECT_EQ(names(CSiteTree::Load(path("copy.xml"))), expected);
}

// NewName only proposes a name and adds nothing. It takes the highest number of that stem in the
// whole tree plus one: "neue Anlage 9" inside a folder leads to 10, and it does not fill gaps.
// Folder names count in the same way, so 7 leads to 8.
TEST_F(SiteTreeTest, NewNamesCountUpFromTheHighestNumberInTheWholeTree)
{
    CSiteTree tree;
    EXPECT_EQ(tree.NewName("neue Anlage"), "neue Anlage 1");
    // A nullptr parent appends the item at the top level.
    tree.Add(tree.NewName("neue Anlage"), false, nullptr);
    tree.Add(tree.NewName("neue Anlage"), false, nullptr);
    EXPECT_EQ(names(tree), (std::vector<std::string>{"S:neue Anlage 1", "S:neue Anlage 2"}));
    auto* folder = tree.Add("neuer Ordner 7", true, nullptr);
    tree.Add("neue Anlage 9", false, folder);
    EXPECT_EQ(tree.NewName("neue Anlage"), "neue Anlage 10");
    EXPECT_EQ(tree.NewName("neuer Ordner"), "neuer Ordner 8");
    EXPECT_TRUE(tree.Modified());
}

// A folder as parent appends at the end of that folder. A site as parent inserts right after that
// site, in the site's folder. A, then C appended, then B after A gives A, B, C, and B's parent is
// the folder, not A.
TEST_F(SiteTreeTest, NewItemsGoIntoAFolderOrAfterTheSelectedSite)
{
    CSiteTree tree;
    auto* folder = tree.Add("F", true, nullptr);
    auto* a = tree.Add("A", false, folder);
    tree.Add("C", false, folder);
    tree.Add("B", false, a);
    EXPECT_EQ(names(tree), (std::vector<std::string>{"F:F", "S:A", "S:B", "S:C"}));
    EXPECT_EQ(tree.Find("B")->parent, folder);
}

// When the target is a site, the third argument puts the item before it (false) or after it
// (true). When the target is a folder, the item goes into that folder, after the folder's whole
// subtree.
TEST_F(SiteTreeTest, DragAndDropRules)
{
    CSiteTree tree;
    auto* outer = tree.Add("outer", true, nullptr);
    auto* inner = tree.Add("inner", true, outer);
    auto* deep = tree.Add("deep", true, inner);
    auto* s1 = tree.Add("s1", false, inner);
    auto* top = tree.Add("top", false, nullptr);

    EXPECT_FALSE(tree.Move(outer, deep, false)) << "into its own subfolder";
    EXPECT_FALSE(tree.Move(outer, outer, false)) << "onto itself";
    // Dropping an item on the folder it is already in counts as a refusal, not as a move that
    // changes nothing.
    EXPECT_FALSE(tree.Move(s1, inner, false)) << "onto its current parent";

    ASSERT_TRUE(tree.Move(top, s1, false));
    EXPECT_EQ(names(tree), (std::vector<std::string>{"F:outer", "F:inner", "F:deep", "S:top", "S:s1"}));
    ASSERT_TRUE(tree.Move(top, s1, true));
    EXPECT_EQ(names(tree), (std::vector<std::string>{"F:outer", "F:inner", "F:deep", "S:s1", "S:top"}));
    // top now sits inside inner, so placing inner next to it would put the folder inside itself.
    EXPECT_FALSE(tree.Move(inner, top, true)) << "next to a site inside its own subtree";
    ASSERT_TRUE(tree.Move(top, outer, false));
    EXPECT_EQ(names(tree), (std::vector<std::string>{"F:outer", "F:inner", "F:deep", "S:s1", "S:top"}));
    EXPECT_EQ(top->parent, outer);
}

// CanMove only asks: the tree must stay as it was.
TEST_F(SiteTreeTest, MovingAFolderNextToItsOwnDescendantIsRefused)
{
    CSiteTree tree;
    auto* folder = tree.Add("F", true, nullptr);
    auto* site = tree.Add("s", false, folder);
    EXPECT_FALSE(tree.CanMove(folder, site));
    EXPECT_EQ(names(tree), (std::vector<std::string>{"F:F", "S:s"}));
}

// Remove asks the callback once per site, in tree order. Sites that were confirmed are deleted at
// once, and at the first false it stops and returns false, leaving the rejected site, the rest and
// the folder.
TEST_F(SiteTreeTest, DeletingAFolderStopsAtTheFirstNo)
{
    CSiteTree tree;
    auto* folder = tree.Add("F", true, nullptr);
    tree.Add("a", false, folder);
    tree.Add("b", false, folder);
    tree.Add("c", false, folder);
    std::vector<std::string> asked;
    bool done = tree.Remove(folder, [&](const sSiteTreeItem& site) {
        asked.push_back(site.name);
        return site.name != "b";
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(tree), (std::vector<std::string>{"F:F", "S:b", "S:c"})) << "a stays deleted";
    // An empty callback removes everything without asking.
    EXPECT_TRUE(tree.Remove(folder, {}));
    EXPECT_TRUE(tree.Empty());
}

// CheckSiteName gives the message of the first check that fails: empty name, then a character not
// valid in a file name, then a reserved name, then an existing name. An empty string means the
// name is accepted. Lowercase "isp" passes.
TEST(SiteNameRules, EachCheckInOrder)
{
    const std::set<std::string> existing{"Werk 1"};
    auto exists = [&](const std::string& n) { return existing.count(n) > 0; };
    struct Case { const char* name; const char* message; };
    const Case cases[] = {
        {"", "Anlagenname fehlt"},
        {"a/b", "Der Name muss ein gültiger Filename sein"},
        {"a|b", "Der Name muss ein gültiger Filename sein"},
        {"Usrlist", "Usrlist hat eine spezielle Bedeutung. Benutzen Sie einen anderen Namen."},
        {"North_ISP", "North_ISP hat eine spezielle Bedeutung. Benutzen Sie einen anderen Namen."},
        {"SITE", "SITE hat eine spezielle Bedeutung. Benutzen Sie einen anderen Namen."},
        {"Werk 1", "Anlage Werk 1 schon vorhanden"},
        {"Werk 2", ""},
        {"isp", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSiteName(c.name, exists), c.message) << c.name;
}

// A site file without a tree entry (copied in, or written by the demo script) becomes a site of
// the tree instead of an invisible name that cannot be chosen nor used again.
TEST_F(SiteTreeTest, SiteFilesWithoutEntryAreAdopted)
{
    // Only .xml files other than sites.xml count as site files, and the extension is removed from
    // the name.
    for (const char* file : {"Demo-Anlage.xml", "Werk.xml", "sites.xml", "notes.txt"})
        ASSERT_EQ(writeFileAtomically(path(file), "<site/>"), "") << file;
    // A directory whose name ends in .xml is not listed.
    fs::create_directories(dir / "Ordner.xml");
    EXPECT_EQ(SiteFileNames(dir.string()), (std::vector<std::string>{"Demo-Anlage", "Werk"}));

    CSiteTree tree = CSiteTree::Parse("<sites><folder name=\"Nord\"><site name=\"Werk\"/></folder></sites>");
    // Werk already sits in folder Nord, so only Demo-Anlage is added, at the end of the top level.
    // The true result says that something was added.
    EXPECT_TRUE(tree.AdoptSites(SiteFileNames(dir.string())));
    EXPECT_EQ(names(tree), (std::vector<std::string>{"F:Nord", "S:Werk", "S:Demo-Anlage"}));
    EXPECT_TRUE(tree.Modified());
    EXPECT_FALSE(tree.AdoptSites(SiteFileNames(dir.string()))) << "once listed, nothing more to adopt";
}
