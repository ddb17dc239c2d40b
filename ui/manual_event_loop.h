// SPDX-License-Identifier: MIT
// The event loop of tests: the UI queue on a virtual clock, driven by hand as os::ManualLoop
// drives a queue (and with the same AdvanceMs rule), so that timers of seconds run in
// microseconds and nothing sleeps. Unlike os::ManualLoop it sees the quit message.
//
// A modal run (ShowModal) dispatches what is due; when nothing is, it lets the test act
// through the idle handler, and when that does nothing either, it advances the virtual clock to
// the next timer. With no timer left and an idle handler that does nothing the modal run ends
// with false, so that a test that forgot to close its dialog fails instead of hanging.
//
// Ownership: owns its queue; the clock is not owned. Threads: create and use on the test's
// thread (the UI thread); other threads may post.
#pragma once

#include <cstdint>
#include <functional>

#include "os/clock.h"
#include "os/manual_loop.h"
#include "os/message_queue.h"
#include "ui/event_loop.h"

namespace ui {

class CManualEventLoop final : public IEventLoop {
  public:
    // Installs itself as the event loop (SetEventLoop) and removes itself when destroyed.
    explicit CManualEventLoop(os::VirtualClock& clock);
    ~CManualEventLoop() override;

    os::MessageQueue& Queue() override { return queue_; }
    os::VirtualClock& Clock() { return clock_; }

    int Run() override;
    bool RunModal(const std::function<bool()>& done) override;
    void Quit(int code) override;

    // Test driving (as os::ManualLoop).
    std::size_t RunUntilIdle();
    void AdvanceMs(std::uint64_t ms);
    bool RunUntil(const std::function<bool()>& done, std::uint64_t maxMs,
                  std::uint64_t stepMs = 10);

    // Called by a modal run (and Run) when nothing is due: return true when it did something
    // (clicked, posted, closed). `depth` is the number of nested modal runs, 1 for the first.
    using IdleHandler = std::function<bool(int depth)>;
    void SetIdleHandler(IdleHandler handler);
    // Whether the quit message was seen, and its code.
    bool QuitSeen() const { return quitSeen_; }
    int QuitCode() const { return quitCode_; }
    // A modal run that has not ended after this much virtual time gives up (returns false), so
    // that a repeating timer cannot keep a forgotten dialog open for ever. Default 10 minutes.
    void SetModalTimeLimitMs(std::uint64_t ms) { modalLimitMs_ = ms; }

  private:
    bool Step();  // one round: dispatch, idle handler, or time to the next timer
    os::VirtualClock& clock_;
    os::MessageQueue queue_;
    os::ManualLoop loop_;  // dispatches on queue_, seeing the quit message first
    IdleHandler idle_;
    int depth_ = 0;
    bool quitSeen_ = false;
    int quitCode_ = 0;
    std::uint64_t modalLimitMs_ = 600000;
};

}  // namespace ui
