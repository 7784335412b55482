// The layout editor: lines built from the variable tree and the boxes, saved as UTF-16 with byte
// order mark and loaded back unchanged, and the test report rendered from the rows.

#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/base/AtomicFile.h"
#include "core/reports/ReportLayout.h"
#include "ui/controls/CMessageBox.h"
#include "ui/reports/CDlgEditProt.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace qrn::test {
namespace {

using ui::CDlgEditProt;

// Builds the list from UTF-8 literals, so rows with umlauts compare equal to the editor's strings.
QStringList list(std::initializer_list<const char*> rows)
{
    QStringList out;
    for (const char* row : rows)
        out.append(QString::fromUtf8(row));
    return out;
}

TEST(LayoutEditor, BuildsLinesFromTheTreeTheBoxesAndThePositions)
{
    CDlgEditProt editor(&shippedMatrix());
    editor.show();
    // An empty x box means the renderer's real default.
    EXPECT_EQ(editor.defaultText(0), "2");
    EXPECT_EQ(editor.defaultText(2), "0.4");
    EXPECT_FALSE(editor.button("row")->isEnabled()); // no variable chosen yet

    editor.selectMacro("CalGas_C1");
    ASSERT_EQ(editor.selectedMacro(), "CalGas_C1");
    // A comma is taken as decimal separator: "0,45" becomes t=0.45 in the chapter row.
    editor.positionBox(3)->setText("0,45");
    editor.button("chapter")->click();
    // With box 3 cleared, the following rows carry no text height.
    editor.positionBox(3)->clear();
    // Each row click adds a row for the selected variable and moves the selection on: rows for
    // CalGas_C1 and CalGas_C2, then CalGas_C3 is selected.
    editor.button("row")->click();
    editor.button("row")->click(); // the selection moved on to the next variable
    EXPECT_EQ(editor.selectedMacro(), "CalGas_C3");

    editor.textBox()->setText("Kalibrierung ");
    editor.selectMacro("CalMode");
    editor.button("name")->click();
    editor.textBox()->setText(editor.textBox()->text() + ": ");
    editor.button("value")->click();
    editor.askBox()->setText("Prüfer");
    editor.button("ask")->click();
    // These x and y values go into the next line added and stay for the image line after it.
    editor.positionBox(0)->setText("3");
    editor.positionBox(1)->setText("27.5");
    QTest::keyClick(editor.textBox(), Qt::Key_Return); // Enter in the text box adds the line
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.textBox()->selectedText(), editor.textBox()->text()) << "typing replaces the text";
    editor.imageBox()->setText("logo.jpg");
    // The image row ignores box 3: it comes out as $(JPG:x=3:y=27.5)logo.jpg without t.
    editor.positionBox(3)->setText("0.5"); // no text height for an image
    QTest::keyClick(editor.imageBox(), Qt::Key_Return);
    editor.button("pageBreak")->click();
    // The page button puts $(S) at the end of the text box instead of adding a row.
    editor.button("page")->click();
    QTest::keyClick(editor.lines(), Qt::Key_Return); // elsewhere Enter does nothing
    EXPECT_TRUE(editor.isVisible());

    EXPECT_EQ(editor.rows(), list({"$(TEXT:t=0.45)$(U:CalGas_C1)", "$(TEXT)$(Z:CalGas_C1)", "$(TEXT)$(Z:CalGas_C2)",
                                   "$(TEXT:x=3:y=27.5)Kalibrierung $(N:CalMode): $(W:CalMode)$(A:Prüfer)",
                                   "$(JPG:x=3:y=27.5)logo.jpg", "$(FF)"}));
    EXPECT_EQ(editor.textBox()->text().right(4), "$(S)");

    // Move the page break to the top, then delete it.
    editor.lines()->setCurrentRow(5);
    editor.button("top")->click();
    EXPECT_EQ(editor.rows().front(), "$(FF)");
    editor.lines()->setCurrentRow(0);
    editor.button("delete")->click();
    EXPECT_EQ(editor.rows().size(), 5);
    editor.resize(1100, 680);
    SavePictureOnRequest(editor, "i19_layout_editor");
}

TEST(LayoutEditor, SavesUtf16WithByteOrderMarkAndLoadsRowsAsTheyAre)
{
    TempFolder folder;
    CDlgEditProt editor(&shippedMatrix());
    const QStringList rows = list({"  $(TEXT)Prüfschein №7  ", "$(FF)", "Freitext"});
    // Every message box is answered yes, so a failed load shows no modal dialog.
    ui::CMessageBox::setResponder([](ui::CMessageBox::EKind, const QString&) { return true; });
    // A missing file fails to load.
    EXPECT_FALSE(editor.load(QString::fromStdString(folder.path() + "/none.rpr")));
    for (const QString& row : rows) {
        editor.textBox()->clear();
        editor.lines()->addItem(row);
    }
    const QString path = QString::fromStdString(folder.path() + "/a.rpr");
    ASSERT_TRUE(editor.save(path));
    EXPECT_EQ(editor.windowTitle(), "Protokoll-Editor: " + path);
    std::string bytes;
    ASSERT_TRUE(readWholeFile(path.toStdString(), bytes));
    // FF FE is the UTF-16 little-endian byte order mark; the file also ends with a newline as a
    // 16-bit unit.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\n\0", 2));

    CDlgEditProt again(&shippedMatrix());
    ASSERT_TRUE(again.load(path));
    // Rows come back unchanged, spaces at both ends and the No. sign included.
    EXPECT_EQ(again.rows(), rows);
    // An ANSI layout written by hand loads too.
    ASSERT_EQ(writeFileAtomically(folder.path() + "/ansi.rpr", "$(TEXT)Pr\xFC" "fer\r\n$(FF)"), "");
    ASSERT_TRUE(again.load(QString::fromStdString(folder.path() + "/ansi.rpr")));
    EXPECT_EQ(again.rows(), list({"$(TEXT)Prüfer", "$(FF)"}));
    // Restores normal message boxes for the later tests.
    ui::CMessageBox::setResponder({});
}

TEST(LayoutEditor, TestRendersTheRowsAndRemovesTheTemporaryLayout)
{
    CDlgEditProt editor(&shippedMatrix());
    editor.textBox()->setText("Test");
    editor.button("addText")->click();
    QString rendered;
    QStringList linesSeen;
    // The renderer gets the temporary layout path and the PDF path; the lines are read while the
    // file still exists.
    editor.setTestRenderer([&](const QString& layout, const QString& pdf) {
        rendered = layout;
        const auto lines = LoadLayoutLines(layout.toStdString());
        for (const std::string& line : lines.value_or(std::vector<std::string>{}))
            linesSeen.append(QString::fromStdString(line));
        EXPECT_TRUE(pdf.endsWith(".pdf"));
        return true;
    });
    editor.button("test")->click();
    EXPECT_EQ(linesSeen, list({"$(TEXT)Test"}));
    EXPECT_FALSE(rendered.isEmpty());
    // The temporary layout is removed after the test render.
    EXPECT_FALSE(QFile::exists(rendered));
}

} // namespace
} // namespace qrn::test
