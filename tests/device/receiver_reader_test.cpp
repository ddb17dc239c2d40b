// SPDX-License-Identifier: MIT
// The receiver listeners' reader threads beside the UI thread, in real time against the
// emulated mouse: every report read reaches the UI thread, a reader sleeps on its node until a
// report comes and a stop ends that sleep, and re-opening, removals and the hub's shut-down
// while readers wait close no handle under a read. Also run under ThreadSanitizer.
#include <hidapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "device/device_hub.h"
#include "device/mouse_probe.h"
#include "device/receiver_listener.h"
#include "emu/emulated_mouse.h"
#include "os/message_queue.h"
#include "tests/os/temp_folder.h"
#include "tests/os/thread_wait.h"

namespace {

using namespace std::chrono_literals;

struct Window : os::MessageTarget {
    os::LResult HandleMessage(std::uint32_t, os::WParam, os::LParam) override { return 0; }
};

class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.Reset();
        ASSERT_EQ(hid_init(), 0);
        window = os::CreateWindowHandle(&main, queue);
    }
    void TearDown() override {
        os::DestroyWindowHandle(window);
        mouse.Reset();
    }
    // Handles the UI thread's messages until `done` holds; false after five seconds.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            queue.DispatchPending();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    os::MessageQueue queue;
    Window main;
    os::WindowHandle window = 0;
};

TEST_F(ReaderTest, EveryReportReadReachesTheUiThreadInOrder) {
    mouse.Plug(emu::Transport::kReceiver);
    device::RouteHandle handle;
    std::atomic<bool> stopping{false};
    std::vector<int> levels;
    const std::thread::id ui = std::this_thread::get_id();
    bool offThread = false;
    device::ReceiverListener listener(
        device::WirelessListenerConfig(), handle, window, queue,
        {[&](device::Route, bool) { offThread |= std::this_thread::get_id() != ui; },
         [&](std::span<const std::uint8_t> r) {
             offThread |= std::this_thread::get_id() != ui;
             levels.push_back(r[4]);
         },
         nullptr},
        stopping);
    listener.OpenListener();
    ASSERT_EQ(listener.RunningReaders(), 1u);
    // Fewer than the interface queues, so that none is dropped.
    for (int level = 1; level <= 30; ++level) mouse.SetBattery(level, false);
    ASSERT_TRUE(PumpUntil([&] { return levels.size() == 30; }));
    for (int i = 0; i < 30; ++i) EXPECT_EQ(levels[i], i + 1);
    EXPECT_FALSE(offThread);
    EXPECT_TRUE(handle.IsOpen());

    // With the shut-down flag set, the readers read no more.
    stopping = true;
    mouse.SetBattery(50, false);
    for (int i = 0; i < 5; ++i) listener.OpenListener();  // also joins each time
    listener.Stop();
    EXPECT_EQ(listener.RunningReaders(), 0u);
}

// A quiet receiver costs its reader no wake-up: the reader blocks on its node with no
// timeout, between the reports as before the first, and a stop during that wait ends it (were
// the stop not to wake it, Stop would wait for ever).
TEST_F(ReaderTest, AReaderWaitsOnItsNodeWithNoTimeoutUntilAReportOrAStop) {
    const std::pair<device::ListenerConfig, const char*> cases[] = {
        {device::WirelessListenerConfig(), "reader 2.4G/0"},
        {device::Wireless4kListenerAConfig(), "reader 4K A/0"},
        {device::Wireless4kListenerBConfig(), "reader 4K B/0"},
    };
    mouse.Plug(emu::Transport::kReceiver);
    mouse.Plug(emu::Transport::kReceiver4k);
    for (const auto& [config, thread] : cases) {
        SCOPED_TRACE(thread);
        device::RouteHandle handle;
        std::atomic<bool> stopping{false};
        int forwarded = 0;
        device::ReceiverListener listener(
            config, handle, window, queue,
            device::ReceiverListener::Sink{nullptr, [&](auto) { ++forwarded; }, nullptr}, stopping);
        listener.OpenListener();
        ASSERT_EQ(listener.RunningReaders(), 1u);
        const pid_t reader = tests::FindThread(thread);
        ASSERT_NE(reader, 0);
        const tests::ThreadWait idle = tests::WaitOfThread(reader, tests::ThreadWait::kUntimed);
        if (idle == tests::ThreadWait::kUnknown) GTEST_SKIP() << "no system call to read here";
        EXPECT_EQ(idle, tests::ThreadWait::kUntimed);

        mouse.SetBattery(70, false);
        ASSERT_TRUE(PumpUntil([&] { return forwarded == 1; }));
        EXPECT_EQ(tests::WaitOfThread(reader, tests::ThreadWait::kUntimed),
                  tests::ThreadWait::kUntimed);

        listener.Stop();
        EXPECT_EQ(listener.RunningReaders(), 0u);
        queue.DispatchPending();
        queue.KillTimers(window);
    }
    // Each reader's node was closed with its listener.
    EXPECT_EQ(mouse.OpenNodeFileCount(), 0u);
}

