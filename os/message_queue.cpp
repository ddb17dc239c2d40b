// SPDX-License-Identifier: MIT
#include "os/message_queue.h"

#include <chrono>

#include "os/detail/message_registry.h"

namespace os {

// Posted messages and window timers share one mutex, and the reader takes posts first, in the
// order they came, and a due timer only when no post is left. A timer is never queued: TryGet
// makes up its message on the spot and moves the due time on. Get adds waiting to TryGet,
// DispatchPending adds dispatching. Waker calls, dispatch and AbandonSyncCall run with the mutex
// released.
MessageQueue::MessageQueue(Clock& clock) : clock_(clock), id_(detail::RegisterQueue(this)) {}

MessageQueue::~MessageQueue() {
    detail::UnregisterQueue(id_);
    std::deque<Message> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(messages_);
    }
    for (const Message& m : left) detail::AbandonSyncCall(m);
}

void MessageQueue::Post(const Message& message) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    posted_.notify_all();
    Wake();
}

bool MessageQueue::TryGet(Message& out) {
    std::lock_guard lock(mutex_);
    if (!messages_.empty()) {
        out = messages_.front();
        messages_.pop_front();
        return true;
    }
    if (timers_.empty()) return false;
    const std::uint64_t now = clock_.NowMs();
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.dueMs > now) continue;
        if (due == timers_.end() || it->second.dueMs < due->second.dueMs ||
            (it->second.dueMs == due->second.dueMs && it->second.order < due->second.order)) {
            due = it;
        }
    }
    if (due == timers_.end()) return false;
    // Counted from now, not from the missed due time, so a late reader gets one message instead of
    // a burst: a 100 ms timer due at 1000 and read at 1350 is next due at 1450.
    due->second.dueMs = now + due->second.intervalMs;
    out = Message{due->first.first, kMsgTimer, due->first.second, 0};
    return true;
}

bool MessageQueue::Get(Message& out) {
    for (;;) {
        if (TryGet(out)) return out.message != kMsgQuit;
        std::unique_lock lock(mutex_);
        // TryGet has released the lock, so a post may have slipped in before this one was taken;
        // waiting without this look would needlessly delay it.
        if (!messages_.empty()) continue;
        // Without a timer nothing but a post or a new timer can give work: wait for those
        // alone, so that an idle thread does not wake at all.
        const std::uint64_t seen = timerChanges_;
        // Compares a count because restarting a timer leaves the map's size unchanged.
        const auto woken = [this, seen] { return !messages_.empty() || timerChanges_ != seen; };
        if (timers_.empty()) {
            posted_.wait(lock, woken);
            continue;
        }
        // The timers follow the queue's clock: until the earliest is due by it, then look
        // again (a virtual clock that was moved on meanwhile is read again at that point).
        std::uint64_t next = UINT64_MAX;
        for (const auto& [key, t] : timers_) next = std::min(next, t.dueMs);
        const std::uint64_t now = clock_.NowMs();
        // Also keeps the unsigned subtraction below from wrapping when the timer came due
        // meanwhile.
        if (next <= now) continue;
        posted_.wait_for(lock, std::chrono::milliseconds(next - now), woken);
    }
}

std::size_t MessageQueue::DispatchPending() {
    std::size_t n = 0;
    Message m;
    // Messages that handlers post meanwhile are handled in this same call. kMsgQuit does not end
    // the loop; it is counted like the rest.
    while (TryGet(m)) {
        DispatchMessage(m);
        ++n;
    }
    return n;
}

void MessageQueue::SetWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

void MessageQueue::Wake() {
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the call runs unlocked, even if SetWaker replaces the original meanwhile.
        waker = waker_;
    }
    if (waker) waker();
}

void MessageQueue::SetTimer(WindowHandle window, WParam id, std::uint32_t ms) {
    {
        std::lock_guard lock(mutex_);
        // Overwriting the entry restarts the timer, and its new order number puts it behind others
        // due at the same millisecond.
        timers_[{window, id}] = Timer{ms, clock_.NowMs() + ms, timerOrder_++};
        ++timerChanges_;
    }
    posted_.notify_all();
    Wake();
}

bool MessageQueue::KillTimer(WindowHandle window, WParam id) {
    std::lock_guard lock(mutex_);
    // Nobody is notified: a Get waiting for this timer wakes at the old due time at the latest and
    // looks again.
    return timers_.erase({window, id}) > 0;
}

void MessageQueue::KillTimers(WindowHandle window) {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [window](const auto& entry) { return entry.first.first == window; });
}

std::optional<std::uint64_t> MessageQueue::NextTimerDueMs() const {
    std::lock_guard lock(mutex_);
    std::optional<std::uint64_t> next;
    for (const auto& [key, t] : timers_) {
        if (!next || t.dueMs < *next) next = t.dueMs;
    }
    return next;
}

bool MessageQueue::HasTimer(WindowHandle window, WParam id) const {
    std::lock_guard lock(mutex_);
    return timers_.count({window, id}) > 0;
}

std::size_t MessageQueue::PendingCount() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

void MessageQueue::DropWindow(WindowHandle window) {
    std::deque<Message> dropped;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(timers_, [window](const auto& entry) { return entry.first.first == window; });
        std::deque<Message> kept;
        // Both halves keep their posting order.
        for (const Message& m : messages_) (m.window == window ? dropped : kept).push_back(m);
        messages_.swap(kept);
    }
    for (const Message& m : dropped) detail::AbandonSyncCall(m);
}

}  // namespace os
