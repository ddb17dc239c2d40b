// SPDX-License-Identifier: MIT
// The mouse as the commands reach it while no program runs: the device hub of the program,
// with its routes (the cable through the driver library, the 2.4 GHz and 4K receivers through
// their listeners, Bluetooth as the hub has it), so that the report channel picks the route
// as it does in the program. The calling thread is the hub's UI thread: it serves the
// receivers' reports (the 2.4 GHz acknowledgements among them) while a command's apply or
// read-back runs on a thread of its own.
//
// Threads: construct, Open, Run and destroy on one thread. Stores: none are read or written;
// the commands save what they change themselves.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "device/device_hub.h"
#include "os/message_queue.h"

namespace varokctl {

// How long a receiver that is plugged in is given to hear from the mouse: its reports come at
// least as often as the program's 6 s watchdog expects them.
inline constexpr std::uint32_t kLinkWaitMs = 7000;

class MouseSession final : public device::SilentHubView, public os::MessageTarget {
  public:
    // `driverFolder`: where the driver library is, ending in '/'; empty: the application folder.
    explicit MouseSession(const std::string& driverFolder);
    ~MouseSession() override;
    MouseSession(const MouseSession&) = delete;
    MouseSession& operator=(const MouseSession&) = delete;

    // Opens every route and waits until one reaches the mouse: at once for the cable, up to
    // kLinkWaitMs while only a receiver is plugged in. False, with one line on standard error,
    // when no route does.
    bool Open();
    // The route a command's reports take now, as the report channel picks it; nullopt while
    // none that is up carries reports (the 4K receiver alone).
    std::optional<device::Route> ReportRoute() const { return hub_.ReportRoute(); }
    const device::LinkFlags& Links() const { return hub_.Links(); }

    // Runs `work` on a thread of its own with the hub's worker and state while this thread
    // serves the hub's messages; returns when `work` has returned.
    void Run(const std::function<void(device::ApplyWorker&, device::DeviceState&)>& work);

    // The outcome of the read-back that Run's work started. Over Bluetooth the worker only sends
    // the query, and the mouse's answer (or the lack of one within 5 s) comes afterwards, on this
    // thread: serves the hub's messages until the outcome is in. The blocks the mouse answered.
    device::ReadBackBlocks AwaitReadBackOutcome();
    void ShowReadBackOutcome(const device::ReadBackOutcome& outcome) override {
        readBackOutcome_ = outcome.answered;
    }

    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) override;

  private:
    // Serves the hub's messages until `until` holds or the queue ends.
    void Serve(const std::function<bool()>& until);
    bool ReceiverPlugged();

    os::MessageQueue queue_;
    os::WindowHandle window_ = 0;
    device::DeviceHub hub_;
    bool waitOver_ = false;
    std::atomic<bool> workDone_{false};
    std::optional<device::ReadBackBlocks> readBackOutcome_;  // this thread only
};

// The line on standard error for a mouse that no route reaches.
void PrintNoRoute();

}  // namespace varokctl
