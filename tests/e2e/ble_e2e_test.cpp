// SPDX-License-Identifier: MIT
// The Bluetooth LE link end to end, in real time: the device hub's own GATT client on BlueZ's
// D-Bus interface, against the emulated mouse's fake BlueZ on a private bus. The subscription
// comes 2 s after the link, as the program's timer says, so each test takes a few seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "device/device_hub.h"
#include "device/link_messages.h"
#include "emu/emulated_mouse.h"
#include "os/message_queue.h"
#include "tests/e2e/process_temp_dir.h"
#include "tests/emu/private_bus.h"

namespace {

using namespace std::chrono_literals;
using emu::Transport;

// Records the calls the tests look at; the base class takes the others. The outcomes are kept in
// lists rather than as a last value, so a test can also see that an apply or a read-back was
// reported exactly once.
struct View : device::SilentHubView {
    bool bleShown = false;
    bool wiredShown = false;
    // -1 means no stage has been shown yet; the DPI button test waits for it to become 0 or more.
    int selectedStage = -1;
    bool queryShown = false;
    std::vector<bool> applyOutcomes;
    std::vector<bool> readBackOutcomes;

    void ShowIndicator(device::Indicator which, bool shown) override {
        if (which == device::Indicator::kBluetooth) bleShown = shown;
        if (which == device::Indicator::kWired) wiredShown = shown;
    }
    void SelectDpiStage(int stage) override { selectedStage = stage; }
    void ShowBusy(device::BusyIndicator which, bool shown) override {
        if (which == device::BusyIndicator::kQuery) queryShown = shown;
    }
    void ShowApplyOutcome(bool reached) override { applyOutcomes.push_back(reached); }
    void ShowReadBackOutcome(const device::ReadBackOutcome& o) override {
        readBackOutcomes.push_back(o.answered.All());
    }
};

// The main window as far as the hub needs it: its timers and the apply requests.
struct MainWindow : os::MessageTarget {
    device::DeviceHub* hub = nullptr;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam l) override {
        if (m == os::kMsgTimer) hub->OnTimer(w);
        if (m == device::kMsgRequestApply) hub->RequestWorker(w, l);
        // The event travels as two 16-bit halves, the high one in w and the low one in l. With w =
        // 0x0001 and l = 0x0002 the hub gets 0x00010002. The halves do not overlap, so the
        // exclusive or simply joins them.
        if (m == device::kMsgDriverEvent)
            hub->OnDriverEvent(static_cast<std::uint32_t>((w << 16) ^ (l & 0xFFFF)));
        return 0;
    }
};

// Keeps the order of the writes and leaves out failed ones, so the command lists compared in the
// tests hold only what went through on that transport.
std::vector<emu::HostWrite> WritesOver(Transport t) {
    std::vector<emu::HostWrite> out;
    for (const emu::HostWrite& w : emu::EmulatedMouse::Instance().Writes())
        if (w.transport == t && !w.failed) out.push_back(w);
    return out;
}

std::vector<int> Commands(const std::vector<emu::HostWrite>& writes) {
    std::vector<int> out;
    // The first byte of a report is its command. An empty write becomes -1, which no byte can
    // equal, so it still shows up in a comparison.
    for (const emu::HostWrite& w : writes) out.push_back(w.bytes.empty() ? -1 : w.bytes[0]);
    return out;
}

class BleEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(tests::PrivateSystemBus().empty()) << "dbus-daemon could not be started";
        mouse.Reset();
    }

    // The hub goes first, while the window, queue and view it was given still exist. The mouse is
    // reset last, when no hub is left to talk to it.
    void TearDown() override {
        hub.reset();
        os::DestroyWindowHandle(window);
        mouse.Reset();
    }

    // The hub started with what is plugged; `cable`: with the driver library.
    void Start(bool cable = false) {
        device::DeviceHub::Options options;
        options.dataFolder = e2e::ProcessTempDir() + "data/";
        // Without the cable the driver folder is the temporary folder, which holds no driver
        // library, so only Bluetooth can carry the reports.
        options.driverFolder = cable ? std::string(VAROK_APP_DIR "/") : e2e::ProcessTempDir();
        options.receiverReaders = false;
        hub = std::make_unique<device::DeviceHub>(options);
        // Set before the window exists, because the message handler uses this pointer without a
        // check.
        target.hub = hub.get();
        window = os::CreateWindowHandle(&target, queue);
        hub->Initialise(window, view, &queue);
        hub->LoadStores(u"Profile 1");
        hub->StartLinks();
    }

    // Messages are dispatched on the test's own thread, so hub timers and view calls happen only
    // while this runs. The default limit leaves room for the 2 s subscription delay and the
    // read-back after it.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            queue.DispatchPending();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        // Asked once more after the limit, so a condition that came true during the last sleep
        // still counts.
        return done();
    }

    // Up, subscribed, and the read-back that the link's coming asked for is over.
    void WaitForLink() {
        // All three conditions are needed. The query indicator is also off before the query
        // starts, so a recorded outcome has to prove that it ran; and the outcome may be shown
        // before the indicator goes off.
        ASSERT_TRUE(PumpUntil([this] {
            return hub->Bluetooth()->Registered() && !view.readBackOutcomes.empty() &&
                   !view.queryShown;
        })) << "no subscription or no read-back answer";
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    os::MessageQueue queue;
    MainWindow target;
    os::WindowHandle window = 0;
    View view;
    // Declared last, so it would be destroyed before the queue, target and view even without the
    // reset in TearDown.
    std::unique_ptr<device::DeviceHub> hub;
};

TEST_F(BleEndToEndTest, AReadBackReturnsWhatTheFirmwareHoldsOnceTheSubscriptionIsInPlace) {
    // Changed before the mouse is plugged in, so the hub has to learn these values from the
    // read-back.
    mouse.ChangeLightMode(5);
    mouse.PressDpiButton();  // stage 2 -> 3
    mouse.Plug(Transport::kBluetooth);
    Start();
    WaitForLink();

    EXPECT_EQ(view.readBackOutcomes, std::vector<bool>{true});
    EXPECT_TRUE(view.bleShown);
    // The query left once, after the subscription: its answer came back.
    EXPECT_EQ(Commands(WritesOver(Transport::kBluetooth)), std::vector<int>{0xA0});
    const emu::FirmwareState fw = mouse.State();
    std::lock_guard lock(hub->State().mutex);
    const model::ProfileSettings& p = *hub->State().current;
    EXPECT_EQ(p.lightMode, 5);
    EXPECT_EQ(p.dpiStage, fw.currentStage);
    EXPECT_EQ(p.dpiX[0], fw.stageDpi[0] / 50);
    EXPECT_EQ(p.lightBrightness, fw.lightBrightness);
    // The read-back fills the record of what the device holds as well as the current profile.
    EXPECT_EQ(hub->State().deviceCopy.lightMode, 5);
}

