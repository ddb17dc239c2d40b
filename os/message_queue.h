// SPDX-License-Identifier: MIT
// One thread's message queue. Created by the thread that reads it, the only one that takes
// messages from it (TryGet, Get, DispatchPending). Post, the timer calls and the queries lock
// the queue and may be called from any thread, so that a worker can set and kill the timers
// of a window on the UI thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "os/clock.h"
#include "os/message.h"

namespace os {

class MessageQueue {
  public:
    // `clock` (not owned) times the window timers of this queue.
    explicit MessageQueue(Clock& clock = ProcessClock());
    // Stops every pending SendMessage into this queue with result 0.
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    QueueId Id() const { return id_; }
    // The thread that created the queue, the only one that reads it.
    std::thread::id OwnerThread() const { return owner_; }
    Clock& GetClock() const { return clock_; }

    // Any thread. Wakes a waiting Get and calls the waker.
    void Post(const Message& message);

    // The next posted message, else a timer that is due (as kMsgTimer); false when neither.
    bool TryGet(Message& out);
    // Blocks until TryGet succeeds. Returns false when the message is kMsgQuit. Without
    // timers it waits for a post or a SetTimer and never wakes by itself; with timers it wakes
    // when the earliest is due by the queue's clock.
    bool Get(Message& out);
    // TryGet followed by DispatchMessage until nothing is left that is due now. Returns the
    // number of messages handled.
    std::size_t DispatchPending();

    // Called from any thread after a post and after the timers change, so that a foreign event
    // loop (Qt's) can wake up and drain the queue. Set before other threads post. The waker
    // must not call back into the message layer.
    void SetWaker(std::function<void()> waker);

    void SetTimer(WindowHandle window, WParam id, std::uint32_t ms);
    bool KillTimer(WindowHandle window, WParam id);
    void KillTimers(WindowHandle window);
    // Clock time at which the earliest timer is due.
    std::optional<std::uint64_t> NextTimerDueMs() const;
    bool HasTimer(WindowHandle window, WParam id) const;
    std::size_t PendingCount() const;

    // Drops queued messages of a window (it was destroyed).
    void DropWindow(WindowHandle window);

  private:
    struct Timer {
        std::uint32_t intervalMs;
        std::uint64_t dueMs;
        std::uint64_t order;  // ties are dispatched in the order they were set
    };
    void Wake();

    Clock& clock_;
    const QueueId id_;
    const std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Message> messages_;
    std::map<std::pair<WindowHandle, WParam>, Timer> timers_;
    std::uint64_t timerOrder_ = 0;
    std::uint64_t timerChanges_ = 0;  // counts SetTimer calls, so that a waiting Get looks again
    std::function<void()> waker_;
};

}  // namespace os
