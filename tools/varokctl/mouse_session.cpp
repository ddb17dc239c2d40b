// SPDX-License-Identifier: MIT
#include "tools/varokctl/mouse_session.h"

#include <cstdio>
#include <thread>

#include "device/link_messages.h"
#include "device/mouse_probe.h"
#include "os/app_folders.h"

namespace varokctl {

namespace {

constexpr std::uint32_t kMsgWorkDone = os::kMsgUser + 0x300;
// HandleMessage keeps this id for itself and passes every other timer id to the hub, so it must
// differ from the ids the hub uses on the same window.
constexpr os::WParam kTimerLinkWait = 1;

device::DeviceHub::Options HubOptions(const std::string& driverFolder) {
    device::DeviceHub::Options options;
    options.dataFolder = os::GetDataFolder();
    options.driverFolder = driverFolder;
    // The commands save what they change under the folder's lock; the hub's own saves (after
    // an apply, after the mouse changed a setting) have no profile list to write.
    options.writeProfiles = [](model::ProfileRecords, const model::StoreHeader&) { return true; };
    return options;
}

}  // namespace

// Members are built in the order the class declares them: the queue first, since the window is
// created on it, then the hub, which gets both only in the body.
MouseSession::MouseSession(const std::string& driverFolder)
    : window_(os::CreateWindowHandle(this, queue_)), hub_(HubOptions(driverFolder)) {
    hub_.Initialise(window_, *this, &queue_);
}

MouseSession::~MouseSession() {
    // The hub was given window_ at Initialise, so it is stopped while that window still exists.
    hub_.Stop();
    os::DestroyWindowHandle(window_);
}

bool MouseSession::ReceiverPlugged() {
    for (const device::RouteRow& row : device::kRouteTable) {
        // Routes without a receiver have no listener in the table and say nothing about one being
        // plugged in.
        if (!row.listener) continue;
        const device::ReceiverListener* listener = hub_.ListenerOf(*row.listener);
        if (listener != nullptr && listener->StatusCount() != 0) return true;
    }
    return false;
}

bool MouseSession::Open() {
    hub_.StartLinks();
    // When hidapi does not start, only the receivers are left out; the links started above can
    // still bring up a route.
    if (device::InitHidapi()) {
        hub_.OpenReceiverListener();
        hub_.OpenReceiver4kListeners();
    }
    // Handles what opening the routes has already queued, so that the flags read next are current.
    queue_.DispatchPending();
    const device::LinkFlags& links = hub_.Links();
    if (links.wiredLink == device::kWiredAttached) return true;
    if (!links.AnyRouteUp() && ReceiverPlugged()) {
        waitOver_ = false;
        os::SetTimer(window_, kTimerLinkWait, kLinkWaitMs);
        // `links` refers to the hub's own flags, so the condition sees changes made while messages
        // are served. The timer's message sets waitOver_ and ends the wait after 7000 ms.
        Serve([&] { return links.AnyRouteUp() || waitOver_; });
        os::KillTimer(window_, kTimerLinkWait);
        // The flags decide, not waitOver_: a link that came up together with the timeout still
        // counts.
        if (!links.AnyRouteUp()) {
            std::fprintf(stderr,
                         "varokctl: a receiver is plugged in but the mouse did not report through "
                         "it within %u s (is the mouse switched on?)\n",
                         kLinkWaitMs / 1000);
            return false;
        }
    }
    if (links.AnyRouteUp()) return true;
    PrintNoRoute();
    return false;
}

void PrintNoRoute() {
    std::fprintf(stderr,
                 "varokctl: no route reaches the mouse: no cable, receiver or Bluetooth link (or "
                 "its device cannot be opened: see varokctl status)\n");
}

void MouseSession::Serve(const std::function<bool()>& until) {
    while (!until()) {
        os::Message m;
        // The queue can end before the condition holds, so callers must not take a return from
        // Serve as proof of it.
        if (!queue_.Get(m)) return;
        os::DispatchMessage(m);
    }
}

void MouseSession::Run(
    const std::function<void(device::ApplyWorker&, device::DeviceState&)>& work) {
    device::ApplyWorker* worker = hub_.Worker();
    if (worker == nullptr) return;
    workDone_ = false;
    // Cleared before the thread starts, so that AwaitReadBackOutcome cannot return the outcome of
    // an earlier Run.
    readBackOutcome_.reset();
    std::thread runner([&] {
        work(*worker, hub_.State());
        // Posted as a message because the serving thread may be waiting in Get, where a flag set
        // from here would not wake it.
        os::PostMessage(window_, kMsgWorkDone, 0, 0);
    });
    Serve([&] { return workDone_.load(); });
    // The join also covers a queue that ended early: `work` uses references to this call's locals,
    // and destroying a thread that is still joinable ends the process.
    runner.join();
}

device::ReadBackBlocks MouseSession::AwaitReadBackOutcome() {
    Serve([&] { return readBackOutcome_.has_value(); });
    // If the queue ended without an outcome, the caller gets default-constructed blocks.
    return readBackOutcome_.value_or(device::ReadBackBlocks{});
}

os::LResult MouseSession::HandleMessage(std::uint32_t message, os::WParam wParam,
                                        os::LParam lParam) {
    switch (message) {
        case kMsgWorkDone:
            workDone_ = true;
            return 0;
        case os::kMsgTimer:
            if (wParam == kTimerLinkWait) {
                waitOver_ = true;
            } else {
                hub_.OnTimer(wParam);
            }
            return 0;
        case device::kMsgDriverEvent:
        case device::kMsgDriverAttach:
            hub_.OnDriverMessage(message, wParam, lParam);
            return 0;
        default:
            // The link changes, the DPI display and the requests of the page: no window here.
            return 0;
    }
}

}  // namespace varokctl
