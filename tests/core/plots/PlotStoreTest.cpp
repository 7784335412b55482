/*
 * Tests CPlotStore, which holds default plots from defplot.xml in the program folder, user plots
 * from usrplot.xml in the user folder, converted once from usrplot.ini when that file is missing,
 * and plots read from a site file. Each Change calls the observers before and after it, saves user
 * plots to usrplot.xml and site plots through the site writer given in sPlotStoreSetup, and keeps
 * the default plot name it was handed up to date. Removing or reordering site devices rewrites the
 * device numbers of site entries and hands the site element to the writer again.
 */
#include "core/base/AtomicFile.h"
#include "core/plots/CPlotStore.h"
#include "core/sites/SiteFile.h"
#include "PlotTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qrn {
namespace {

using test::PlotMacros;
using test::TempFolder;

class PlotStore : public ::testing::Test {
protected:
    // Observers get "B" before and "A" after each change, so the events string records how often
    // they were called.
    PlotStore()
    {
        std::filesystem::create_directories(program.path());
        store.SetDefaultPlotName(&defaultName);
        store.AddObserver([this](bool after, const sPlotList*, const sPlotList*) { events += after ? "A" : "B"; });
    }
    sPlotStoreSetup setup()
    {
        // The site writer keeps the element it gets and reports success with an empty string.
        return {program.path(), user.path(), macros.lookup(), [this](const std::string& element) {
                    siteElement = element;
                    return std::string();
                }};
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& p : store.Plots())
            out.push_back(p->name);
        return out;
    }

    PlotMacros macros;
    TempFolder program, user;
    std::string siteElement;
    std::string defaultName;
    std::string events;
    // Declared last: members are built in declaration order, so setup() reads macros, program and
    // user after they exist.
    CPlotStore store{setup()};
};

TEST_F(PlotStore, WithoutAUserFileTheLegacyIniIsConvertedOnce)
{
    ASSERT_EQ(writeFileAtomically(program.file("defplot.xml"),
                                  "<usrplot><plist name=\"Default\"><entry macro=\"Methan\" device=\"SELECTED_DEVICE\" "
                                  "wmin=\"0\" wmax=\"1\"/></plist></usrplot>"),
              "");
    // The ini's "Default" plot repeats the name of the default plot and is dropped.
    ASSERT_EQ(writeFileAtomically(user.file("usrplot.ini"),
                                  "Eins\n ColumnPressure_0 0 1 0 0\nZwei\n Methan 0 1 0 5\nDefault\n Ethan 0 1 0 0\n"),
              "");
    EXPECT_EQ(store.Load(0), "");
    // The default plot comes first, then the user plots in file order.
    EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Eins", "Zwei"}));
    EXPECT_EQ(store.Plots()[0]->source, EPlotSource::Default);
    ASSERT_TRUE(std::filesystem::exists(user.file("usrplot.xml")));
    std::string bytes;
    ASSERT_TRUE(readWholeFile(user.file("usrplot.xml"), bytes));
    EXPECT_EQ(bytes.find("Default"), std::string::npos); // default plots are never written
    EXPECT_NE(bytes.find("name=\"Zwei\""), std::string::npos);

    // The next start reads the XML file; the ini file is left alone.
    std::filesystem::remove(user.file("usrplot.ini"));
    // A second store over the same folders, with the ini gone, still finds all three plots, so the
    // conversion wrote a complete usrplot.xml.
    CPlotStore again(setup());
    EXPECT_EQ(again.Load(0), "");
    EXPECT_EQ(again.Plots().size(), 3u);
}

TEST_F(PlotStore, MissingFilesAreNoErrorAndReadErrorsAreCollected)
{
    EXPECT_EQ(store.Load(0), "");
    EXPECT_TRUE(store.Plots().empty());
    // Plot A lacks device, wmin and wmax and names an unknown macro; plot B has linetype 9,
    // outside 1 to 6.
    ASSERT_EQ(writeFileAtomically(user.file("usrplot.xml"), "<usrplot><plist name=\"A\"><entry macro=\"X\"/></plist>"
                                                            "<plist name=\"B\"><entry macro=\"Methan\" device=\"SELECTED_DEVICE\" wmin=\"0\" wmax=\"1\" linetype=\"9\"/></plist></usrplot>"),
              "");
    // Load returns the messages of refused entries; both plots are dropped.
    const std::string messages = store.Load(0);
    EXPECT_NE(messages.find("Macro X nicht gefunden"), std::string::npos);
    EXPECT_NE(messages.find("linetype 9 ungültig"), std::string::npos);
    EXPECT_TRUE(store.Plots().empty());
}

