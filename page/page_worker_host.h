// The device page's side of its worker thread. The worker calls in on its own thread; what
// touches controls (the busy indicators, the refresh after a read-back) is posted to a
// message window of the UI thread and done there, and the store is saved on the worker with
// the page's lock held, as the worker requires.
#pragma once

#include <functional>

#include "device/apply_worker.h"
#include "os/message.h"
#include "os/message_queue.h"

namespace page {

class PageWorkerHost final : public device::WorkerHost, public os::MessageTarget {
  public:
    struct Handlers {
        std::function<void(device::BusyIndicator, bool shown)> showBusy;  // UI thread
        std::function<void()> refreshPage;                                // UI thread
        std::function<void()> saveStore;  // worker thread, the page's lock held
    };

    // Makes the message window on `uiQueue`, which must be the calling (UI) thread's.
    PageWorkerHost(os::MessageQueue& uiQueue, Handlers handlers);
    ~PageWorkerHost() override;
    PageWorkerHost(const PageWorkerHost&) = delete;
    PageWorkerHost& operator=(const PageWorkerHost&) = delete;

    // device::WorkerHost, any thread.
    void ShowBusy(device::BusyIndicator which, bool shown) override;
    void RefreshPage() override;
    void SaveStore() override;

    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) override;

  private:
    Handlers handlers_;
    os::WindowHandle window_ = 0;
};

}  // namespace page
