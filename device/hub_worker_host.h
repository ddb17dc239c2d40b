// SPDX-License-Identifier: MIT
// The device hub's side of its worker thread. The worker calls in on its own thread; what
// touches controls (the busy indicators, the refresh after a read-back, an apply's outcome)
// is posted to the UI thread as a call and handed to the hub's view there; the store is saved
// on the worker itself, without the state's lock (the save takes it only for its snapshot).
#pragma once

#include <functional>

#include "device/apply_worker.h"
#include "os/call_window.h"
#include "os/message_queue.h"

namespace device {

class HubWorkerHost final : public WorkerHost {
  public:
    struct Handlers {
        std::function<void(BusyIndicator, bool shown)> showBusy;      // UI thread
        std::function<void()> refreshPage;                            // UI thread
        std::function<void()> saveStore;                              // worker thread, no lock held
        std::function<void(bool reachedMouse)> applyOutcome;          // UI thread
        std::function<void(const ReadBackOutcome&)> readBackOutcome;  // UI thread
        std::function<void(std::uint64_t number, bool reachedMouse)> applyEnded;  // UI thread
        std::function<void(std::uint64_t number, bool written)> saveEnded;        // UI thread
    };

    // Posts its calls to `uiQueue`, which must be the calling (UI) thread's. Calls still queued
    // when the host is destroyed are dropped, never run.
    HubWorkerHost(os::MessageQueue& uiQueue, Handlers handlers);
    HubWorkerHost(const HubWorkerHost&) = delete;
    HubWorkerHost& operator=(const HubWorkerHost&) = delete;

    // WorkerHost, any thread.
    void ShowBusy(BusyIndicator which, bool shown) override;
    void RefreshPage() override;
    void SaveStore() override;
    void ShowApplyOutcome(bool reachedMouse) override;
    void ShowReadBackOutcome(const ReadBackOutcome& outcome) override;
    void ApplyEnded(std::uint64_t number, bool reachedMouse) override;
    // A save of the profile store ended (its number and whether it reached the disk), on any
    // thread: told on the UI thread.
    void SaveEnded(std::uint64_t number, bool written);

  private:
    Handlers handlers_;
    os::CallWindow ui_;
};

}  // namespace device
