/*
 * Tests the site selector and its tree control over a sites.xml in the test folder. The tests
 * cover how the dialog builds the tree from that file and from site files on disk, and how it
 * numbers new sites and folders. They also cover which names a rename refuses, where items may be
 * dropped, what deletion asks and removes, and that accept writes the tree back. Helpers write the
 * tree file and bare site files. names flattens a tree in AllItems order, which for kTree is Nord,
 * Hafen, Kai, Werk, Labor.
 */
#include "SitesFixture.h"

#include "core/base/AtomicFile.h"
#include "core/sites/CSiteTree.h"
#include "ui/sites/CDlgSiteSelector.h"
#include "ui/sites/CSiteTreeControl.h"

#include <QAbstractItemModelTester>
#include <QPushButton>

namespace qrn::ui {
namespace {

class SiteSelectorTest : public SitesFixture {
protected:
    // ASSERT in a void helper only returns from the helper; the calling test goes on after a
    // failure.
    void writeTree(const std::string& xml) { ASSERT_EQ(writeFileAtomically(file("sites.xml"), xml), ""); }
    void writeSite(const std::string& name) { ASSERT_EQ(writeFileAtomically(file(name + ".xml"), "<site/>"), ""); }
    static std::vector<std::string> names(const CSiteTree& tree)
    {
        std::vector<std::string> out;
        for (const sSiteTreeItem* item : tree.AllItems())
            out.push_back(item->name);
        return out;
    }
    static constexpr const char* kTree =
        "<sites><folder name=\"Nord\"><folder name=\"Hafen\"><site name=\"Kai\"/></folder><site name=\"Werk\"/></folder>"
        "<site name=\"Labor\"/></sites>";
};

TEST_F(SiteSelectorTest, EmptyTreeOffersOneNewSiteAndNumbersFurtherOnes)
{
    // No tree file and no preselected name: the dialog offers one new site, selects it and enables
    // the select button.
    CDlgSiteSelector dialog(qfolder(), QString());
    QAbstractItemModelTester tester(dialog.treeControl()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(names(dialog.tree()), std::vector<std::string>{"neue Anlage 1"});
    EXPECT_TRUE(dialog.selectButton()->isEnabled());
    // A second site takes the next number. newFolder with nullptr adds a folder at the top and
    // selects it.
    dialog.newSite(dialog.treeControl()->selectedSiteItem());
    dialog.newFolder(nullptr);
    EXPECT_EQ(names(dialog.tree()), (std::vector<std::string>{"neue Anlage 1", "neue Anlage 2", "neuer Ordner 1"}));
    EXPECT_FALSE(dialog.selectButton()->isEnabled()) << "a folder is selected";
    // selectedSiteItem returns the folder here, so the new site goes inside it as number 3.
    dialog.newSite(dialog.treeControl()->selectedSiteItem());
    EXPECT_EQ(dialog.treeControl()->selectedSiteItem()->parent->name, "neuer Ordner 1") << "into the selected folder";
    EXPECT_EQ(dialog.treeControl()->selectedSiteItem()->name, "neue Anlage 3");
    EXPECT_FALSE(exists(file("neue Anlage 3.xml"))) << "no site file comes with a new name";
}

// A site whose file was written without a tree entry (the demo's) can be chosen, and choosing it
// puts it into the tree file.
TEST_F(SiteSelectorTest, ASiteFileWithoutTreeEntryIsListed)
{
    // A site file with no tree file at all; the dialog lists and preselects it, and accept adds it
    // to sites.xml.
    writeSite("Demo-Anlage");
    {
        CDlgSiteSelector dialog(qfolder(), QStringLiteral("Demo-Anlage"));
        QAbstractItemModelTester tester(dialog.treeControl()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(names(dialog.tree()), std::vector<std::string>{"Demo-Anlage"});
        ASSERT_NE(dialog.treeControl()->selectedSiteItem(), nullptr);
        EXPECT_EQ(dialog.treeControl()->selectedSiteItem()->name, "Demo-Anlage");
        dialog.accept();
        EXPECT_EQ(dialog.chosenName(), QStringLiteral("Demo-Anlage"));
    }
    // The tree file is read after the block, once the dialog is gone.
    EXPECT_EQ(names(CSiteTree::Load(file("sites.xml"))), std::vector<std::string>{"Demo-Anlage"});
}

TEST_F(SiteSelectorTest, RenameFollowsTheSiteNameRules)
{
    writeTree(kTree);
    writeSite("Werk");
    writeSite("Labor");
    CDlgSiteSelector dialog(qfolder(), QStringLiteral("Werk"));
    sSiteTreeItem* werk = dialog.tree().Find("Werk");
    ASSERT_EQ(dialog.treeControl()->selectedSiteItem(), werk) << "the preselected site";

    struct Case { const char* typed; const char* warning; };
    // Each typed name is refused with exactly one warning, and the item keeps its old name.
    const Case cases[] = {
        {"Usrlist", "Usrlist hat eine spezielle Bedeutung. Benutzen Sie einen anderen Namen."},
        {"North_ISP", "North_ISP hat eine spezielle Bedeutung. Benutzen Sie einen anderen Namen."},
        {"Labor", "Anlage Labor schon vorhanden"},
        {"  ", "Anlagenname fehlt"},
        {"a/b", "Der Name muss ein gültiger Filename sein"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_FALSE(dialog.renameItem(*werk, QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.warning)}) << c.typed;
        EXPECT_EQ(werk->name, "Werk");
    }
    boxes.clear();
    // Surrounding blanks are trimmed, and the site file is renamed along with the item, with no
    // warning.
    EXPECT_TRUE(dialog.renameItem(*werk, QStringLiteral(" Werk Süd ")));
    EXPECT_EQ(werk->name, "Werk Süd");
    EXPECT_TRUE(exists(file("Werk Süd.xml"))) << "the site file moves with the name";
    EXPECT_FALSE(exists(file("Werk.xml")));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SiteSelectorTest, InPlaceEditEndsThroughTheRules)
{
    writeTree(kTree);
    CDlgSiteSelector dialog(qfolder(), QString());
    CSiteTreeControl& control = *dialog.treeControl();
    sSiteTreeItem* hafen = dialog.tree().Find("Hafen", true);
    // Maps the tree item to its row in the widget, which the in-place edit works on.
    QTreeWidgetItem* shown = control.widgetItemOf(hafen);
    ASSERT_NE(shown, nullptr);
    // A refused edit restores the row's old text and shows one warning.
    control.finishRename(shown, QStringLiteral("hafen_isp"));
    EXPECT_EQ(boxes.size(), 1) << "folders follow the site name rules too";
    EXPECT_EQ(shown->text(0), QStringLiteral("Hafen"));
    // An accepted edit is trimmed and stored in both the row and the item, and the tree is marked
    // modified.
    control.finishRename(shown, QStringLiteral("  Hafen Ost "));
    EXPECT_EQ(shown->text(0), QStringLiteral("Hafen Ost"));
    EXPECT_EQ(hafen->name, "Hafen Ost");
    EXPECT_TRUE(dialog.tree().Modified());
}

TEST_F(SiteSelectorTest, DraggingAFolderOntoItsOwnSubfolderDoesNothing)
{
    writeTree(kTree);
    CDlgSiteSelector dialog(qfolder(), QString());
    CSiteTreeControl& control = *dialog.treeControl();
    sSiteTreeItem* nord = dialog.tree().Find("Nord", true);
    sSiteTreeItem* hafen = dialog.tree().Find("Hafen", true);
    sSiteTreeItem* kai = dialog.tree().Find("Kai");
    sSiteTreeItem* labor = dialog.tree().Find("Labor");
    const auto before = names(dialog.tree());
    // The first argument is the dragged item, the second the target, and the third means into
    // rather than before. Each refused drop leaves the order unchanged and the tree unmodified.
    EXPECT_FALSE(control.dropOn(nord, hafen, false));
    EXPECT_FALSE(control.dropOn(nord, kai, true)) << "a site inside the folder is a descendant too";
    EXPECT_FALSE(control.dropOn(kai, hafen, false)) << "onto its own parent";
    EXPECT_EQ(names(dialog.tree()), before);
    EXPECT_FALSE(dialog.tree().Modified());

    // Labor dropped before Kai becomes a child of Hafen, just ahead of Kai.
    EXPECT_TRUE(control.dropOn(labor, kai, false)) << "before a site";
    EXPECT_EQ(labor->parent, hafen);
    EXPECT_EQ(names(dialog.tree()), (std::vector<std::string>{"Nord", "Hafen", "Labor", "Kai", "Werk"}));
    // Labor is now Hafen's child, so dropping Hafen into it is refused, and the selection stays on
    // the moved Labor.
    EXPECT_TRUE(control.dropOn(hafen, labor, true) == false) << "into its own child";
    EXPECT_EQ(control.selectedSiteItem(), labor);
}

TEST_F(SiteSelectorTest, CancelAfterDeletingKeepsTheTreeFileButNotTheSiteFile)
{
    writeTree(kTree);
    writeSite("Labor");
    std::string treeBefore, treeAfter;
    // Reads the tree file before the dialog opens, to compare it byte for byte afterwards.
    ASSERT_TRUE(readWholeFile(file("sites.xml"), treeBefore));
    {
        CDlgSiteSelector dialog(qfolder(), QStringLiteral("Labor"));
        // The Yes deletes Labor.xml at once; reject then leaves sites.xml exactly as it was.
        answers = {true};
        dialog.removeItem(dialog.tree().Find("Labor"));
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Soll die Anlage Labor wirklich gelöscht werden?")});
        dialog.reject();
    }
    EXPECT_FALSE(exists(file("Labor.xml")));
    ASSERT_TRUE(readWholeFile(file("sites.xml"), treeAfter));
    EXPECT_EQ(treeAfter, treeBefore);
}

TEST_F(SiteSelectorTest, DeletingAFolderStopsAtTheFirstNo)
{
    writeTree(kTree);
    CDlgSiteSelector dialog(qfolder(), QString());
    // Two answers are queued and two questions are asked. After the Yes, Kai and Hafen are gone;
    // the No stops the deletion, so Werk and its folder Nord remain.
    answers = {true, false};
    dialog.removeItem(dialog.tree().Find("Nord", true));
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(names(dialog.tree()), (std::vector<std::string>{"Nord", "Werk", "Labor"})) << "Kai and Hafen went, Werk stayed";
}

TEST_F(SiteSelectorTest, ChoosingWritesTheModifiedTreeAndReturnsTheSite)
{
    writeTree(kTree);
    CDlgSiteSelector dialog(qfolder(), QString());
    // On a folder the select button is off, and accept does not end the dialog as Accepted.
    dialog.select(dialog.tree().Find("Nord", true));
    EXPECT_FALSE(dialog.selectButton()->isEnabled()) << "\"Auswählen\" is off on a folder";
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // A new site placed next to Labor gets the first number; accept then writes the changed tree
    // and returns that site's name.
    dialog.newSite(dialog.tree().Find("Labor"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenName(), QStringLiteral("neue Anlage 1"));
    const CSiteTree saved = CSiteTree::Load(file("sites.xml"));
    EXPECT_EQ(names(saved), (std::vector<std::string>{"Nord", "Hafen", "Kai", "Werk", "Labor", "neue Anlage 1"}));
}

} // namespace
} // namespace qrn::ui
