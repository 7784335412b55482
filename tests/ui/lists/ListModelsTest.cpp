/*
 * Exercises the list models without a live device. CListEditorModel is checked on a fixed
 * five-entry list through table-driven moves to top, up, down and bottom, a drag move, and adding
 * and removing entries. Each time the macro order and the reported new positions are compared.
 * CListCustomListsModel is filled from a CCustomLists holding one list of each kind for a device
 * set to matrix version 300, and its heading rows and text and macro filters are checked. A fatal
 * QAbstractItemModelTester watches each model throughout.
 */
#include "../../core/device/DeviceTestSupport.h"

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/lists/CCustomLists.h"
#include "ui/lists/CListCustomListsModel.h"
#include "ui/lists/CListEditorModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace qrn::test {
namespace {

const CDeviceValue* var(const char* macro)
{
    return shippedMatrix().find(nullptr, macro);
}

// Macro names of the editor's entries, in their current order.
std::vector<std::string> macros(const ui::CListEditorModel& model)
{
    std::vector<std::string> out;
    for (const CListEntry& e : model.entries())
        out.push_back(e.variable->macro);
    return out;
}

class EditorMoves : public ::testing::Test {
protected:
    // Each entry has key -1 and no device. model is declared before tester, so it is fully built
    // before the tester attaches to it.
    EditorMoves()
        : model({{-1, nullptr, var("Ho_S1")}, {-1, nullptr, var("Density_S1")}, {-1, nullptr, var("Wobbe_S1")},
                 {-1, nullptr, var("CabinetTemp")}, {-1, nullptr, var("CalMode")}})
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }
    ui::CListEditorModel model;
    QAbstractItemModelTester tester;
};

// One table row: the selected rows, the expected macro order afterwards and the rows they ended
// at. An empty movedTo means nothing moved.
struct sMoveCase {
    const char* name;
    int which; // 0 top, 1 up, 2 down, 3 bottom
    std::vector<int> rows;
    std::vector<std::string> order;
    std::vector<int> movedTo;
};

class EditorMoveTable : public EditorMoves, public ::testing::WithParamInterface<sMoveCase> {};

TEST_P(EditorMoveTable, MovesTheSelectedRowsInTheirOrder)
{
    const sMoveCase c = GetParam();
    std::vector<int> at;
    switch (c.which) {
    case 0: at = model.moveToTop(c.rows); break;
    case 1: at = model.moveUp(c.rows); break;
    case 2: at = model.moveDown(c.rows); break;
    default: at = model.moveToBottom(c.rows); break;
    }
    EXPECT_EQ(macros(model), c.order);
    // movedTo gives the new positions in the selection's order. In upTogether, rows 2 and 3 step
    // up as a block to 1 and 2, pushing Density_S1 down to 3.
    EXPECT_EQ(at, c.movedTo);
    // changed() must turn true exactly when some row moved.
    EXPECT_EQ(model.changed(), !c.movedTo.empty());
}

