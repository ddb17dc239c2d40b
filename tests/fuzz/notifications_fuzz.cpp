// SPDX-License-Identifier: MIT
// What the mouse says by itself on every route: the driver library's event words (the cable),
// the status events of the receivers and of Bluetooth, the 4K receiver's second interface's
// reports, and the watchdogs that time passing fires in between. The input is a run of
// six-byte commands, each one of those with its bytes; the link state sees them in order.
#include <algorithm>
#include <span>

#include "device/link_state.h"
#include "os/manual_loop.h"
#include "os/message_queue.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct View : device::LinkView {
    void ShowIndicator(device::Indicator, bool) override {}
    void SetBatteryProgress(int) override {}
    void ShowBatteryPercent(int) override {}
    void ShowBatteryCharging() override {}
    void ClearBatteryLabel() override {}
    void RefreshRouteControls() override {}
    void SelectDpiStage(int stage) override { stages += stage; }
    void SelectReportRate(int) override {}
    void SelectReportRateHs(int) override {}
    void SelectLightMode(int) override {}
    int stages = 0;
};

struct MainWindow : os::MessageTarget {
    device::LinkState* link = nullptr;
    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam) override {
        if (message == os::kMsgTimer && link != nullptr) link->OnTimer(wParam);
        return 0;
    }
};

std::uint16_t Word(const std::uint8_t* b) {
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCommand = 6;
    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    os::ManualLoop loop{queue, clock};
    MainWindow main;
    const os::WindowHandle handle = os::CreateWindowHandle(&main, queue);
    View view;
    device::LinkFlags flags;
    device::DeviceState state;
    model::ProfileSettings profile;
    profile.ResetToFactory();
    state.current = &profile;
    state.deviceCopy = profile;
    {
        device::LinkState link(flags, state, view, handle, nullptr, clock, [] {});
        main.link = &link;
        link.Start(size > 0 && (data[0] & 1) != 0);
        for (std::size_t at = 0; at + kCommand <= size; at += kCommand) {
            const std::uint8_t* c = data + at;
            const std::uint8_t op = c[0] % 8;
            if (op == 0) {
                link.OnDriverEvent(static_cast<std::uint32_t>(Word(c + 1)) << 16 | Word(c + 3));
            } else if (op <= 5) {
                link.OnNotification(static_cast<device::Route>(op - 1), Word(c + 1), Word(c + 3));
            } else if (op == 6) {
                link.OnReport4kB(std::span(c + 1, std::min<std::size_t>(c[5] % 8, 5)));
            } else {
                loop.AdvanceMs(c[1] * 100u);
            }
            loop.RunUntilIdle();
        }
        main.link = nullptr;
    }
    os::DestroyWindowHandle(handle);
    fuzz::UseProfile(profile);
    return 0;
}
