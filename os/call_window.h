// SPDX-License-Identifier: MIT
// Closures posted from any thread to run on the thread of one message queue, in the order they
// were posted, through that queue's loop as its other messages are: a window whose messages are
// calls. A call still queued when the CallWindow goes is dropped, never run, so a call may use
// its owner for as long as the owner keeps the CallWindow.
//
// Ownership: the calls are owned here until they run. Threads: created and destroyed on the
// queue's thread; Post from any thread; the calls run on the queue's thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "os/message.h"

namespace os {

class MessageQueue;

class CallWindow final : public MessageTarget {
  public:
    // `queue` must be the calling thread's.
    explicit CallWindow(MessageQueue& queue);
    ~CallWindow() override;
    CallWindow(const CallWindow&) = delete;
    CallWindow& operator=(const CallWindow&) = delete;

    // Any thread. False (and `call` dropped) when the queue is gone.
    bool Post(std::function<void()> call);

    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    WindowHandle window_ = 0;
};

}  // namespace os