// If any selected row already sits at the edge, no row moves. In topAtEdge, row 3 stays put
// because row 0 is already first, and downAtEdge works the same way with row 4.
INSTANTIATE_TEST_SUITE_P(Moves, EditorMoveTable, ::testing::Values(
    sMoveCase{"top", 0, {2, 4}, {"Wobbe_S1", "CalMode", "Ho_S1", "Density_S1", "CabinetTemp"}, {0, 1}},
    sMoveCase{"topAtEdge", 0, {0, 3}, {"Ho_S1", "Density_S1", "Wobbe_S1", "CabinetTemp", "CalMode"}, {}},
    sMoveCase{"up", 1, {1, 3}, {"Density_S1", "Ho_S1", "CabinetTemp", "Wobbe_S1", "CalMode"}, {0, 2}},
    sMoveCase{"upTogether", 1, {2, 3}, {"Ho_S1", "Wobbe_S1", "CabinetTemp", "Density_S1", "CalMode"}, {1, 2}},
    sMoveCase{"down", 2, {0, 1}, {"Wobbe_S1", "Ho_S1", "Density_S1", "CabinetTemp", "CalMode"}, {1, 2}},
    sMoveCase{"downAtEdge", 2, {1, 4}, {"Ho_S1", "Density_S1", "Wobbe_S1", "CabinetTemp", "CalMode"}, {}},
    sMoveCase{"bottom", 3, {0, 2}, {"Density_S1", "CabinetTemp", "CalMode", "Ho_S1", "Wobbe_S1"}, {3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorMoves, DragAddAndDelete)
{
    // Rows 0 and 1 dragged before row 4.
    EXPECT_EQ(model.moveBefore({1, 0}, 4), (std::vector<int>{2, 3}));
    // Rows given as {1, 0} keep their list order, Ho_S1 before Density_S1, and land just before
    // CalMode, the former row 4, at rows 2 and 3.
    EXPECT_EQ(macros(model), (std::vector<std::string>{"Wobbe_S1", "CabinetTemp", "Ho_S1", "Density_S1", "CalMode"}));
    // add refuses an entry whose variable and key are both already present. Key -2 differs, so the
    // second call appends at row 5.
    EXPECT_FALSE(model.add({-1, nullptr, var("Ho_S1")}));        // same variable, same key
    EXPECT_TRUE(model.add({-2, nullptr, var("Ho_S1")}));         // another key
    // Six entries now exist: 0 and 5 remove Wobbe_S1 and the added Ho_S1, and 9, past the end,
    // changes nothing.
    model.remove({0, 5, 9});
    EXPECT_EQ(macros(model), (std::vector<std::string>{"CabinetTemp", "Ho_S1", "Density_S1", "CalMode"}));
}

TEST(ListViewModel, GroupsListsUnderHeadingsAndHidesListsWithoutAPassingEntry)
{
    CValueModel model{shippedMatrix()};
    CMessageLists messages;
    RecordingEvents events;
    CDevice device{"GC1", 0, 0, model, messages, events};
    // The matrix version is set by hand, since no peer identifies this device.
    device.Identity().matrixVersion = shippedMatrix().version(300);
    device.Identity().matrixVersionNumber = 300;
    CCustomLists lists(shippedMatrix());
    lists.SetDevices([&] { return std::vector<CDevice*>{&device}; });
    // Each list is a shared const sValueList handed to Replace with no previous list.
    auto add = [&](int kind, int mode, const char* title, std::vector<CListEntry> entries) {
        lists.Replace(nullptr, std::make_shared<const sValueList>(sValueList{kind, mode, title, "", "", std::move(entries)}));
    };
    add(kListSite, kModeSiteDevices, "Anlage", {{0, &device, var("CabinetTemp")}});
    add(kListPredefined, 0, "Werte", {{-1, nullptr, var("Ho_S1")}});
    // "Intern" does not appear in the view below, because its only entry does not pass for this
    // device.
    add(kListUser, 0, "Intern", {{-1, nullptr, var("InternalBuild")}});
    add(kListUser, kModeAllDevices, "Alle", {{-2, nullptr, var("Density_S1")}});

    ui::CListCustomListsModel view(lists);
    QAbstractItemModelTester tester(&view, QAbstractItemModelTester::FailureReportingMode::Fatal);
    view.refill(&device, {});
    std::vector<std::string> texts;
    for (const auto& item : view.items())
        texts.push_back(item.text.toStdString());
    // Lists are grouped under heading rows, with a blank row between the groups.
    EXPECT_EQ(texts, (std::vector<std::string>{"Universell", "Werte", "Alle", "", "Anlagenspezifisch", "Anlage"}));
    // Heading rows cannot be selected.
    EXPECT_FALSE(view.flags(view.index(0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(view.index(1).data(ui::CListCustomListsModel::kPredefinedRole).toBool());
    // kSeveralRole marks "Alle", the list in kModeAllDevices mode.
    EXPECT_TRUE(view.index(2).data(ui::CListCustomListsModel::kSeveralRole).toBool());

    // A filter on texts, then on macro names; a heading only above a list shown.
    view.refill(&device, {QStringLiteral("SCHRANK"), false, 0});
    ASSERT_EQ(view.rowCount(), 3);
    EXPECT_EQ(view.items()[2].text, "Anlage");
    // With true, the filter matches macro names ignoring case: "density_" finds Density_S1,
    // leaving one heading and "Alle".
    view.refill(&device, {QStringLiteral("density_"), true, 0});
    ASSERT_EQ(view.rowCount(), 2);
    EXPECT_EQ(view.items()[1].text, "Alle");
    EXPECT_EQ(view.rowOfTitle("Alle"), 1);
    // A hidden list has no row, so rowOfTitle gives -1.
    EXPECT_EQ(view.rowOfTitle("Werte"), -1);
}

} // namespace
} // namespace qrn::test
