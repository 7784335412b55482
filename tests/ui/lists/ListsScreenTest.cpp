/*
 * Drives the lists screen end to end against two live simulated analysers, GC1 and GC2. The
 * fixture wires a CCustomLists to both devices, a temp folder for user list files, and in-memory
 * strings for the site lists and the default setting. It then builds a CListsNotifier and a
 * CScreenLists on that collection, and restart() rebuilds all three to stand for a program start.
 * The screen's dialogs and questions are replaced by lambdas that answer from fixture fields and
 * record what was asked. Tests can therefore create, edit, filter, delete and mark lists without
 * user input, then check the grid, the stored files and what survives a restart.
 */
#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"
#include "core/lists/CCustomLists.h"
#include "ui/lists/CDlgEditList.h"
#include "ui/lists/CListsNotifier.h"
#include "ui/lists/CScreenLists.h"
#include "ui/shell/CShellContext.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qrn::test {
namespace {

using ui::CGridValuesModel;

// Two simulated analysers and the lists screen on them, with the lists' files in a folder of
// the test's own.
class ListsScreen : public ::testing::Test {
protected:
    // peerA and peerB are declared before first and second, so their ports exist when the programs
    // are built.
    ListsScreen()
        : first(peerA.port, "GC1")
        , second(peerB.port, "GC2")
        , shell(devices)
    {
        EXPECT_TRUE(first.identify());
        EXPECT_TRUE(second.identify());
        devices.add(first.device);
        devices.add(second.device);
        // The shell takes its access level from the first program's access each time it asks.
        shell.setAccessLevelSource([this] { return first.access.Level(); });
        restart();
    }

