// SPDX-License-Identifier: MIT
#include "os/message.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "os/detail/message_registry.h"
#include "os/message_queue.h"

namespace os {

// The check that every table of messages leans on.
static_assert(AllDistinct({1, 2, 3}) && !AllDistinct({1, 2, 1}));

namespace {

struct WindowEntry {
    MessageTarget* target;
    MessageQueue* queue;
};

struct SyncCall {
    Message message;
    LResult result = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;

    void Finish(LResult r) {
        // Notified under the lock: the waiter owns this object and destroys it as soon as
        // it sees `done`.
        std::lock_guard lock(mutex);
        result = r;
        done = true;
        cv.notify_all();
    }
};

// Handles are never reused, so a stale handle can never reach a newer window.
struct Registry {
    std::mutex mutex;
    std::unordered_map<WindowHandle, WindowEntry> windows;
    std::unordered_map<QueueId, MessageQueue*> queues;
    WindowHandle nextWindow = 0x10000;
    QueueId nextQueue = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool Lookup(WindowHandle window, WindowEntry& out) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(window);
    if (it == r.windows.end()) return false;
    out = it->second;
    return true;
}

}  // namespace

namespace detail {

QueueId RegisterQueue(MessageQueue* queue) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const QueueId id = r.nextQueue++;
    r.queues[id] = queue;
    return id;
}

void UnregisterQueue(QueueId id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.queues.erase(id);
    std::erase_if(r.windows, [id](const auto& w) { return w.second.queue->Id() == id; });
}

void AbandonSyncCall(const Message& message) {
    if (message.message == kMsgSyncCall) reinterpret_cast<SyncCall*>(message.lParam)->Finish(0);
}

}  // namespace detail

WindowHandle CreateWindowHandle(MessageTarget* target, MessageQueue& queue) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const WindowHandle handle = r.nextWindow++;
    r.windows[handle] = WindowEntry{target, &queue};
    return handle;
}

void DestroyWindowHandle(WindowHandle window) {
    MessageQueue* queue = nullptr;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end()) return;
        queue = it->second.queue;
        r.windows.erase(it);
    }
    queue->DropWindow(window);
}

bool IsWindowHandle(WindowHandle window) {
    WindowEntry e;
    return Lookup(window, e);
}

bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);  // held so that the queue cannot go away meanwhile
    auto it = r.windows.find(window);
    if (it == r.windows.end()) return false;
    it->second.queue->Post(Message{window, message, wParam, lParam});
    return true;
}

bool PostThreadMessage(QueueId queue, std::uint32_t message, WParam wParam, LParam lParam) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.queues.find(queue);
    if (it == r.queues.end()) return false;
    it->second->Post(Message{0, message, wParam, lParam});
    return true;
}

LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    WindowEntry e;
    if (!Lookup(window, e)) return 0;
    if (std::this_thread::get_id() == e.queue->OwnerThread()) {
        return e.target->HandleMessage(message, wParam, lParam);
    }
    SyncCall call;
    call.message = Message{window, message, wParam, lParam};
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end()) return 0;
        it->second.queue->Post(
            Message{window, detail::kMsgSyncCall, 0, reinterpret_cast<LParam>(&call)});
    }
    std::unique_lock lock(call.mutex);
    call.cv.wait(lock, [&call] { return call.done; });
    return call.result;
}

LResult DispatchMessage(const Message& message) {
    if (message.window == 0) return 0;
    WindowEntry e;
    if (!Lookup(message.window, e)) {
        detail::AbandonSyncCall(message);
        return 0;
    }
    LResult result = 0;
    if (message.message == detail::kMsgSyncCall) {
        auto* call = reinterpret_cast<SyncCall*>(message.lParam);
        call->Finish(e.target->HandleMessage(call->message.message, call->message.wParam,
                                             call->message.lParam));
    } else {
        result = e.target->HandleMessage(message.message, message.wParam, message.lParam);
    }
    return result;
}

bool SetTimer(WindowHandle window, WParam id, std::uint32_t ms) {
    WindowEntry e;
    if (!Lookup(window, e)) return false;
    e.queue->SetTimer(window, id, ms);
    return true;
}

bool KillTimer(WindowHandle window, WParam id) {
    WindowEntry e;
    if (!Lookup(window, e)) return false;
    return e.queue->KillTimer(window, id);
}

}  // namespace os