TEST_F(ReaderTest, ReopeningAndRemovalsWhileReadersPoll) {
    mouse.Plug(emu::Transport::kReceiver);
    mouse.Plug(emu::Transport::kReceiver, 1);
    device::RouteHandle handle;
    std::atomic<bool> stopping{false};
    int forwarded = 0;
    auto listener = std::make_unique<device::ReceiverListener>(
        device::WirelessListenerConfig(), handle, window, queue,
        device::ReceiverListener::Sink{nullptr, [&](auto) { ++forwarded; }, nullptr}, stopping);
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        while (feeding) {
            mouse.SetBattery(60, false);
            std::this_thread::sleep_for(2ms);
        }
    });
    // Something that sends on the published handle, as the report channel does.
    std::thread sender([&] {
        while (feeding) {
            if (std::shared_ptr<hid_device> h = handle.Get()) {
                const std::uint8_t query[8] = {0xA0, 0x01, 0x08};
                hid_send_feature_report(h.get(), query, sizeof query);
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int round = 0; round < 20; ++round) {
        listener->OpenListener();
        EXPECT_EQ(listener->RunningReaders(), 2u);
        const int before = forwarded;
        ASSERT_TRUE(PumpUntil([&] { return forwarded > before; })) << round;
        if (round % 2 == 1) {
            listener->OnDeviceRemoved(listener->StatusSlot(0).name);
            EXPECT_FALSE(handle.IsOpen());
        }
    }
    listener.reset();  // readers joined while the sender still holds the handle
    feeding = false;
    feeder.join();
    sender.join();
    handle.Reset();
    EXPECT_EQ(mouse.OpenHandleCount(), 0u);
}

TEST_F(ReaderTest, TheHubStopsItsReadersBeforeTheLinkStateGoes) {
    testing_support::TempFolder folder;
    struct View : device::SilentHubView {
    } view;
    mouse.Plug(emu::Transport::kReceiver);
    mouse.Plug(emu::Transport::kReceiver4k);
    mouse.SetHeartbeat(5);
    for (int round = 0; round < 5; ++round) {
        device::DeviceHub::Options o;
        o.dataFolder = folder.Path();
        o.driverFolder = folder.Path() + "no-driver/";
        o.worker = false;
        device::DeviceHub hub(o);
        hub.Initialise(window, view, &queue);
        hub.LoadStores(u"Profile");
        ASSERT_TRUE(device::InitHidapi());
        hub.OpenReceiverListener();
        hub.OpenReceiver4kListeners();
        ASSERT_TRUE(PumpUntil([&] {
            return hub.Links().wirelessLink && hub.Links().wireless4kLinkA &&
                   hub.Links().wireless4kLinkB;
        })) << round;
        hub.StopListeners();
        // What the readers handed over before they stopped is not applied to a later state.
        queue.DispatchPending();
    }
    mouse.SetHeartbeat(0);
    queue.DispatchPending();
    EXPECT_EQ(mouse.OpenHandleCount(), 0u);
}

}  // namespace
