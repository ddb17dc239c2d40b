// SPDX-License-Identifier: MIT
// The driver library as the program loads it, against the emulated cable device: hidapi for
// the feature reports and status reports, the emulated udev for attach and detach. The
// library's monitor runs on its own thread, so these tests wait (briefly, in real time) for
// what it posts.
#include <dlfcn.h>
#include <libudev.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "emu/emulated_mouse.h"
#include "os/message.h"
#include "os/message_queue.h"
#include "platform/driver_library.h"
#include "tests/os/thread_wait.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using emu::Transport;

constexpr std::uint32_t kEventMessage = 1619;
constexpr std::uint32_t kAttachMessage = 1620;

const Bytes kLighting = {0x05, 0x0F, 0x01, 0x00, 0x03, 0xA8, 0x00, 0xFF,
                         0x00, 0x01, 0x04, 0x01, 0xAF, 0x00, 0x00};

struct Recorder : os::MessageTarget {
    std::vector<os::Message> messages;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam l) override {
        messages.push_back({0, m, w, l});
        return 0;
    }
};

class HidDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.Reset();
        ASSERT_TRUE(library.LoadFrom(VAROK_APP_DIR "/"));
        window = os::CreateWindowHandle(&recorder, queue);
        driver().Set_VIDPID(emu::kMakerVendorId, emu::kCableProductId);
    }
    void TearDown() override {
        driver().Close_DevMonitor();
        driver().Close_FeatureDevice();
        os::DestroyWindowHandle(window);
        library.Unload();
        mouse.Reset();
    }
    const platform::DriverEntryPoints& driver() const { return library.EntryPoints(); }

    // Runs the window's queue until `count` messages have arrived or two seconds have passed.
    bool WaitForMessages(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (recorder.messages.size() < count && std::chrono::steady_clock::now() < deadline) {
            queue.DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return recorder.messages.size() >= count;
    }
    void ExpectMessage(std::size_t i, std::uint32_t message, os::WParam w, os::LParam l) {
        ASSERT_GT(recorder.messages.size(), i);
        EXPECT_EQ(recorder.messages[i].message, message) << i;
        EXPECT_EQ(recorder.messages[i].wParam, w) << i;
        EXPECT_EQ(recorder.messages[i].lParam, l) << i;
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    platform::DriverLibrary library;
    os::MessageQueue queue;
    Recorder recorder;
    os::WindowHandle window = 0;
};

TEST_F(HidDriverTest, EmulatedHidapiAndUdevServeTheLoadedLibrary) {
    // The library links the system's hidapi and libudev; the emulation linked into this
    // program must be what it reaches.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "udev_new"), reinterpret_cast<void*>(&udev_new));
    mouse.Plug(Transport::kCable);
    EXPECT_NE(driver().Open_FeatureDevice(), 0);
}

TEST_F(HidDriverTest, FeatureReportsGoToTheConfigurationInterfaceWhileAttached) {
    std::array<std::uint8_t, 15> reply{};
    EXPECT_EQ(driver().Open_FeatureDevice(), 0);
    EXPECT_EQ(driver().SetFeature(kLighting.data(), 15), 0);
    EXPECT_EQ(driver().GetFeature(reply.data(), 15), 0);

    mouse.Plug(Transport::kCable);
    ASSERT_NE(driver().Open_FeatureDevice(), 0);
    EXPECT_NE(driver().SetFeature(kLighting.data(), 15), 0);
    const std::vector<emu::HostWrite> writes = mouse.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].interfaceNumber, 1);
    EXPECT_EQ(writes[0].bytes, kLighting);
    EXPECT_EQ(mouse.AcceptedReports(), 1u);

    reply[0] = 0x05;
    EXPECT_NE(driver().GetFeature(reply.data(), 15), 0);
    EXPECT_EQ(Bytes(reply.begin(), reply.end()), kLighting);
    EXPECT_EQ(driver().SetFeature(nullptr, 15), 0);
    EXPECT_EQ(driver().SetFeature(kLighting.data(), -1), 0);

    mouse.FailNextWrites(1);
    EXPECT_EQ(driver().SetFeature(kLighting.data(), 15), 0);
    mouse.Unplug(Transport::kCable);
    EXPECT_EQ(driver().SetFeature(kLighting.data(), 15), 0);
    // A replug needs a new open: the old handle stays dead.
    mouse.Plug(Transport::kCable);
    EXPECT_EQ(driver().SetFeature(kLighting.data(), 15), 0);
    EXPECT_NE(driver().Open_FeatureDevice(), 0);
    EXPECT_NE(driver().SetFeature(kLighting.data(), 15), 0);
}

