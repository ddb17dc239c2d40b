// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "os/manual_loop.h"
#include "os/message.h"
#include "os/message_queue.h"
#include "tests/os/thread_wait.h"

namespace {

// These tests run the message queue from a target that logs what it receives. Recorder answers
// with twice its wParam, so a returned value shows that the handler really ran. The fixture ties
// one window to a queue and a manual loop on a virtual clock, so posts and timers are delivered
// only when a test runs or advances the loop. The later tests use real threads with queues of
// their own, and each thread is joined before its results are checked.
struct Recorder : os::MessageTarget {
    std::vector<os::Message> seen;
    os::WindowHandle self = 0;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam l) override {
        seen.push_back({self, m, w, l});
        return static_cast<os::LResult>(w * 2);
    }
};

struct MessageLayer : ::testing::Test {
    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    os::ManualLoop loop{queue, clock};
    Recorder window;
    void SetUp() override { window.self = os::CreateWindowHandle(&window, queue); }
    void TearDown() override { os::DestroyWindowHandle(window.self); }
};

TEST_F(MessageLayer, PostedMessagesArriveInOrderOnDispatch) {
    EXPECT_TRUE(os::PostMessage(window.self, 1619, 1, 2));
    EXPECT_TRUE(os::PostMessage(window.self, 1620, 3, 4));
    EXPECT_TRUE(window.seen.empty());
    EXPECT_EQ(loop.RunUntilIdle(), 2u);
    ASSERT_EQ(window.seen.size(), 2u);
    EXPECT_EQ(window.seen[0].message, 1619u);
    EXPECT_EQ(window.seen[1].lParam, 4);
}

// Destroying the window drops what was already on its way: the message posted beforehand and the
// timer due at 100 both stay undelivered when the clock reaches 1000. TearDown destroys the same
// handle again, so a second destroy has to be harmless.
TEST_F(MessageLayer, DestroyedWindowTakesNoMoreMessages) {
    os::PostMessage(window.self, 1621, 0, 0);
    os::SetTimer(window.self, 592, 100);
    os::DestroyWindowHandle(window.self);
    EXPECT_FALSE(os::PostMessage(window.self, 1621, 0, 0));
    loop.AdvanceMs(1000);
    EXPECT_TRUE(window.seen.empty());
    EXPECT_FALSE(os::IsWindowHandle(window.self));
}

TEST_F(MessageLayer, TimersFireAtTheirOwnTimesAndRestartWhenSetAgain) {
    os::SetTimer(window.self, 593, 500);
    loop.AdvanceMs(400);
    os::SetTimer(window.self, 593, 500);  // restarts: now due at 900
    // The clock is now at 850, past the first due time of 500, so an empty list proves that the
    // second SetTimer replaced the first.
    loop.AdvanceMs(450);
    EXPECT_TRUE(window.seen.empty());
    loop.AdvanceMs(50);
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0].message, os::kMsgTimer);
    EXPECT_EQ(window.seen[0].wParam, 593u);
    EXPECT_EQ(clock.NowMs(), 900u);
    // From 900 to 1900 the 500 ms period ends twice, at 1400 and 1900, which brings the count from
    // one to three.
    loop.AdvanceMs(1000);  // periodic until killed
    EXPECT_EQ(window.seen.size(), 3u);
    EXPECT_TRUE(os::KillTimer(window.self, 593));
    loop.AdvanceMs(5000);
    EXPECT_EQ(window.seen.size(), 3u);
}

// The larger id is set first, so delivery sorted by id would fail here.
TEST_F(MessageLayer, TimersDueTogetherFireInTheOrderSet) {
    os::SetTimer(window.self, 55, 300);
    os::SetTimer(window.self, 54, 300);
    loop.AdvanceMs(300);
    ASSERT_EQ(window.seen.size(), 2u);
    EXPECT_EQ(window.seen[0].wParam, 55u);
    EXPECT_EQ(window.seen[1].wParam, 54u);
}