    // A fresh collection reading the files, and a fresh screen on it (a program start).
    void restart()
    {
        // Teardown runs from the tester down to the notifier because each refers to the next: the
        // tester to the screen's list model, the screen to the notifier, and the notifier to the
        // collection.
        tester.reset();
        screen.reset();
        notifier.reset();
        // Site lists live only in memory, so the old collection's site text is captured before it
        // is replaced and is read into the new one. On the first call there is no collection, so
        // nothing is carried over.
        const std::string site = lists ? lists->BuildSiteLists() : std::string();
        lists = std::make_unique<CCustomLists>(shippedMatrix());
        lists->SetDevices([this] { return std::vector<CDevice*>{&first.device, &second.device}; });
        lists->SetDefaultListSetting(&defaultSetting);
        // Saving site lists stores the built text in siteFile for tests to inspect, and returns an
        // empty string.
        lists->SetSiteSaver([this] {
            siteFile = lists->BuildSiteLists();
            return std::string();
        });
        // User list files go into the test's own temp folder, so each test starts without any.
        lists->Load(stagedProgramFolder(), folder.path());
        if (!site.empty())
            lists->ReadSiteLists({site});
        notifier = std::make_unique<ui::CListsNotifier>(*lists);
        screen = std::make_unique<ui::CScreenLists>(shell, *notifier, ui::handleOf(&first.device));
        screen->resize(1200, 720);
        // With the timer stopped, the grid changes only when settles() calls refresh().
        screen->grid().setTimerRunning(false);
        // Every yes/no question is recorded and answered with the fixture's answer field.
        screen->askYesNo = [this](const QString& q) {
            questions << q;
            return answer;
        };
        screen->showWarning = [this](const QString& w) { warnings << w; };
        tester = std::make_unique<QAbstractItemModelTester>(&screen->listView().listModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    ui::CGridValues& grid() { return screen->grid(); }
    QString cell(int row, int column) { return grid().model().index(row, column).data().toString(); }
    // Polls while processing events, refreshing the grid before each check so that live values can
    // arrive.
    bool settles(const std::function<bool()>& condition)
    {
        return eventuallyWithEvents([&] {
            grid().refresh();
            return condition();
        });
    }
    const CDeviceValue* var(const char* macro) { return shippedMatrix().find(nullptr, macro); }
    // Creates a list through the screen: the type dialog answers `mode`, the editor adds the
    // macros (for a site list, each from the device of the same position in `from`).
    void createThroughScreen(int mode, const std::vector<const char*>& macros, const std::vector<int>& from = {})
    {
        // The type dialog always reports success with the requested mode.
        screen->runTypeDialog = [mode](int& m, int&, int&) {
            m = mode;
            return true;
        };
        // The editor lambda holds macros and from by reference. It is valid only while
        // createList() below runs and calls it inside this function.
        screen->runEditor = [&](ui::CDlgEditList& editor) {
            for (std::size_t i = 0; i < macros.size(); ++i) {
                if (i < from.size())
                    editor.selectDevice(from[i]);
                EXPECT_TRUE(editor.selectVariable(macros[i])) << macros[i];
                EXPECT_TRUE(editor.addSelected()) << macros[i];
            }
            EXPECT_TRUE(editor.save());
            // The screen sees Accepted only when the editor produced a list or asks to delete one;
            // an unchanged new list yields neither.
            return editor.result() || editor.deletesList() ? QDialog::Accepted : QDialog::Rejected;
        };
        screen->createList();
    }

    LivePeer peerA{sim::SimDeviceConfig{}};
    LivePeer peerB{sim::SimDeviceConfig{}};
    LiveProgram first;
    LiveProgram second;
    TestDeviceList devices;
    ui::CShellContext shell;
    TempFolder folder;
    std::string siteFile;
    std::string defaultSetting;
    std::unique_ptr<CCustomLists> lists;
    std::unique_ptr<ui::CListsNotifier> notifier;
    std::unique_ptr<ui::CScreenLists> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList questions, warnings;
    bool answer = true;
};

TEST_F(ListsScreen, OpensOnTheFirstShippedListWithLiveValues)
{
    ASSERT_TRUE(screen->shownList());
    EXPECT_EQ(screen->shownList()->title, "Process values");
    EXPECT_EQ(screen->listView().listModel().items().front().text, "Universell");
    ASSERT_TRUE(screen->selectList("Temperatures and pressures"));
    ASSERT_TRUE(peerA.device->setValue("SetColumnTemp_0", {85.25, ""}));
    const int row = 1;
    ASSERT_EQ(grid().model().rows()[row].variable->macro, "SetColumnTemp_0");
    // 85.25 is shown with one decimal, and either rounding is accepted.
    EXPECT_TRUE(settles([&] { return cell(row, 3) == "85.2" || cell(row, 3) == "85.3"; })) << cell(row, 3).toStdString();
    // For a single-device list, the grid title puts the device name before the list's translated
    // title.
    EXPECT_EQ(grid().title().toStdString(), "GC1: Temperaturen und Dr\xC3\xBC" "cke");
    SavePictureOnRequest(*screen, "lists_screen");
}

TEST_F(ListsScreen, ASiteListWithVariablesOfTwoDevicesShowsBothLiveAndSurvivesARestart)
{
    // The last argument picks the source device for each macro: SetColumnTemp_0 from GC1 and from
    // GC2, and CabinetTemp from GC2.
    createThroughScreen(kModeSiteDevices, {"SetColumnTemp_0", "SetColumnTemp_0", "CabinetTemp"}, {0, 1, 1});
    ASSERT_TRUE(screen->shownList());
    // A new site list gets a generated title, text 3300 filled with "1".
    EXPECT_EQ(screen->shownList()->title, FillText(LoadText(3300), {"1"}));
    EXPECT_EQ(screen->shownList()->kind, kListSite);
    ASSERT_TRUE(peerA.device->setValue("SetColumnTemp_0", {41.5, ""}));
    ASSERT_TRUE(peerB.device->setValue("SetColumnTemp_0", {52.5, ""}));
    ASSERT_EQ(grid().model().rows().size(), 3u);
    EXPECT_EQ(cell(0, CGridValuesModel::kColDevice), "GC1");
    EXPECT_EQ(cell(1, CGridValuesModel::kColDevice), "GC2");
    EXPECT_TRUE(settles([&] { return cell(0, 3) == "41.5" && cell(1, 3) == "52.5"; }))
        << cell(0, 3).toStdString() << " " << cell(1, 3).toStdString();
    // With entries from several devices, the title carries no device name.
    EXPECT_EQ(grid().title(), QString::fromStdString(screen->shownList()->title)); // several devices: no device name
    // The saved site text records the second device's entry with device index 1.
    EXPECT_NE(siteFile.find("device=\"1\""), std::string::npos) << siteFile;
    SavePictureOnRequest(*screen, "lists_screen_site_list");

    const std::string title = screen->shownList()->title;
    // restart() carries the site text into the new collection, so the list and its per-row devices
    // come back.
    restart();
    ASSERT_TRUE(screen->selectList(title));
    ASSERT_EQ(grid().model().rows().size(), 3u);
    EXPECT_EQ(grid().model().rows()[1].device, &second.device);
    EXPECT_TRUE(settles([&] { return cell(1, 3) == "52.5"; }));
}

TEST_F(ListsScreen, AUserListForAllDevicesIsSavedAndReadAgain)
{
    // An all-devices list with one variable gives one grid row per device, here two.
    createThroughScreen(kModeAllDevices, {"Density_S1"});
    ASSERT_TRUE(screen->shownList());
    ASSERT_EQ(grid().model().rows().size(), 2u);
    std::string saved;
    ASSERT_TRUE(readWholeFile(folder.path() + "/usrlist.xml", saved));
    // The mode is written to usrlist.xml as ALL_DEVICE and read back after the restart.
    EXPECT_NE(saved.find("ALL_DEVICE"), std::string::npos);
    const std::string title = screen->shownList()->title;
    restart();
    ASSERT_TRUE(screen->selectList(title));
    EXPECT_EQ(screen->shownList()->mode, kModeAllDevices);
    EXPECT_EQ(grid().model().rows()[1].device, &second.device);
}

TEST_F(ListsScreen, AnEditWhileTheGridShowsTheListSwapsItAndKeepsTheTranslatedTitles)
{
    auto own = std::make_shared<const sValueList>(
        sValueList{kListUser, 0, "Eigene", "Eigene DE", "Своя", {{-1, nullptr, var("Ho_S1")}, {-1, nullptr, var("CabinetTemp")}}});
    // Replace with no previous list adds own and returns an empty string on success.
    ASSERT_EQ(lists->Replace(nullptr, own), "");
    ASSERT_TRUE(screen->selectList("Eigene"));
    ASSERT_EQ(screen->shownList(), own);
    screen->runEditor = [](ui::CDlgEditList& editor) {
        editor.entryView().selectRows({0});
        // Move button 4 deletes the selected rows.
        editor.moveButton(4)->click(); // delete the first row
        EXPECT_TRUE(editor.save());
        return QDialog::Accepted;
    };
    screen->editShownList();
    ASSERT_TRUE(screen->shownList());
    // The edit replaces the shared list with a new object instead of changing it, and keeps its
    // German and Russian titles.
    EXPECT_NE(screen->shownList(), own);
    EXPECT_EQ(screen->shownList()->title_de, "Eigene DE");
    EXPECT_EQ(screen->shownList()->title_ru, "Своя");
    ASSERT_EQ(grid().model().rows().size(), 1u);
    EXPECT_EQ(grid().model().rows()[0].variable->macro, "CabinetTemp");
    grid().refresh();
    // The old list is still whole for whoever kept it.
    EXPECT_EQ(own->entries.size(), 2u);
}

TEST_F(ListsScreen, EmptyOrTakenNamesAreRefusedWithAMessage)
{
    auto own = std::make_shared<const sValueList>(sValueList{kListUser, 0, "Eigene", "", "", {{-1, nullptr, var("Ho_S1")}}});
    lists->Replace(nullptr, own);
    ASSERT_TRUE(screen->selectList("Eigene"));
    // One name contains only spaces and the other is a shipped list's title, so both must be
    // refused.
    for (const char* name : {"  ", "Calibration"}) {
        QStringList told;
        screen->runEditor = [&](ui::CDlgEditList& editor) {
            editor.showWarning = [&](const QString& w) { told << w; };
            editor.nameEdit().setText(QString::fromUtf8(name));
            EXPECT_FALSE(editor.save());
            return QDialog::Rejected;
        };
        screen->editShownList();
        // Each refusal gives exactly one warning, and the shown list stays the same object.
        EXPECT_EQ(told.size(), 1) << name;
        EXPECT_EQ(screen->shownList(), own);
    }
}

TEST_F(ListsScreen, DeleteActsOnTheShownListAndNotOnOneTheFilterHides)
{
    auto own = std::make_shared<const sValueList>(sValueList{kListUser, 0, "Eigene", "", "", {{-1, nullptr, var("CabinetTemp")}}});
    lists->Replace(nullptr, own);
    ASSERT_TRUE(screen->selectList("Eigene"));
    // The filter hides the shown list: the screen keeps showing it, and delete does nothing.
    screen->filterEdit().setText(QStringLiteral("Methan"));
    screen->applyFilter();
    EXPECT_EQ(screen->shownList(), own);
    // While the filter hides the list, the view has none selected, so delete asks nothing and
    // keeps the list.
    screen->deleteSelectedList();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(lists->Contains(own));

    // Without the filter the row is back, unselected until the user clicks it.
    screen->filterEdit().clear();
    screen->applyFilter();
    // Clearing the filter brings the row back but leaves it unselected, so delete still does
    // nothing.
    EXPECT_EQ(screen->listView().selectedList(), nullptr);
    screen->deleteSelectedList();
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_TRUE(screen->selectList("Eigene"));
    ASSERT_EQ(screen->listView().selectedList(), own);
    // Answering no keeps the list, but the question still counts, which is why two questions
    // appear below.
    answer = false;
    screen->deleteSelectedList();
    EXPECT_TRUE(lists->Contains(own));
    answer = true;
    screen->deleteSelectedList();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].toStdString(), FillText(LoadText(3305), {"Eigene"}));
    EXPECT_FALSE(lists->Contains(own));
    // The view selects the first list again and the screen shows it.
    ASSERT_TRUE(screen->shownList());
    EXPECT_EQ(screen->shownList()->title, "Process values");
}

TEST_F(ListsScreen, SavingANewListWithoutAChangeCreatesNothingAndTheDefaultIsMarked)
{
    const std::size_t before = lists->Lists().size();
    // No macros are added, so saving creates nothing and the list count stays as before.
    createThroughScreen(kModeSelectedDevice, {});
    EXPECT_EQ(lists->Lists().size(), before);
    ASSERT_TRUE(screen->selectList("Calibration"));
    screen->toggleDefault();
    EXPECT_EQ(lists->DefaultTitle(), "Calibration");
    // Once the shown list is the default, header button 2 carries text 3319 as its tooltip.
    EXPECT_EQ(screen->headerButton(2)->toolTip().toStdString(), LoadText(3319));
    // A new screen opens on the default list.
    restart();
    ASSERT_TRUE(screen->shownList());
    EXPECT_EQ(screen->shownList()->title, "Calibration");
}

} // namespace
} // namespace qrn::test
