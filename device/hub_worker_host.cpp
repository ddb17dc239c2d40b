// SPDX-License-Identifier: MIT
#include "device/hub_worker_host.h"

namespace device {

// Passes the worker's calls on to the hub's handlers: the store save runs at once, every other
// call is queued and runs later from the UI queue. A handler left empty makes its call do nothing.
HubWorkerHost::HubWorkerHost(os::MessageQueue& uiQueue, Handlers handlers)
    : handlers_(std::move(handlers)), ui_(uiQueue) {}

void HubWorkerHost::ShowBusy(BusyIndicator which, bool shown) {
    ui_.Post([this, which, shown] {
        if (handlers_.showBusy) handlers_.showBusy(which, shown);
    });
}

void HubWorkerHost::RefreshPage() {
    ui_.Post([this] {
        if (handlers_.refreshPage) handlers_.refreshPage();
    });
}

void HubWorkerHost::ShowApplyOutcome(bool reachedMouse) {
    ui_.Post([this, reachedMouse] {
        if (handlers_.applyOutcome) handlers_.applyOutcome(reachedMouse);
    });
}

void HubWorkerHost::ShowReadBackOutcome(const ReadBackOutcome& outcome) {
    // The outcome is captured by value, since the caller's object may be gone when the queued call
    // runs.
    ui_.Post([this, outcome] {
        if (handlers_.readBackOutcome) handlers_.readBackOutcome(outcome);
    });
}

void HubWorkerHost::ApplyEnded(std::uint64_t number, bool reachedMouse) {
    ui_.Post([this, number, reachedMouse] {
        if (handlers_.applyEnded) handlers_.applyEnded(number, reachedMouse);
    });
}

void HubWorkerHost::SaveEnded(std::uint64_t number, bool written) {
    ui_.Post([this, number, written] {
        if (handlers_.saveEnded) handlers_.saveEnded(number, written);
    });
}

// Not posted: the handler runs on the calling thread and has finished when this returns.
void HubWorkerHost::SaveStore() {
    if (handlers_.saveStore) handlers_.saveStore();
}

}  // namespace device
