#include "OverviewFixture.h"
#include "../TestPictures.h"

#include "ui/overview/CDlgDeviceStatusBits.h"
#include "ui/overview/CGridDeviceStatusBits.h"
#include "ui/overview/CStatusBitsModel.h"

#include <QAbstractItemModelTester>

namespace qrn::test {
namespace {

using namespace qrn::ui;

CStatusBitsModel::sWord wordWith(bool perStream, int columns)
{
    CStatusBitsModel::sWord w;
    w.perStream = perStream;
    w.streamColumns = columns;
    w.descriptions[0] = "Analyse";
    w.descriptions[1] = "Fehler";
    w.alarm[1] = true;
    w.streamHeader = "Pfad";
    w.descriptionHeader = "Beschreibung";
    return w;
}

TEST(StatusBitsModel, CellsColourAndCountOnlyDescribedBits)
{
    CStatusBitsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setWord(wordWith(true, 6));
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.rowCount(), 17);
    EXPECT_EQ(model.index(0, 1).data().toString(), "Pfad 1..6");
    EXPECT_EQ(model.index(0, 7).data().toString(), "Beschreibung");

    struct Case {
        std::uint16_t word;
        int bit;
        QColor color;
    };
    // Bit 2 has no description: it is set in every word below but never coloured or counted.
    const Case cases[] = {
        {0x0005, 0, QColor(132, 189, 0)},   // set, no alarm: green
        {0x0006, 1, QColor(255, 0, 0)},     // set, alarm: red
        {0x0004, 0, QColor(172, 189, 132)}, // clear, no alarm: light green
        {0x0004, 1, QColor(255, 180, 180)}, // clear, alarm: light red
    };
    for (const Case& c : cases) {
        model.setWord(wordWith(true, 6));
        std::array<std::optional<std::uint16_t>, 8> words{};
        words[0] = c.word;
        model.tick(words);
        EXPECT_EQ(model.cellColor(0, c.bit), c.color) << c.word << " bit " << c.bit;
        EXPECT_FALSE(model.cellColor(0, 2).isValid());
        EXPECT_FALSE(model.cellColor(1, c.bit).isValid()); // no value: the column keeps its look
        EXPECT_EQ(model.index(1 + 2, 1).data().toString(), QString());
    }

    // A bit that stays set for a minute counts 60; a new word starts again from nothing.
    model.setWord(wordWith(false, 6));
    EXPECT_EQ(model.columnCount(), 3); // one value column for a word that is not per stream
    EXPECT_EQ(model.index(0, 1).data().toString(), QString());
    std::array<std::optional<std::uint16_t>, 8> words{};
    words[0] = 0x0001;
    for (int s = 0; s < 60; ++s)
        model.tick(words);
    EXPECT_EQ(model.counter(0, 0), 60);
    EXPECT_EQ(model.index(1, 1).data().toString(), "60");
    model.setWord(wordWith(false, 6));
    EXPECT_EQ(model.counter(0, 0), 0);
}

TEST(StatusBitsColumns, SeventhOrEighthStreamOfAnyDeviceWidensTheGrid)
{
    LiveSite site;
    CMessageLists messages;
    RecordingEvents events;
    CDevice a("A", 0, 0, site.model, messages, events);
    CDevice b("B", 0, 0, site.model, messages, events);
    EXPECT_EQ(CDlgDeviceStatusBits::streamColumnsFor({&a, &b}), 6);
    b.SetStreamMask("11111110");
    EXPECT_EQ(CDlgDeviceStatusBits::streamColumnsFor({&a, &b}), 7);
    a.SetStreamMask("11111111");
    EXPECT_EQ(CDlgDeviceStatusBits::streamColumnsFor({&a, &b}), 8);
}

TEST(StatusBitsWindow, LiveDeviceBitsAreCountedPerStreamAndReset)
{
    LiveSite site;
    CDevice& gc = site.add("GC-Nord", LiveSite::analyser());
    gc.SetStreamMask("11110100"); // no 5th stream
    auto& sim = *site.peers[0]->device;
    ASSERT_TRUE(sim.setValue("GC5820Status", {0x0009, ""}));
    ASSERT_TRUE(site.stepUntil([&] { return gc.Reader().Ready(); }));

    CDlgDeviceStatusBits window(site.services, handleOf(&gc));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QAbstractItemModelTester tester(&window.grid().bitsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_FALSE(window.wordNames().isEmpty());
    EXPECT_EQ(window.windowTitle(), "GC Status Bits - GC-Nord");

    // A word that is not per stream: one value column, no stream header.
    ASSERT_TRUE(window.chooseMacro("GC5820Status"));
    CStatusBitsModel& model = window.grid().bitsModel();
    EXPECT_EQ(model.streamColumns(), 1);
    ASSERT_TRUE(site.stepUntil([&] {
        window.grid().tick();
        return model.counter(0, 0) >= 3;
    }));
    EXPECT_EQ(model.counter(0, 0), model.counter(0, 3));
    EXPECT_EQ(model.cellColor(0, 4), QColor(255, 180, 180)); // the alarm "Fehler" is clear
    EXPECT_EQ(model.cellColor(0, 0), QColor(132, 189, 0));

    // A per-stream word: "Pfad 1..6", and the 5th column stays empty without a 5th stream.
    ASSERT_TRUE(window.chooseMacro("PathStatus_0"));
    EXPECT_EQ(model.counter(0, 0), 0);
    EXPECT_EQ(model.streamColumns(), 6);
    EXPECT_EQ(model.index(0, 1).data().toString(), "Pfad 1..6");
    for (int s = 0; s < 6; ++s) // the digit 0 is stream 1
        ASSERT_TRUE(sim.setValue("PathStatus_" + std::to_string(s), {0xFFFF, ""}));
    ASSERT_TRUE(site.stepUntil([&] {
        window.grid().tick();
        return model.cellColor(0, 0).isValid() && model.cellColor(5, 0).isValid();
    }));
    EXPECT_FALSE(model.cellColor(4, 0).isValid());
    EXPECT_TRUE(model.cellColor(3, 0).isValid());
    window.grid().resize(window.grid().neededWidth(), 520);
    window.show();
    qrn::test::SavePictureOnRequest(window, "overview-statusbits-test");
}

} // namespace
} // namespace qrn::test
