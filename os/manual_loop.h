// SPDX-License-Identifier: MIT
// The event loop of tests: one thread's queue driven by hand on a virtual clock, so that a
// six-second watchdog runs in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "os/clock.h"
#include "os/message_queue.h"

namespace os {

class ManualLoop {
  public:
    // What is done with each message taken from the queue; DispatchMessage when empty.
    using Dispatcher = std::function<void(const Message&)>;

    // Neither is owned; the queue must belong to the calling thread and use `clock`.
    ManualLoop(MessageQueue& queue, VirtualClock& clock, Dispatcher dispatch = nullptr)
        : queue_(queue), clock_(clock), dispatch_(std::move(dispatch)) {}

    // Dispatches every message and every timer that is due now (at most 100000 in one call,
    // so that a 0 ms timer cannot spin for ever). Returns how many.
    std::size_t RunUntilIdle();
    // Moves the clock forward by `ms`, stopping at each timer due on the way so that timers
    // fire at their own times and in order, and dispatching what is due at each stop.
    void AdvanceMs(std::uint64_t ms);
    // Advances in steps until `done` holds or `maxMs` has passed; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, std::uint64_t maxMs,
                  std::uint64_t stepMs = 10);

  private:
    MessageQueue& queue_;
    VirtualClock& clock_;
    Dispatcher dispatch_;
};

}  // namespace os