TEST_F(PlotStore, ChangesSaveByTheirSourceAndCarryTheDefaultName)
{
    EXPECT_EQ(store.Load(2), "");
    auto plot = std::make_unique<sPlotList>();
    plot->name = store.NewPlotName();
    // NewPlotName counts from 1 and moves on to 2 once a plot holds that name.
    EXPECT_EQ(plot->name, "Benutzerdefinierter Plot 1");
    plot->entries.push_back({macros["Methan"], "Methan", CPlotEntry::kSelectedDevice, 0x0000ff, 0, 1, 1});
    const sPlotList* added = store.Change(nullptr, std::move(plot));
    EXPECT_EQ(events, "BA");
    EXPECT_EQ(store.NewPlotName(), "Benutzerdefinierter Plot 2");
    // The store holds a pointer to defaultName, so renaming the plot it names rewrites this
    // string.
    defaultName = added->name;

    auto renamed = std::make_unique<sPlotList>(*added);
    renamed->name = "Neu";
    // Changing an old plot to a new one replaces it and saves the user plots to usrplot.xml right
    // away.
    const sPlotList* now = store.Change(added, std::move(renamed));
    EXPECT_EQ(defaultName, "Neu");
    std::string bytes;
    ASSERT_TRUE(readWholeFile(user.file("usrplot.xml"), bytes));
    EXPECT_NE(bytes.find("name=\"Neu\""), std::string::npos);

    auto site = std::make_unique<sPlotList>();
    site->name = "Anlage";
    site->source = EPlotSource::Site;
    site->deviceMode = EPlotDeviceMode::Specific;
    site->entries.push_back({macros["Methan"], "Methan", 1, 0xff0000, 0, 1, 1});
    // A site plot goes to the site writer, not to usrplot.xml.
    store.Change(nullptr, std::move(site));
    EXPECT_NE(siteElement.find("name=\"Anlage\""), std::string::npos);

    // A null new plot removes the old one, clears the default name that named it and rewrites
    // usrplot.xml without it.
    store.Change(now, nullptr);
    EXPECT_EQ(defaultName, "");
    ASSERT_TRUE(readWholeFile(user.file("usrplot.xml"), bytes));
    EXPECT_EQ(bytes.find("Neu"), std::string::npos);
    EXPECT_EQ(names(), (std::vector<std::string>{"Anlage"}));
}

// Removing a device from the site takes its entries out of the site plots and renumbers the
// entries of the devices after it; a plot left empty goes.
TEST_F(PlotStore, ADeviceRemovedFromTheSitePrunesTheSitePlots)
{
    sSiteFile file;
    ASSERT_EQ(ParseSiteFile("<site><devices/>"
                            "<usrplot><plist name=\"Zwei\">"
                            "<entry macro=\"Methan\" device=\"0\" wmin=\"0\" wmax=\"1\"/>"
                            "<entry macro=\"Ethan\" device=\"1\" wmin=\"0\" wmax=\"1\"/>"
                            "<entry macro=\"Ethan\" device=\"2\" wmin=\"0\" wmax=\"1\"/></plist>"
                            "<plist name=\"Nur1\"><entry macro=\"Methan\" device=\"1\" wmin=\"0\" wmax=\"1\"/></plist>"
                            "</usrplot></site>",
                            file),
              "");
    ASSERT_EQ(file.usrplot.size(), 1u);
    EXPECT_EQ(store.LoadSitePlots(file.usrplot, "Werk.xml", 3), "");
    ASSERT_EQ(store.Plots().size(), 2u);
    defaultName = "Nur1";
    // Without device 1, Zwei loses its device-1 entry and its device-2 entry becomes 1; Nur1 is
    // left empty and goes, clearing the default name.
    EXPECT_TRUE(store.RemoveSiteDevice(1));
    EXPECT_EQ(names(), (std::vector<std::string>{"Zwei"}));
    EXPECT_EQ(defaultName, "");
    const auto& entries = store.Plots()[0]->entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].device, 0);
    EXPECT_EQ(entries[1].device, 1);
    sPlotReadResult reread;
    // The element handed to the site writer reads back, with two devices, to the same entries.
    ASSERT_EQ(ParsePlotFile(siteElement, "Werk.xml", EPlotSource::Site, macros.lookup(), 2, reread), "");
    EXPECT_EQ(reread.errors, "");
    ASSERT_EQ(reread.plots.size(), 1u);
    EXPECT_EQ(reread.plots[0].entries, entries);
    // Device 5, which no remaining entry uses, gives false.
    EXPECT_FALSE(store.RemoveSiteDevice(5));
}

// Moving a device to another place in the site list takes the site plots' entries along, so they
// keep naming the same devices; the saved element says so too.
TEST_F(PlotStore, SitePlotEntriesFollowTheirDevicesWhenTheSiteListIsReordered)
{
    sSiteFile file;
    ASSERT_EQ(ParseSiteFile("<site><devices/>"
                            "<usrplot><plist name=\"Drei\">"
                            "<entry macro=\"Methan\" device=\"0\" wmin=\"0\" wmax=\"1\"/>"
                            "<entry macro=\"Ethan\" device=\"2\" wmin=\"0\" wmax=\"1\"/>"
                            "<entry macro=\"Methan\" device=\"1\" wmin=\"0\" wmax=\"1\"/></plist>"
                            "</usrplot></site>",
                            file),
              "");
    EXPECT_EQ(store.LoadSitePlots(file.usrplot, "Werk.xml", 3), "");
    ASSERT_EQ(store.Plots().size(), 1u);
    // The last device moved to the top: old places 0, 1, 2 are now 1, 2, 0.
    EXPECT_TRUE(store.MoveSiteDevices({1, 2, 0}));
    const auto& entries = store.Plots()[0]->entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].device, 1);
    EXPECT_EQ(entries[1].device, 0);
    EXPECT_EQ(entries[2].device, 2);
    sPlotReadResult reread;
    ASSERT_EQ(ParsePlotFile(siteElement, "Werk.xml", EPlotSource::Site, macros.lookup(), 3, reread), "");
    ASSERT_EQ(reread.plots.size(), 1u);
    EXPECT_EQ(reread.plots[0].entries, entries);
    // An order that leaves every device in place returns false.
    EXPECT_FALSE(store.MoveSiteDevices({0, 1, 2}));
}

} // namespace
} // namespace qrn
