// SPDX-License-Identifier: MIT
#include "os/device_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "emu/emulated_mouse.h"
#include "os/message_queue.h"

namespace {

// The last five rows expect an empty string: a path that doesn't fit gives no name at all rather
// than a partial one. In the first row, "1-2:1.1" supplies MI_01 through the digit after its dot,
// and "0003:1D57:FA60.0005" supplies the VID and PID. The second row has lowercase hex in its path
// and still expects uppercase.
TEST(DeviceInterfaceName, FromKernelDevicePaths) {
    struct Case {
        const char* devpath;
        const char* name;
    };
    const Case cases[] = {
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:1D57:FA60.0005/hidraw/hidraw5",
         "HID#VID_1D57&PID_FA60&MI_01&HIDRAW&HIDRAW5&0000"},
        {"/devices/pci0000:00/usb3/3-1/3-1.4/3-1.4:1.0/0003:1d57:2267.000A/hidraw/hidraw12",
         "HID#VID_1D57&PID_2267&MI_00&HIDRAW&HIDRAW12&0000"},
        {"/devices/virtual/misc/uhid/0005:045E:0267.0007/hidraw/hidraw6",
         "HID#{00001812-0000-1000-8000-00805F9B34FB}_DEV_VID&02045E_PID&0267_REV&0001&HIDRAW6&"
         "0000"},
        {"/devices/pci0000:00/usb1/1-2/1-2:1.1/0003:1D57:FA60.0005", ""},       // not a hidraw node
        {"/devices/virtual/misc/uhid/0006:045E:0267.0007/hidraw/hidraw6", ""},  // other bus
        {"/devices/x/0003:1D57:FA6.0005/hidraw/hidraw5", ""},
        {"hidraw5", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(os::DeviceInterfaceNameFromDevpath(c.devpath), c.name);
}

TEST(DeviceInterfaceName, SharesItsFifthFieldAmongTheCollectionsOfOneNode) {
    // What hidapi says of a node gives the name udev gives at its removal.
    const std::string fromHidapi = os::DeviceInterfaceName({false, 0x1D57, 0xFA60, 1, "hidraw5"});
    EXPECT_EQ(fromHidapi, os::DeviceInterfaceNameFromDevpath(
                              "/devices/p/usb1/1-2/1-2:1.1/0003:1D57:FA60.0005/hidraw/hidraw5"));
    // Returns the n-th field between '&' signs, counted from 0. For
    // "HID#VID_1D57&PID_FA60&MI_01&HIDRAW&HIDRAW5&0000" and n = 4, four finds step past "HIDRAW&"
    // and the substring ends before "&0000". The name must hold at least n separators: a failed
    // find gives npos, and adding 1 wraps it to 0, the start of the name.
    auto field = [](const std::string& name, int n) {
        std::size_t from = 0;
        for (int i = 0; i < n; ++i) from = name.find('&', from) + 1;
        return name.substr(from, name.find('&', from) - from);
    };
    EXPECT_EQ(field(fromHidapi, 4), "HIDRAW5");
    // The Bluetooth form has '&' signs inside its VID, PID and REV parts, yet the node is still
    // field 4.
    EXPECT_EQ(field(os::DeviceInterfaceName({true, 0x045E, 0x0267, -1, "hidraw9"}), 4), "HIDRAW9");
}

// The monitor on the emulated udev: arrivals and removals of the receiver's nodes reach the
// window, and a removal carries the name of the arrival.
class Recorder : public os::MessageTarget {
  public:
    // Not owned; must be set before the first device message is dispatched, as HandleMessage uses
    // it unchecked.
    os::DeviceNotifier* notifier = nullptr;
    std::vector<std::pair<os::WParam, std::string>> seen;
    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam,
                              os::LParam lParam) override {
        if (message != os::kMsgDeviceChange) return 0;
        // The message carries only a key in lParam; the name is fetched with it, and a notice with
        // no broadcast behind it is not recorded.
        if (auto b = notifier->TakeBroadcast(lParam)) seen.emplace_back(wParam, b->name);
        return 0;
    }
};

TEST(DeviceNotifier, ReportsArrivalAndRemovalWithTheSameName) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    mouse.Reset();
    os::MessageQueue queue;
    Recorder recorder;
    os::DeviceNotifier notifier;
    recorder.notifier = &notifier;
    const os::WindowHandle window = os::CreateWindowHandle(&recorder, queue);
    ASSERT_TRUE(notifier.Start(window));

    // Gives up silently after 5 s, so each call is followed by a check of the count.
    auto waitFor = [&](std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (recorder.seen.size() < count && std::chrono::steady_clock::now() < until) {
            queue.DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    mouse.Plug(emu::Transport::kReceiver);
    // One notice per hidraw node of the receiver.
    const std::size_t nodes = mouse.PresentNodes().size();
    // With no nodes the wait would end at once and the loops below would check nothing.
    ASSERT_GE(nodes, 1u);
    waitFor(nodes);
    ASSERT_EQ(recorder.seen.size(), nodes);
    for (const auto& [event, name] : recorder.seen) {
        EXPECT_EQ(event, os::kDbtDeviceArrival);
        EXPECT_NE(name.find("VID_1D57"), std::string::npos) << name;
        EXPECT_NE(name.find("PID_FA60"), std::string::npos) << name;
    }
    // A copy, since the recorder's list is cleared for the removals.
    const auto arrived = recorder.seen;
    recorder.seen.clear();
    mouse.Unplug(emu::Transport::kReceiver);
    waitFor(arrived.size());
    ASSERT_EQ(recorder.seen.size(), arrived.size());
    for (std::size_t i = 0; i < arrived.size(); ++i) {
        EXPECT_EQ(recorder.seen[i].first, os::kDbtDeviceRemoveComplete);
        // Removals may come in another order than the arrivals, so each name is looked for among
        // all of them.
        bool matched = false;
        for (const auto& a : arrived) matched = matched || a.second == recorder.seen[i].second;
        EXPECT_TRUE(matched) << recorder.seen[i].second;
    }

    // Stopped while its window still exists; afterwards no broadcast may be left untaken.
    notifier.Stop();
    EXPECT_FALSE(notifier.IsRunning());
    EXPECT_EQ(notifier.PendingCount(), 0u);
    os::DestroyWindowHandle(window);
    mouse.Reset();
}

}  // namespace