TEST_F(HidDriverTest, MonitorPostsAttachStatusWordsAndDetach) {
    ASSERT_NE(driver().Open_DevMonitor(window, kEventMessage, kAttachMessage), 0);
    mouse.Plug(Transport::kCable);
    ASSERT_TRUE(WaitForMessages(1));
    ExpectMessage(0, kAttachMessage, 1, 0);

    // Damaged or foreign reports are dropped; the good ones arrive as event words.
    mouse.SendInputReport(Transport::kCable, 1, {0x03, 0x67, 0x10});
    mouse.SendInputReport(Transport::kCable, 1, {0x04, 0x67, 0x10, 0x20, 0x00});
    mouse.SendInputReport(Transport::kCable, 1, {0x03, 0x00, 0x10, 0x20, 0x00});
    mouse.SendInputReport(Transport::kCable, 1, {});
    mouse.PressDpiButton();
    mouse.SetBattery(55, true);
    ASSERT_TRUE(WaitForMessages(3));
    ExpectMessage(1, kEventMessage, 0x1067, 0x30);
    ExpectMessage(2, kEventMessage, 0x4067, 55 * 256 + 3);

    mouse.Unplug(Transport::kCable);
    ASSERT_TRUE(WaitForMessages(4));
    ExpectMessage(3, kAttachMessage, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.DispatchPending();
    EXPECT_EQ(recorder.messages.size(), 4u);
}

// A utility that sits in the tray all day: the monitor sleeps on its descriptors (udev, the
// stop signal, the cable's node) with no timeout, before the first attach, while the cable is
// there and quiet, and again after a detach.
TEST_F(HidDriverTest, MonitorWaitsWithoutATimeoutWithAndWithoutTheDevice) {
    ASSERT_NE(driver().Open_DevMonitor(window, kEventMessage, kAttachMessage), 0);
    const pid_t monitor = tests::FindThread("hiddriver-mon");
    ASSERT_NE(monitor, 0);
    const tests::ThreadWait idle = tests::WaitOfThread(monitor, tests::ThreadWait::kUntimed);
    if (idle == tests::ThreadWait::kUnknown) GTEST_SKIP() << "no system call to read here";
    EXPECT_EQ(idle, tests::ThreadWait::kUntimed);

    mouse.Plug(Transport::kCable);
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(tests::WaitOfThread(monitor, tests::ThreadWait::kUntimed),
              tests::ThreadWait::kUntimed);
    // Still reading what the cable sends while it waits so.
    mouse.PressDpiButton();
    ASSERT_TRUE(WaitForMessages(2));
    ExpectMessage(1, kEventMessage, 0x1067, 0x30);
    mouse.Unplug(Transport::kCable);
    ASSERT_TRUE(WaitForMessages(3));
    ExpectMessage(2, kAttachMessage, 0, 0);
    EXPECT_EQ(tests::WaitOfThread(monitor, tests::ThreadWait::kUntimed),
              tests::ThreadWait::kUntimed);
}

// A node the user may not open is closed to the library's own reader as well as to hidapi,
// as on a real machine: the library neither opens the cable device nor passes on its events,
// whether the interface was closed before the plug or after it (as VAROK_EMU_DENY does).
TEST_F(HidDriverTest, ACableNodeTheUserMayNotOpenGivesNoDeviceAndNoEvents) {
    for (const bool deniedFirst : {true, false}) {
        SCOPED_TRACE(deniedFirst ? "denied, then plugged" : "plugged, then denied");
        mouse.Reset();
        recorder.messages.clear();
        if (deniedFirst) mouse.DenyOpen(Transport::kCable, 1);
        mouse.Plug(Transport::kCable);
        if (!deniedFirst) mouse.DenyOpen(Transport::kCable, 1);
        ASSERT_NE(driver().Open_DevMonitor(window, kEventMessage, kAttachMessage), 0);
        EXPECT_EQ(driver().Open_FeatureDevice(), 0);
        mouse.PressDpiButton();
        mouse.SetBattery(55, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        queue.DispatchPending();
        for (const os::Message& m : recorder.messages) EXPECT_NE(m.message, kEventMessage);
        driver().Close_DevMonitor();
    }
}

TEST_F(HidDriverTest, DeviceAlreadyThereWhenTheMonitorOpensIsNotAnnouncedAgain) {
    mouse.Plug(Transport::kCable);
    ASSERT_NE(driver().Open_DevMonitor(window, kEventMessage, kAttachMessage), 0);
    mouse.SetBattery(70, false);
    ASSERT_TRUE(WaitForMessages(1));
    ASSERT_FALSE(recorder.messages.empty());
    for (const os::Message& m : recorder.messages) EXPECT_EQ(m.message, kEventMessage);
    // Closing joins the monitor; nothing is posted after it.
    driver().Close_DevMonitor();
    const std::size_t seen = recorder.messages.size();
    mouse.Unplug(Transport::kCable);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue.DispatchPending();
    EXPECT_EQ(recorder.messages.size(), seen);
}

TEST_F(HidDriverTest, UnloadingWithTheMonitorRunningStopsIt) {
    mouse.Plug(Transport::kCable);
    ASSERT_NE(driver().Open_DevMonitor(window, kEventMessage, kAttachMessage), 0);
    ASSERT_NE(driver().Open_FeatureDevice(), 0);
    library.Unload();
    // Nothing of the library runs any more: no message follows an unplug.
    mouse.Unplug(Transport::kCable);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue.DispatchPending();
    EXPECT_TRUE(recorder.messages.empty());
    ASSERT_TRUE(library.LoadFrom(VAROK_APP_DIR "/"));
}

}  // namespace
