/*
 * Checks how messages travel to a receiver: sent directly, posted through the Qt event queue by
 * one or more threads, refused, or still queued when the receiver dies. A Post that returns true
 * hands the message over to be freed elsewhere, while after false the poster still owns it. Posted
 * messages arrive when events are processed, so the tests run the queue before they look at what
 * was recorded. The receiver keeps a record of its calls, and a count of live messages, checked
 * after each test, shows whether every one was freed exactly once.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "msg/Message.h"
#include "msg/MessageReceiver.h"
#include "platform/event/EventIds.h"

namespace {

// Taken during static initialisation, long before the QCoreApplication.
const uint32_t kIdAtStaticInit = CWindowMessage::MessageID();

// The hint carries the sequence number and the poster tells which thread made the message, so
// order can be checked per thread.
class TestMessage : public CWindowMessage {
public:
    // Atomic because posting threads create and delete messages while the main thread delivers and
    // frees others.
    static inline std::atomic<int> live{0};

    TestMessage(CWindowMessageReceiver* receiver, int poster, int sequence)
        : CWindowMessage(nullptr, receiver, sequence), m_poster(poster) {
        ++live;
    }
    ~TestMessage() override { --live; }

    int poster() const { return m_poster; }

private:
    int m_poster;
};

// Holds plain copies, since a posted message is freed after delivery and a pointer to it would
// dangle.
struct Received {
    uint32_t id;
    int32_t hint;
    int poster;  // -1 without a message
    bool accepted;
};

class RecordingReceiver : public CWindowMessageReceiver {
public:
    std::vector<Received> received;
    std::function<void(const Received&)> onReceive;

    explicit RecordingReceiver(bool acceptWindowMessages = true) {
        // A posted message reaches Receive only if its id is registered with the window; passing
        // false leaves this out so that a test can do it later.
        if (acceptWindowMessages)
            GetReceiverWindow().RegisterMessageID(CWindowMessage::MessageID());
    }

    bool Receive(uint32_t id, int32_t hint, CMessage* message) override {
        const bool accepted = CWindowMessageReceiver::Receive(id, hint, message);
        // Gives null for a null message, as with timer ticks, and for other message classes; both
        // are recorded as poster -1.
        auto* test = dynamic_cast<TestMessage*>(message);
        const Received r{id, hint, test ? test->poster() : -1, accepted};
        received.push_back(r);
        // Runs after the record is stored and gets the local copy. The callback may run a nested
        // event loop that enters Receive again and makes the vector reallocate, which would
        // invalidate a reference into it.
        if (onReceive)
            onReceive(r);
        return accepted;
    }
};

class MessageTest : public testing::Test {
protected:
    void TearDown() override {
        // Handles what a test left in the queue, so that a message merely waiting is not counted
        // as a leak.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(TestMessage::live, 0) << "a message object leaked or was freed twice";
    }
};

TEST_F(MessageTest, DescribeNamesClassSenderIdAndHint) {
    CMessageReceiver sender;
    const std::string id = std::to_string(CWindowMessage::MessageID());
    EXPECT_EQ(CWindowMessage(nullptr, nullptr, 7).Describe(), "CWindowMessage  sender: ???  msg: " + id + "  hint: 7");
    EXPECT_EQ(CWindowMessage(&sender, nullptr, -2).Describe(),
              "CWindowMessage  sender: CMessageReceiver  msg: " + id + "  hint: -2");
    EXPECT_EQ(CMessage().Describe(), "CMessage  sender: ???  msg: 0  hint: 0");
}

TEST_F(MessageTest, SendDeliversAtOnceAndKeepsTheMessage) {
    CMessageReceiver plain;
    RecordingReceiver window;
    EXPECT_FALSE(CMessage().Send());
    EXPECT_TRUE(CMessage(nullptr, &plain, 1).Send());

    // Send does not take ownership, so the message can live on the stack and be sent twice. The
    // second call still reaches Receive, which refuses it, and so two records are expected.
    TestMessage message(&window, 0, 5);
    EXPECT_TRUE(message.Send());
    window.Disable();
    EXPECT_FALSE(message.Send());
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[0].hint, 5);
    EXPECT_TRUE(window.received[0].accepted);
    EXPECT_FALSE(window.received[1].accepted);
}

TEST_F(MessageTest, PostWithoutReceiverOrFromTheBaseIsRefused) {
    EXPECT_FALSE(CWindowMessage().Post());
    CMessageReceiver plain;
    // A receiver is set here, so the refusal comes from the base class, which cannot post; the
    // line above is refused for want of a receiver.
    EXPECT_FALSE(CMessage(nullptr, &plain, 0).Post());
}

TEST_F(MessageTest, PostToADisabledReceiverIsRefusedAndTheCreatorFreesIt) {
    RecordingReceiver receiver;
    receiver.Disable();
    auto* message = new TestMessage(&receiver, 0, 1);
    EXPECT_FALSE(message->Post());
    // The refused message was not queued, so without this delete the count in TearDown would be 1.
    delete message;

    receiver.SetEnabled(true);
    EXPECT_TRUE((new TestMessage(&receiver, 0, 2))->Post());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].hint, 2);
}

TEST_F(MessageTest, MessageQueuedBeforeDisableReachesReceiveAndIsRefused) {
    RecordingReceiver receiver;
    ASSERT_TRUE((new TestMessage(&receiver, 0, 1))->Post());
    // Disabling does not empty the queue: the message is still delivered and recorded, but the
    // base Receive refuses it. It is freed all the same, as TearDown checks.
    receiver.Disable();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_FALSE(receiver.received[0].accepted);
}

TEST_F(MessageTest, OnlyRegisteredIdsReachReceive) {
    RecordingReceiver receiver(false);
    // Post succeeds without registration, because the id is looked at on delivery; the message is
    // then dropped and freed without a call to Receive.
    ASSERT_TRUE((new TestMessage(&receiver, 0, 1))->Post());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(receiver.received.empty());

    CReceiverWindow& window = receiver.GetReceiverWindow();
    EXPECT_TRUE(window.RegisterMessageID(CWindowMessage::MessageID()));
    // False means the id was already registered; the first registration stays in force.
    EXPECT_FALSE(window.RegisterMessageID(CWindowMessage::MessageID()));
    EXPECT_TRUE(window.IsRegistered(CWindowMessage::MessageID()));
    EXPECT_FALSE(window.IsRegistered(event::timerMessageId()));
    ASSERT_TRUE((new TestMessage(&receiver, 0, 2))->Post());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].hint, 2);
}

TEST_F(MessageTest, IdTakenBeforeTheApplicationExistedWorks) {
    EXPECT_EQ(kIdAtStaticInit, CWindowMessage::MessageID());
    RecordingReceiver receiver;
    ASSERT_TRUE((new TestMessage(&receiver, 0, 3))->Post());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].id, kIdAtStaticInit);
}

TEST_F(MessageTest, PostsFromFourThreadsArriveOnceEachInOrderPerThread) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2500;
    RecordingReceiver receiver;
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    // The thread number is captured by value, since the loop changes t while earlier threads are
    // still running.
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto* message = new TestMessage(&receiver, t, i);
                if (!message->Post()) {
                    delete message;
                    ++refused;
                }
            }
        });
    // Delivers events while the threads are posting, until all 4 * 2500 = 10000 have come. The
    // result is asserted after the joins, because leaving the test with joinable threads would end
    // the process through std::terminate.
    const bool all = QTest::qWaitFor([&] { return receiver.received.size() >= kThreads * kPerThread; }, 60000);
    for (auto& p : posters)
        p.join();
    // Delivers anything beyond the expected number, so that a message arriving twice shows up in
    // the exact count below.
    QCoreApplication::sendPostedEvents();

    ASSERT_TRUE(all);
    EXPECT_EQ(refused, 0);
    ASSERT_EQ(receiver.received.size(), static_cast<size_t>(kThreads * kPerThread));
    // Holds the hint due next from each thread. Threads may interleave freely, but a gap, a repeat
    // or a swap within one thread breaks the comparison.
    std::vector<int> next(kThreads, 0);
    for (const Received& r : receiver.received) {
        // Guards the index: a record without a TestMessage has poster -1.
        ASSERT_GE(r.poster, 0);
        ASSERT_EQ(r.hint, next[r.poster]) << "poster " << r.poster;
        ++next[r.poster];
    }
}

TEST_F(MessageTest, ReceiverDestroyedWithMessagesQueuedFreesThem) {
    auto receiver = std::make_unique<RecordingReceiver>();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE((new TestMessage(receiver.get(), 0, i))->Post());
    // The handle is kept past the receiver to show that posting through it later is refused and
    // does not touch a dead window.
    event::Handle handle = receiver->GetWindowHandle();
    receiver.reset();
    // Checked before any event is processed, so the messages must be freed by the destruction
    // itself.
    EXPECT_EQ(TestMessage::live, 0);

    // Lives on the stack, which is right only because the refused post leaves it with its creator.
    TestMessage late(nullptr, 0, 0);
    EXPECT_FALSE(handle->post(CWindowMessage::MessageID(), 0, &late));
}

// The shutdown order of the communication server: receiving is switched off
// while the port's threads still post, the threads are joined, then the
// receiver dies with whatever is still queued.
TEST_F(MessageTest, DisableWhilePostersRunAccountsForEveryMessage) {
    auto receiver = std::make_unique<RecordingReceiver>();
    std::atomic<int> posted{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            // The loop has no limit and ends at the first refused Post, so each thread adds
            // exactly one to refused, which gives the 4 expected below.
            for (int i = 0;; ++i) {
                auto* message = new TestMessage(receiver.get(), t, i);
                if (!message->Post()) {
                    delete message;
                    ++refused;
                    return;
                }
                ++posted;
            }
        });
    // Waiting for more than 100 deliveries makes sure that the threads are in full flow when
    // receiving is switched off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver->received.size() > 100; }, 30000));
    receiver->Disable();
    // The threads use the raw receiver pointer, so they must all have finished before it is
    // destroyed.
    for (auto& p : posters)
        p.join();
    EXPECT_EQ(refused, 4);
    const size_t delivered = receiver->received.size();
    receiver.reset();
    // Fewer may be delivered than posted, as the rest was still queued; the live count of zero
    // shows that those were freed too.
    EXPECT_LE(delivered, static_cast<size_t>(posted.load()));
    EXPECT_EQ(TestMessage::live, 0);
}

TEST_F(MessageTest, ReceiveReenteredFromANestedEventLoop) {
    RecordingReceiver receiver;
    std::vector<std::string> trace;
    receiver.onReceive = [&](const Received& r) {
        trace.push_back("begin " + std::to_string(r.hint));
        if (r.hint == 0) {
            QEventLoop modal;
            // The nested loop is left through a timer of zero, but the messages already queued are
            // delivered inside it first.
            QTimer::singleShot(0, &modal, &QEventLoop::quit);
            modal.exec();
        }
        trace.push_back("end " + std::to_string(r.hint));
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE((new TestMessage(&receiver, 0, i))->Post());
    // Three messages with a begin and an end each make six entries. Messages 1 and 2 run
    // completely between "begin 0" and "end 0", so Receive has to cope with being entered again
    // before it has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trace.size() == 6; }, 5000));
    EXPECT_EQ(trace, (std::vector<std::string>{"begin 0", "begin 1", "end 1", "begin 2", "end 2", "end 0"}));
}

TEST_F(MessageTest, TimerTicksReachReceiveAsTimerMessages) {
    RecordingReceiver receiver;
    CReceiverWindow& window = receiver.GetReceiverWindow();
    window.SetTimer(1, 5);
    // The receiver registered only the window message id, so ticks need their own. Setting the
    // timer first loses nothing, because no event is processed between the two calls.
    ASSERT_TRUE(window.RegisterMessageID(event::timerMessageId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.received.empty(); }, 5000));
    EXPECT_TRUE(window.KillTimer(1));
    // More than one tick may have come by now, so just the first is looked at; its hint is the
    // timer id given to SetTimer.
    const Received& tick = receiver.received[0];
    EXPECT_EQ(tick.id, event::timerMessageId());
    EXPECT_EQ(tick.hint, 1);
    EXPECT_EQ(tick.poster, -1);
    EXPECT_TRUE(tick.accepted);
}

}  // namespace
