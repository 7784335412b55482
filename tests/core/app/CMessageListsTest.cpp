/*
 * Checks the shared message lists: the device log, which drops repeats and caps its length, and
 * the popup queue, which keeps its newest entries. TimerStep is the consumer side: it shows the
 * queued popups through one callback and reports a changed log through the other. Device messages
 * may be added from several threads at once.
 */
#include "core/base/CMessageLists.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qrn;

TEST(CMessageLists, RepeatedMessageOfADeviceIsDroppedButNotAfterAnother)
{
    CMessageLists lists;
    // A repeat is dropped only when it equals the same device's last message.
    lists.AddDeviceMessage("GC1", "Timeout");
    lists.AddDeviceMessage("GC1", "Timeout");
    EXPECT_EQ(lists.ReadDeviceMessages().size(), 1u);
    lists.AddDeviceMessage("GC1", "CRC");
    lists.AddDeviceMessage("GC1", "Timeout");
    // Timeout, CRC, Timeout: the second Timeout is kept because CRC came in between.
    EXPECT_EQ(lists.ReadDeviceMessages().size(), 3u);
    // Another device may say the same thing.
    lists.AddDeviceMessage("GC2", "Timeout");
    EXPECT_EQ(lists.ReadDeviceMessages().size(), 4u);
}

TEST(CMessageLists, KeepsTheNewestHundredPlusTheOneJustAdded)
{
    CMessageLists lists;
    for (int i = 0; i < 150; ++i)
        lists.AddDeviceMessage("GC", "message %d", i);
    auto log = lists.ReadDeviceMessages();
    // Of 150 messages, 101 stay, numbers 49 to 149, with the oldest first.
    ASSERT_EQ(log.size(), 101u);
    EXPECT_EQ(log.front().text, "message 49");
    EXPECT_EQ(log.back().text, "message 149");
}

TEST(CMessageLists, LineFeedsBecomeBlanks)
{
    CMessageLists lists;
    lists.AddDeviceMessage("GC", "a\nb");
    EXPECT_EQ(lists.ReadDeviceMessages().at(0).text, "a b");
}

TEST(CMessageLists, FivePopupsDropTheOldestAndShowTheRestInOrder)
{
    CMessageLists lists;
    for (int i = 1; i <= 5; ++i)
        lists.AddPopupMessage("GC", "popup %d", i);
    std::vector<std::string> shown;
    int changedCalls = 0;
    // Five popups leave four in the queue, and they are shown oldest first. Popups do not count as
    // a log change, so the changed callback is not called.
    lists.TimerStep([&] { ++changedCalls; }, [&](const sMessageEntry& e) { shown.push_back(e.text); });
    EXPECT_EQ(shown, (std::vector<std::string>{"popup 2", "popup 3", "popup 4", "popup 5"}));
    EXPECT_EQ(changedCalls, 0);
}

TEST(CMessageLists, TimerStepAnnouncesAChangedLogOnce)
{
    CMessageLists lists;
    int changedCalls = 0;
    lists.AddDeviceMessage("GC", "x");
    lists.TimerStep([&] { ++changedCalls; }, {});
    // The second step sees no new device message and does not announce again; the popup callback
    // is left empty.
    lists.TimerStep([&] { ++changedCalls; }, {});
    EXPECT_EQ(changedCalls, 1);
}

TEST(CMessageLists, ProducersOnManyThreadsLoseNothingBeyondTheLimit)
{
    CMessageLists lists;
    std::vector<std::jthread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&lists, t] {
            for (int i = 0; i < 1000; ++i)
                lists.AddDeviceMessage("GC" + std::to_string(t), "m%d", i);
        });
    // Clearing the vector joins every jthread, so all producers are done before the log is read.
    producers.clear();
    // However the threads interleave, the cap leaves 100 or 101 entries.
    EXPECT_LE(lists.ReadDeviceMessages().size(), 101u);
    EXPECT_GE(lists.ReadDeviceMessages().size(), 100u);
}
