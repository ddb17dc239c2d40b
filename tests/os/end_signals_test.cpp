// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <vector>

#include "os/clock.h"
#include "os/end_signals.h"
#include "os/message.h"
#include "os/message_queue.h"

namespace {

struct Recorder : os::MessageTarget {
    std::vector<os::WParam> signals;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam) override {
        if (m == os::kMsgEndSignal) signals.push_back(w);
        return 0;
    }
};

volatile sig_atomic_t gFormerRan = 0;
void FormerHandler(int) {
    gFormerRan = 1;
}

struct EndSignalsTest : ::testing::Test {
    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    Recorder window;
    os::WindowHandle handle = 0;
    static constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction saved[3] = {};

    void SetUp() override {
        handle = os::CreateWindowHandle(&window, queue);
        SetFormer(FormerHandler);
        gFormerRan = 0;
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) ::sigaction(kEndSignals[i], &saved[i], nullptr);
        os::DestroyWindowHandle(handle);
    }
    // The handling the signals have before an EndSignals starts (the first call keeps the
    // test process's own).
    void SetFormer(void (*handler)(int)) {
        struct sigaction former = {};
        former.sa_handler = handler;
        sigemptyset(&former.sa_mask);
        for (int i = 0; i < 3; ++i)
            ::sigaction(kEndSignals[i], &former, kept ? nullptr : &saved[i]);
        kept = true;
    }
    bool kept = false;
    // Blocks until the watcher thread's next message is in the queue, then dispatches it.
    void TakeOne() {
        os::Message m;
        ASSERT_TRUE(queue.Get(m));
        os::DispatchMessage(m);
    }
};

TEST_F(EndSignalsTest, EachSignalBecomesOneMessageAndTheProcessLivesOn) {
    os::EndSignals signals;
    ASSERT_TRUE(signals.Start(handle));
    // One process-wide set of handlers: a second listener would take the first one's signals.
    os::EndSignals other;
    EXPECT_FALSE(other.Start(handle));

    // SIGHUP: the terminal that started the program closed.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        ASSERT_EQ(gFormerRan, 0) << signal << " kept its former handling";
        TakeOne();
    }
    EXPECT_EQ(window.signals, (std::vector<os::WParam>{SIGTERM, SIGINT, SIGHUP, SIGTERM}));
}

// nohup: whoever started the program asked it to outlive the terminal.
TEST_F(EndSignalsTest, AnIgnoredHangUpStaysIgnored) {
    SetFormer(SIG_IGN);
    os::EndSignals signals;
    ASSERT_TRUE(signals.Start(handle));
    ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    TakeOne();
    EXPECT_EQ(window.signals, (std::vector<os::WParam>{SIGTERM}));
}

TEST_F(EndSignalsTest, StopGivesTheSignalsBackToTheirFormerHandling) {
    {
        os::EndSignals signals;
        ASSERT_TRUE(signals.Start(handle));
    }  // the destructor stops it
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    EXPECT_EQ(gFormerRan, 1);
    EXPECT_EQ(queue.DispatchPending(), 0u);
    EXPECT_TRUE(window.signals.empty());

    // And it can listen again afterwards.
    os::EndSignals again;
    ASSERT_TRUE(again.Start(handle));
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    TakeOne();
    EXPECT_EQ(window.signals, (std::vector<os::WParam>{SIGTERM}));
}

}  // namespace
