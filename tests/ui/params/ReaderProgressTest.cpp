// The read-out progress dialog against the simulated analyser on loopback.

#include "../values/LiveViewTestSupport.h"
#include "../TestPictures.h"

#include "core/params/CParReader.h"
#include "core/params/ParamClass.h"
#include "ui/params/CDlgParReaderProgress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qrn::test {
namespace {

// One configuration serves all three tests: a simulated analyser with its calibration switch open.
sim::SimDeviceConfig analyser()
{
    sim::SimDeviceConfig config;
    config.process.calibrationSwitchOpen = true;
    return config;
}

TEST(ParReaderProgress, ClosesWithTheCompleteReadSetOfTheMask)
{
    LivePeer peer(analyser());
    LiveProgram program(peer.port);
    ASSERT_TRUE(program.identify());

    // Each mask gets a dialog of its own. The mask is printed when exec does not accept.
    for (const int mask : {kParMaskParameters, kParMaskWithVersions}) {
        ui::CDlgParReaderProgress dialog(program.device, mask);
        // A 50 ms tick instead of the dialog's own one-second tick keeps each run short.
        dialog.setTickInterval(50);
        // Taken before exec: the bar must end exactly at this count.
        const int total = dialog.total();
        EXPECT_GT(total, 0);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << mask;
        EXPECT_EQ(dialog.findChild<QProgressBar*>()->value(), total);
        EXPECT_EQ(dialog.percentText(), "100%");
        SavePictureOnRequest(dialog, "par_reader_progress_done");
        // The read set leaves the dialog as an owned pointer. A second take returns null.
        const std::unique_ptr<CParReader> set = dialog.takeReadSet();
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->AllValid());
        EXPECT_EQ(set->Variables(),
                  SelectedVariables(program.model.Matrix(), program.device.MatrixDevice(), mask));
        // The set is handed over once.
        EXPECT_FALSE(dialog.takeReadSet());
    }
}

TEST(ParReaderProgress, CancelOnASilentDeviceGivesNoSetAndReleasesTheBlocks)
{
    LivePeer peer(analyser());
    LiveProgram program(peer.port);
    ASSERT_TRUE(program.identify());
    // Stopped after identify, so the dialog subscribes to a device that never answers and the bar
    // cannot fill.
    peer.server.stop(); // the device goes away before the read-out

    ui::CDlgParReaderProgress dialog(program.device, kParMaskParameters);
    dialog.setTickInterval(20);
    ASSERT_GT(dialog.total(), 0);
    int ticksSeen = 0;
    // The press timer runs at the same 20 ms as the dialog's tick. Its lambda counts its own
    // timeouts, so the click comes on the fifth, after about 100 ms.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, &dialog, [&] {
        // Let the bar tick a few times first: it stays short of complete.
        if (++ticksSeen < 5)
            return;
        EXPECT_LT(dialog.valid(), dialog.total());
        EXPECT_NE(dialog.percentText(), "100%");
        dialog.cancelButton()->click();
    });
    press.start(20);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.takeReadSet());
    // After a cancel the total drops to 0.
    EXPECT_EQ(dialog.total(), 0); // subscriptions released
}

TEST(ParReaderProgress, ReadAllRunsTheDialogModally)
{
    LivePeer peer(analyser());
    LiveProgram program(peer.port);
    ASSERT_TRUE(program.identify());
    // The dialog's own one-second tick: the simulator delivers well within it.
    const std::unique_ptr<CParReader> set = ui::CDlgParReaderProgress::readAll(program.device, kParMaskParameters, nullptr);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Valid(), set->Total());
}

} // namespace
} // namespace qrn::test