TEST_F(MessageLayer, SendMessageFromAnotherThreadWaitsForTheOwner) {
    EXPECT_EQ(os::SendMessage(window.self, 1290, 21, 0), 42);  // own thread: direct
    os::LResult result = 0;
    // The sender blocks until this thread dispatches, so the loop must run before the join; the
    // other way round both threads would wait for ever. The handler's 5 * 2 comes back as 10.
    std::thread other([&] { result = os::SendMessage(window.self, 1290, 5, 0); });
    while (queue.PendingCount() == 0) std::this_thread::yield();
    loop.RunUntilIdle();
    other.join();
    EXPECT_EQ(result, 10);
    EXPECT_EQ(window.seen.size(), 2u);
}

TEST(MessageQueueThreads, ThreadMessagesReachTheWorkerAndQuitEndsIt) {
    std::vector<os::WParam> got;
    os::QueueId id = 0;
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        os::MessageQueue q;
        // The id is stored before the atomic flag, so the main thread reads it only once it is
        // complete. The queue lives inside the worker, which is why a post after the join is
        // refused.
        id = q.Id();
        ready = true;
        os::Message m;
        while (q.Get(m)) got.push_back(m.wParam);
    });
    while (!ready) std::this_thread::yield();
    EXPECT_TRUE(os::PostThreadMessage(id, 1616, 0, 0));
    EXPECT_TRUE(os::PostThreadMessage(id, 1616, 1, 0));
    EXPECT_TRUE(os::PostThreadMessage(id, os::kMsgQuit, 0, 0));
    worker.join();
    EXPECT_EQ(got, (std::vector<os::WParam>{0, 1}));
    EXPECT_FALSE(os::PostThreadMessage(id, 1616, 0, 0));
}

// An idle worker must not wake by itself: without timers Get waits for nothing but a post or
// a timer, and a timer set from another thread wakes it to wait for that timer instead.
TEST(MessageQueueThreads, GetWaitsWithoutATimeoutUntilATimerIsSet) {
    std::atomic<pid_t> tid{0};
    std::atomic<os::WindowHandle> window{0};
    os::QueueId id = 0;
    std::thread worker([&] {
        os::MessageQueue q;
        Recorder target;
        target.self = os::CreateWindowHandle(&target, q);
        id = q.Id();
        window = target.self;
        // Stored last, since the main thread spins on it and then uses both the id and the window.
        tid = gettid();
        os::Message m;
        while (q.Get(m)) {
        }
        os::DestroyWindowHandle(target.self);
    });
    while (tid == 0) std::this_thread::yield();
    const tests::ThreadWait idle = tests::WaitOfThread(tid, tests::ThreadWait::kUntimed);
    // The worker must be told to quit and joined before the skip returns, because destroying a
    // joinable std::thread ends the process.
    if (idle == tests::ThreadWait::kUnknown) {
        os::PostThreadMessage(id, os::kMsgQuit, 0, 0);
        worker.join();
        GTEST_SKIP() << "the thread's system call cannot be read here";
    }
    EXPECT_EQ(idle, tests::ThreadWait::kUntimed);
    // A minute is long enough that the timer does not fire while the wait is being examined.
    os::SetTimer(window, 7, 60000);
    EXPECT_EQ(tests::WaitOfThread(tid, tests::ThreadWait::kTimed), tests::ThreadWait::kTimed);
    os::PostThreadMessage(id, os::kMsgQuit, 0, 0);
    worker.join();
}

TEST(MessageQueueWaker, IsCalledWhenAnotherThreadPosts) {
    os::MessageQueue q;
    Recorder target;
    target.self = os::CreateWindowHandle(&target, q);
    std::atomic<int> wakes{0};
    q.SetWaker([&] { ++wakes; });
    std::thread([&] { os::PostMessage(target.self, 1027, 0, 0); }).join();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(q.DispatchPending(), 1u);
    os::DestroyWindowHandle(target.self);
}

}  // namespace