TEST_F(BleEndToEndTest, AnApplyWritesEveryReportButTheReportRateOnceAndTheFirmwareHoldsIt) {
    mouse.Plug(Transport::kBluetooth);
    Start();
    WaitForLink();
    // Drops the read-back query of the link's start, so the log below holds the apply alone.
    mouse.ClearWrites();
    {
        // The lock ends with this block, before the apply is requested. Held longer, it could keep
        // a worker that needs the same mutex waiting while this thread waits for the outcome.
        std::lock_guard lock(hub->State().mutex);
        model::ProfileSettings& p = *hub->State().current;
        p.dpiX[1] = 40;  // 2000 DPI
        p.dpiColor[1] = 0x00332211;
        p.lightMode = 2;
        p.lightColor = 0x00665544;
        model::ButtonSlot& b = p.buttons[2];
        b.function = model::kFunctionMacro;
        b.macroActionCount = 2;
        b.macroActions[0].code = 0x04;
        b.macroActions[0].kind = macro::kKindPress;
        b.macroActions[0].delay = 30;
        b.macroActions[1].code = 0x04;
        b.macroActions[1].kind = macro::kKindRelease;
        b.macroActions[1].delay = 30;
        hub->State().writeAll = true;
    }
    hub->RequestWorker(device::kRequestApply);
    ASSERT_TRUE(PumpUntil([this] { return !view.applyOutcomes.empty(); }, 15s));

    EXPECT_EQ(view.applyOutcomes, std::vector<bool>{true});
    const auto writes = WritesOver(Transport::kBluetooth);
    // There is no 0x06, the report rate command that the receiver test does expect. 0x09 carries
    // the macro block and is here because button 2 was given a macro.
    EXPECT_EQ(Commands(writes), (std::vector<int>{0x0C, 0x04, 0x05, 0x08, 0x09}));
    // Fatal, because the next line reads the fifth write.
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[4].bytes.size(), 131u);  // the macro block whole, in one value
    const emu::FirmwareState fw = mouse.State();
    EXPECT_EQ(fw.stageDpi[1], 2000);
    EXPECT_EQ(fw.stageColour[1], (emu::Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(fw.lightMode, 2);
    EXPECT_EQ(fw.lightColour, (emu::Rgb{0x44, 0x55, 0x66}));
    const emu::StoredMacro m = mouse.MacroOfButton(2);
    EXPECT_TRUE(m.complete);
    EXPECT_EQ(m.steps.size(), 2u);
}

TEST_F(BleEndToEndTest, ADpiPressReachesThePageAndRemovingTheDeviceDropsTheLink) {
    mouse.Plug(Transport::kBluetooth);
    Start();
    WaitForLink();

    mouse.PressDpiButton();
    ASSERT_TRUE(PumpUntil([this] { return view.selectedStage >= 0; }, 3s));
    EXPECT_EQ(view.selectedStage, mouse.State().currentStage);

    mouse.Unplug(Transport::kBluetooth);
    ASSERT_TRUE(PumpUntil([this] { return hub->Links().bleLink == 0; }, 3s));
    EXPECT_FALSE(view.bleShown);
    EXPECT_FALSE(hub->Bluetooth()->Registered());
    mouse.ClearWrites();
    const std::uint8_t start[10] = {0x0C, 0x0A, 0x01, 0xFE, 0x01, 0xFE, 0, 0, 0, 0};
    // Calls the GATT client directly, past the hub's choice of route, to show that the client
    // itself refuses once the device is gone. The empty log confirms that nothing reached the
    // mouse.
    EXPECT_FALSE(hub->Bluetooth()->WriteValue(start));
    EXPECT_TRUE(mouse.Writes().empty());
}

// The mouse on the cable and on Bluetooth at once: Bluetooth marks the cable detached, but
// the cable device is open and still carries the apply and the read-back.
TEST_F(BleEndToEndTest, WithTheCableAlsoAttachedTheCableStillCarriesReportsAndQueries) {
    mouse.Plug(Transport::kCable);
    mouse.Plug(Transport::kBluetooth);
    Start(true);
    // Unlike WaitForLink this does not wait for the Bluetooth subscription, since the read-back
    // here is answered over the cable.
    ASSERT_TRUE(PumpUntil([this] {
        return hub->Links().bleLink != 0 && !view.readBackOutcomes.empty() && !view.queryShown;
    }));
    EXPECT_EQ(hub->Links().wiredLink, device::kWiredDetached);
    EXPECT_TRUE(hub->Links().CableUp());
    EXPECT_EQ(view.readBackOutcomes, std::vector<bool>{true});
    EXPECT_FALSE(WritesOver(Transport::kCable).empty());  // the queries went there

    mouse.ClearWrites();
    {
        std::lock_guard lock(hub->State().mutex);
        // writeAll is left alone here, so the changed colour is what gives the apply something to
        // send.
        hub->State().current->lightColor = 0x00030201;
    }
    hub->RequestWorker(device::kRequestApply);
    ASSERT_TRUE(PumpUntil([this] { return !view.applyOutcomes.empty(); }, 15s));
    EXPECT_EQ(view.applyOutcomes.back(), true);
    EXPECT_EQ(mouse.State().lightColour, (emu::Rgb{1, 2, 3}));
    EXPECT_TRUE(WritesOver(Transport::kBluetooth).empty());
    EXPECT_FALSE(WritesOver(Transport::kCable).empty());
}

}  // namespace
