// SPDX-License-Identifier: MIT
#include "os/call_window.h"

#include <utility>

namespace os {

namespace {
// One per call; each takes the oldest waiting call, so that they run in the order posted.
constexpr std::uint32_t kMsgCall = kMsgUser + 1;
}  // namespace

CallWindow::CallWindow(MessageQueue& queue) : window_(CreateWindowHandle(this, queue)) {}

CallWindow::~CallWindow() {
    // The queued messages go with the window; the calls they stood for go with `calls_`.
    DestroyWindowHandle(window_);
}

bool CallWindow::Post(std::function<void()> call) {
    // Queued and posted under one lock, so that the messages and the calls keep one order.
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (PostMessage(window_, kMsgCall, 0, 0)) return true;
    calls_.pop_back();
    return false;
}

LResult CallWindow::HandleMessage(std::uint32_t message, WParam, LParam) {
    if (message != kMsgCall) return 0;
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return 0;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    // Unlocked: a call may post the next.
    if (call) call();
    return 0;
}

}  // namespace os
