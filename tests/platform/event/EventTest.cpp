/*
 * Checks how messages travel from a poster to a sink: a name is turned into an id, a mailbox takes
 * the id with a hint and a payload, and the receiver hands them to its sink when Qt sends posted
 * events. Ownership of the payload is the main thread of the tests. A refused post leaves it with
 * the caller, and an accepted one is freed whether it is delivered, declined or still queued when
 * the receiver goes. Timers reach the sink by the same path.
 */
#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/event/EventIds.h"
#include "platform/event/Mailbox.h"
#include "platform/event/Receiver.h"

namespace {

// Counts its living instances, so a leaked payload leaves the count above 0 and one freed twice
// would take it below.
struct Counted : rtti::Object {
    static inline std::atomic<int> live{0};
    Counted() { ++live; }
    ~Counted() override { --live; }
};

struct Delivery {
    uint32_t id;
    int32_t hint;
    bool withPayload;
};

// Notes whether a payload came but keeps no pointer to it, as the payload is freed after delivery.
struct RecordingSink : event::Sink {
    std::vector<Delivery> got;
    bool answer = true;
    bool deliver(uint32_t id, int32_t hint, rtti::Object* payload) override {
        got.push_back({id, hint, payload != nullptr});
        return answer;
    }
};

TEST(EventIds, OneIdPerNameFromEveryThread) {
    // The four lists exist before the threads start and do not move, so each thread can fill its
    // own without a lock.
    std::vector<std::vector<uint32_t>> seen(4);
    std::vector<std::thread> threads;
    for (auto& ids : seen)
        threads.emplace_back([&ids] {
            for (const char* name : {"test.a", "test.b", "test.c"})
                ids.push_back(event::registeredId(name));
        });
    for (auto& t : threads)
        t.join();
    for (const auto& ids : seen)
        EXPECT_EQ(ids, seen[0]);
    EXPECT_EQ(std::set<uint32_t>(seen[0].begin(), seen[0].end()).size(), 3u);
    // Qt reserves the numbers below QEvent::User for its own events.
    EXPECT_GE(seen[0][0], static_cast<uint32_t>(QEvent::User));
    EXPECT_EQ(event::timerMessageId(), event::registeredId("WM_TIMER"));
    EXPECT_NE(event::timerMessageId(), seen[0][0]);
}

TEST(Mailbox, RefusedPostLeavesThePayloadWithThePoster) {
    RecordingSink sink;
    event::Receiver receiver(sink);
    const event::Handle& mailbox = receiver.mailbox();
    const uint32_t id = event::registeredId("test.mailbox");

    auto* payload = new Counted;
    mailbox->setOpen(false);
    EXPECT_FALSE(mailbox->isOpen());
    // The same pointer is posted again below, which is allowed because a refused post neither
    // frees nor keeps it.
    EXPECT_FALSE(mailbox->post(id, 1, payload));
    EXPECT_EQ(Counted::live, 1);
    mailbox->setOpen(true);
    EXPECT_TRUE(mailbox->post(id, 2, payload));
    // Posting only queues. Delivery happens here, in this thread, so the checks need no waiting.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink.got.size(), 1u);
    EXPECT_EQ(sink.got[0].hint, 2);
    EXPECT_EQ(Counted::live, 0);
}

TEST(Mailbox, RefusesForGoodOnceItsReceiverIsGone) {
    event::Handle mailbox;
    {
        RecordingSink sink;
        event::Receiver receiver(sink);
        mailbox = receiver.mailbox();
    }
    // Opening has no effect once the receiver is gone, although the handle itself is still valid.
    mailbox->setOpen(true);
    EXPECT_FALSE(mailbox->isOpen());
    // A payload on the stack will do because the post must be refused. Had it been accepted, it
    // would be deleted.
    Counted payload;
    EXPECT_FALSE(mailbox->post(event::registeredId("test.mailbox"), 0, &payload));
}

TEST(Receiver, DeliversInOrderAndFreesEveryPayload) {
    RecordingSink sink;
    event::Receiver receiver(sink);
    const uint32_t id = event::registeredId("test.receiver");
    for (int32_t hint = 0; hint < 3; ++hint)
        ASSERT_TRUE(receiver.mailbox()->post(id, hint, new Counted));
    ASSERT_TRUE(receiver.mailbox()->post(id, 3, nullptr));
    sink.answer = false;  // declined messages are freed all the same

    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink.got.size(), 4u);
    for (int32_t hint = 0; hint < 4; ++hint) {
        EXPECT_EQ(sink.got[hint].id, id);
        EXPECT_EQ(sink.got[hint].hint, hint);
        EXPECT_EQ(sink.got[hint].withPayload, hint < 3);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Receiver, DestroyedWithEventsQueuedFreesThem) {
    RecordingSink sink;
    {
        event::Receiver receiver(sink);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(receiver.mailbox()->post(event::registeredId("test.receiver"), i, new Counted));
        EXPECT_EQ(Counted::live, 50);
    }
    EXPECT_EQ(Counted::live, 0);
    // Nothing may be left in Qt's queue that would still reach the sink after its receiver has
    // gone.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(sink.got.empty());
}

TEST(Receiver, TimerTicksCarryTheirIdAndRestartWhenSetAgain) {
    RecordingSink sink;
    event::Receiver receiver(sink);
    receiver.setTimer(7, 60 * 60 * 1000);
    // Had the first timer stayed in force, the wait of five seconds below would run out long
    // before its hour.
    receiver.setTimer(7, 1);  // replaces the hour-long timer
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.got.empty(); }, 5000));
    EXPECT_EQ(sink.got[0].id, event::timerMessageId());
    EXPECT_EQ(sink.got[0].hint, 7);
    EXPECT_FALSE(sink.got[0].withPayload);

    // Still true after a tick, so a timer goes on until it is killed. Killing it twice, or killing
    // an id that was never set, returns false.
    EXPECT_TRUE(receiver.killTimer(7));
    EXPECT_FALSE(receiver.killTimer(7));
    EXPECT_FALSE(receiver.killTimer(8));
}

}  // namespace
