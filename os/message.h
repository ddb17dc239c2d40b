// SPDX-License-Identifier: MIT
// The message layer: window handles, posted and sent messages, thread messages and timers,
// with the meaning the windows and the run-time libraries expect of them. One instance per
// process, shared by the program and the libraries it loads (it lives in a shared object).
//
// Threads: every window belongs to the thread whose MessageQueue it was created with; its
// messages are dispatched on that thread. PostMessage, PostThreadMessage, SendMessage,
// SetTimer and KillTimer may be called from any thread.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace os {

using WindowHandle = std::uintptr_t;  // 0 is no window
using QueueId = std::uint32_t;        // 0 is no queue
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

inline constexpr std::uint32_t kMsgQuit = 0x0012;
inline constexpr std::uint32_t kMsgTimer = 0x0113;  // wParam = timer id
inline constexpr std::uint32_t kMsgDeviceChange = 0x0219;
inline constexpr std::uint32_t kMsgUser = 0x0400;

// Whether no two of `ids` are equal. Each receiver's table of messages (and of timers) is held
// to it by a static_assert, so that a number taken twice fails the build instead of being
// handled as the other one.
constexpr bool AllDistinct(std::initializer_list<std::uint64_t> ids) {
    for (const std::uint64_t* a = ids.begin(); a != ids.end(); ++a)
        for (const std::uint64_t* b = a + 1; b != ids.end(); ++b)
            if (*a == *b) return false;
    return true;
}

struct Message {
    WindowHandle window = 0;  // 0 for a thread message
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// What a window handle stands for: whoever handles its messages.
class MessageTarget {
  public:
    virtual ~MessageTarget() = default;
    virtual LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) = 0;
};

class MessageQueue;

// Registers `target` (not owned; must outlive the handle) as a window of `queue`'s thread.
WindowHandle CreateWindowHandle(MessageTarget* target, MessageQueue& queue);
// Removes the window: its timers stop and messages still queued for it are dropped.
void DestroyWindowHandle(WindowHandle window);
bool IsWindowHandle(WindowHandle window);

// Queues a message for the window's thread; false when `window` is not a window.
bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Delivers at once on the window's own thread; from another thread, waits until the window's
// thread has handled it. 0 when `window` is not a window.
LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Queues a message with no window for the thread of queue `queue`; false when there is none.
bool PostThreadMessage(QueueId queue, std::uint32_t message, WParam wParam, LParam lParam);
// Hands a message taken from a queue to its window; thread messages are not dispatched.
// Returns the window's result, 0 when there is none.
LResult DispatchMessage(const Message& message);

// Window timers: kMsgTimer with wParam = id every `ms` milliseconds of the queue's clock,
// counted from this call; setting a running timer again restarts it.
bool SetTimer(WindowHandle window, WParam id, std::uint32_t ms);
bool KillTimer(WindowHandle window, WParam id);

}  // namespace os
