// SPDX-License-Identifier: MIT
#include "device/hub_worker_host.h"

#include <iterator>

namespace device {

namespace {
constexpr std::uint32_t kMsgShowBusy = os::kMsgUser + 1;  // wParam: indicator, lParam: shown
constexpr std::uint32_t kMsgRefresh = os::kMsgUser + 2;
constexpr std::uint32_t kMsgApplyOutcome = os::kMsgUser + 3;  // wParam: reached the mouse
// wParam: the route, lParam: the blocks answered, one bit each in the order of kReadBackBlocks.
constexpr std::uint32_t kMsgReadBackOutcome = os::kMsgUser + 4;
constexpr std::uint32_t kMsgApplyEnded = os::kMsgUser + 5;  // wParam: number, lParam: reached
}  // namespace

HubWorkerHost::HubWorkerHost(os::MessageQueue& uiQueue, Handlers handlers)
    : handlers_(std::move(handlers)), window_(os::CreateWindowHandle(this, uiQueue)) {}

HubWorkerHost::~HubWorkerHost() {
    os::DestroyWindowHandle(window_);
}

void HubWorkerHost::ShowBusy(BusyIndicator which, bool shown) {
    os::PostMessage(window_, kMsgShowBusy, static_cast<os::WParam>(which), shown ? 1 : 0);
}

void HubWorkerHost::RefreshPage() {
    os::PostMessage(window_, kMsgRefresh, 0, 0);
}

void HubWorkerHost::ShowApplyOutcome(bool reachedMouse) {
    os::PostMessage(window_, kMsgApplyOutcome, reachedMouse ? 1 : 0, 0);
}

void HubWorkerHost::ShowReadBackOutcome(const ReadBackOutcome& outcome) {
    os::LParam blocks = 0;
    for (std::size_t i = 0; i < std::size(kReadBackBlocks); ++i)
        if (outcome.answered.Has(kReadBackBlocks[i])) blocks |= os::LParam{1} << i;
    os::PostMessage(window_, kMsgReadBackOutcome, static_cast<os::WParam>(outcome.route), blocks);
}

void HubWorkerHost::ApplyEnded(std::uint64_t number, bool reachedMouse) {
    os::PostMessage(window_, kMsgApplyEnded, static_cast<os::WParam>(number), reachedMouse ? 1 : 0);
}

void HubWorkerHost::SaveStore() {
    if (handlers_.saveStore) handlers_.saveStore();
}

os::LResult HubWorkerHost::HandleMessage(std::uint32_t message, os::WParam wParam,
                                         os::LParam lParam) {
    if (message == kMsgShowBusy && handlers_.showBusy) {
        handlers_.showBusy(static_cast<BusyIndicator>(wParam), lParam != 0);
    } else if (message == kMsgRefresh && handlers_.refreshPage) {
        handlers_.refreshPage();
    } else if (message == kMsgApplyOutcome && handlers_.applyOutcome) {
        handlers_.applyOutcome(wParam != 0);
    } else if (message == kMsgReadBackOutcome && handlers_.readBackOutcome) {
        ReadBackOutcome outcome{static_cast<Route>(wParam), {}};
        for (std::size_t i = 0; i < std::size(kReadBackBlocks); ++i)
            if ((lParam >> i) & 1) outcome.answered.Set(kReadBackBlocks[i]);
        handlers_.readBackOutcome(outcome);
    } else if (message == kMsgApplyEnded && handlers_.applyEnded) {
        handlers_.applyEnded(static_cast<std::uint64_t>(wParam), lParam != 0);
    }
    return 0;
}

}  // namespace device
